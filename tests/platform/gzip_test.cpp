// Gzip through zlib: round trips, streams made by other gzip writers, and
// broken input that must come back as an error.
#include <gtest/gtest.h>

#include <string>

#include "platform/headless/headless.hpp"
#include "platform/native/gzip.hpp"

namespace jamboree::platform {

namespace {

// Packs and unpacks byte vectors, first by direct calls that return their result at once, then
// through the platform's Compression interface, whose callbacks run when the scheduler is
// advanced. A result carries bytes and an error text, with ok() telling success from failure.
// Inputs come from short texts, a repeated text, generated noise and a fixed foreign stream, which
// is also damaged in several ways to provoke errors.
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A xorshift generator that keeps the low byte of each state. The fixed start makes every run
// identical, and it must not be zero, because shifts and xors of zero stay zero.
Bytes pseudoRandom(std::size_t n) {
  Bytes out(n);
  std::uint32_t x = 2463534242u;
  for (auto& b : out) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  return out;
}

// "Howdy, Gallowmere!\n" as written by another gzip implementation.
const Bytes kForeign = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xf3, 0xc8, 0x2f,
                        0x4f, 0xa9, 0xd4, 0x51, 0x70, 0x4f, 0xcc, 0xc9, 0xc9, 0x2f, 0xcf, 0x4d, 0x2d,
                        0x4a, 0x55, 0xe4, 0x02, 0x00, 0xe2, 0xec, 0x73, 0x80, 0x13, 0x00, 0x00, 0x00};

}  // namespace

TEST(Gzip, RoundTripsAnyBytesInAGzipMember) {
  std::string run(200000, ' ');
  // The text has 21 characters, so index 21 picks up the literal's closing NUL and the pattern
  // repeats every 22 bytes.
  for (std::size_t i = 0; i < run.size(); i++) run[i] = "{\"coins\":12,\"bag\":[]}"[i % 22];
  struct Case {
    const char* name;
    Bytes input;
  } cases[] = {
      {"empty", {}},
      {"short text", bytesOf("Howdy")},
      {"repetitive run text", bytesOf(run)},
      {"incompressible, over one output chunk", pseudoRandom(300000)},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto packed = native::gzipCompress(c.input);
    ASSERT_TRUE(packed.ok()) << packed.error;
    // A gzip member has at least a 10-byte header and an 8-byte trailer, even when the input is
    // empty.
    ASSERT_GE(packed.bytes.size(), 18u);
    EXPECT_EQ(packed.bytes[0], 0x1f);
    EXPECT_EQ(packed.bytes[1], 0x8b);
    auto back = native::gzipDecompress(packed.bytes);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.bytes, c.input);
  }
  EXPECT_LT(native::gzipCompress(bytesOf(run)).bytes.size(), run.size() / 20);
}

TEST(Gzip, ReadsAStreamFromAnotherWriter) {
  auto r = native::gzipDecompress(kForeign);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(std::string(r.bytes.begin(), r.bytes.end()), "Howdy, Gallowmere!\n");
}

TEST(Gzip, BrokenInputIsAnErrorNotACrash) {
  // Removes five of the eight trailer bytes, so the compressed data is whole but the checksum and
  // length are not.
  Bytes truncated(kForeign.begin(), kForeign.end() - 5);
  Bytes headerOnly(kForeign.begin(), kForeign.begin() + 10);
  Bytes flipped = kForeign;
  flipped[20] ^= 0x40;  // the checksum no longer matches (or the data breaks)
  Bytes badCrc = kForeign;
  badCrc[33] ^= 0x01;  // inside the CRC-32 of the trailer
  Bytes junk = kForeign;
  // The member before this byte is intact, so the decoder must notice that input is left over.
  junk.push_back('x');
  struct Case {
    const char* name;
    Bytes input;
  } cases[] = {
      {"empty", {}},           {"plain text", bytesOf("not gzip at all")}, {"cut short", truncated},
      {"header only", headerOnly}, {"flipped data bit", flipped},          {"wrong checksum", badCrc},
      {"junk after the end", junk},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = native::gzipDecompress(c.input);
    EXPECT_FALSE(r.ok());
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(r.error.rfind("gzip: ", 0), 0u) << r.error;
    // Output decoded before the error was found must not be handed out.
    EXPECT_TRUE(r.bytes.empty());
  }
}

TEST(ZlibCompression, AnswersLaterOrSaysUnavailable) {
  headless::HeadlessPlatform p;
  Compression& gzip = p.compression();
  EXPECT_TRUE(gzip.available());
  std::optional<GzipResult> packed, unpacked, broken;
  gzip.compress(bytesOf("six-shooter"), [&](GzipResult r) { packed = std::move(r); });
  EXPECT_FALSE(packed) << "answered inside the call";
  p.scheduler_.advance(0);
  // ASSERT rather than EXPECT, because the next call dereferences the result.
  ASSERT_TRUE(packed && packed->ok());
  gzip.decompress(packed->bytes, [&](GzipResult r) { unpacked = std::move(r); });
  gzip.decompress(bytesOf("junk"), [&](GzipResult r) { broken = std::move(r); });
  p.scheduler_.advance(0);
  ASSERT_TRUE(unpacked && unpacked->ok());
  EXPECT_EQ(unpacked->bytes, bytesOf("six-shooter"));
  ASSERT_TRUE(broken);
  EXPECT_FALSE(broken->ok());

  // A disabled backend still answers through the callback, so callers need no separate path.
  p.gzip_.enabled = false;
  std::optional<GzipResult> none;
  gzip.compress(bytesOf("x"), [&](GzipResult r) { none = std::move(r); });
  p.scheduler_.advance(0);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->error, kGzipUnavailable);
}

}  // namespace jamboree::platform
