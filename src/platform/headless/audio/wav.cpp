/*
 * Turns WAV bytes into float channels and back, and converts samples between rates. decodeWav
 * walks the RIFF chunks, checks the format and scales integer and mu-law samples to about -1..1; a
 * rejected input comes back as text in error, with no channels. encodeWav writes a 44-byte header
 * and interleaved samples in one of three encodings. resample stands apart from both and works on
 * a single channel.
 */
#include "platform/headless/audio/wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace jamboree::platform::headless {

namespace {
// The top byte is widened first, since shifting a value of 128 or more left by 24 would not fit in
// an int.
std::uint32_t u32(const std::uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
}  // namespace

DecodedAudio decodeWav(const std::vector<std::uint8_t>& b) {
  DecodedAudio out;
  auto fail = [&](std::string why) {
    out = {};
    out.error = "decodeAudioData: " + why;
    return out;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a WAV file (no RIFF/WAVE header)");
  int format = 0, channels = 0, bits = 0;
  std::uint32_t rate = 0;
  const std::uint8_t* data = nullptr;
  std::size_t dataSize = 0;
  std::size_t at = 12;
  while (at + 8 <= b.size()) {
    std::uint32_t size = u32(b.data() + at + 4);
    const std::uint8_t* body = b.data() + at + 8;
    std::size_t avail = b.size() - (at + 8);
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) return fail("the format chunk is too short");
      format = u16(body);
      channels = u16(body + 2);
      rate = u32(body + 4);
      bits = u16(body + 14);
      if (format == 0xFFFE && size >= 40 && avail >= 40) format = u16(body + 24);  // the sub-format
    } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
      // The walk ends here, so a format chunk placed after the data is not found.
      data = body;
      dataSize = std::min<std::size_t>(size, avail);  // a truncated file keeps what it has
      break;
    }
    // Chunks are padded to an even length: one of 5 bytes moves at by 8 + 5 + 1.
    at += 8 + std::size_t(size) + (size & 1);
  }
  if (!channels) return fail("no format chunk");
  if (!data) return fail("no data chunk");
  if (channels > 32) return fail("too many channels (" + std::to_string(channels) + ")");
  if (rate < 3000 || rate > 768000) return fail("unsupported sample rate " + std::to_string(rate));
  bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  bool flt = format == 3 && (bits == 32 || bits == 64);
  bool mulaw = format == 7 && bits == 8;  // G.711 mu-law, as browsers read it
  if (!pcm && !flt && !mulaw)
    return fail("unsupported sample format " + std::to_string(format) + " at " + std::to_string(bits) + " bits");
  const int bytesPer = bits / 8;
  // A partial frame at the end is dropped: 1001 bytes of 16-bit stereo make 250 frames.
  const std::size_t frames = dataSize / (std::size_t(bytesPer) * channels);
  if (frames == 0) return fail("the data chunk holds no frames");
  out.sampleRate = static_cast<float>(rate);
  out.channels.assign(channels, std::vector<float>(frames));
  for (std::size_t f = 0; f < frames; f++) {
    for (int c = 0; c < channels; c++) {
      const std::uint8_t* p = data + (f * channels + c) * bytesPer;
      float v = 0;
      if (flt && bits == 32) {
        std::uint32_t u = u32(p);
        std::memcpy(&v, &u, 4);
      } else if (flt) {
        std::uint64_t u = u32(p) | std::uint64_t(u32(p + 4)) << 32;
        double d;
        std::memcpy(&d, &u, 8);
        v = static_cast<float>(d);
      } else if (mulaw) {
        int u = ~p[0] & 0xff;
        // Mantissa plus bias, shifted by the exponent; the bias is taken off again below. Byte
        // 0xFF gives 132 - 132 = 0, and byte 0x00 gives 132 - 32256 = -32124, about -0.98.
        int magnitude = (((u & 0x0f) << 3) + 0x84) << ((u & 0x70) >> 4);
        v = ((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84) / 32768.0f;
      } else if (bits == 8) {
        v = (p[0] - 128) / 128.0f;
      } else if (bits == 16) {
        v = static_cast<std::int16_t>(u16(p)) / 32768.0f;
      } else if (bits == 24) {
        // The three bytes go into the top of the word so that the sign bit lands in place. FF FF
        // FF becomes -256, and dividing by 256 gives -1 exactly, as the low byte is zero.
        auto u = static_cast<std::int32_t>(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 24);
        std::int32_t s = u / 256;  // sign kept
        v = s / 8388608.0f;
      } else {
        v = static_cast<float>(static_cast<std::int32_t>(u32(p)) / 2147483648.0);
      }
      out.channels[c][f] = v;
    }
  }
  return out;
}

namespace {

std::uint8_t muLaw(float value) {
  int s = static_cast<int>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767));
  int sign = s < 0 ? 0x80 : 0;
  // The limit keeps the biased value within 15 bits (32635 + 132 = 32767), and the bias ensures a
  // bit at 0x80 or above for the search below.
  s = std::min(std::abs(s), 32635) + 0x84;
  int exponent = 7;
  for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; exponent--, mask >>= 1) {
  }
  // The four bits after the leading one. For 0.5 the biased value is 16516, so exponent 7,
  // mantissa 0 and the byte 0x8F, which decodes to about 0.51.
  int mantissa = (s >> (exponent + 3)) & 0x0f;
  return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

}  // namespace

// The frame count comes from the first channel, so the others must be at least as long.
std::vector<std::uint8_t> encodeWav(const std::vector<std::vector<float>>& channels, int rate, WavEncoding encoding) {
  const auto count = static_cast<std::uint32_t>(channels.size());
  const std::size_t frames = channels.empty() ? 0 : channels[0].size();
  const std::uint32_t width = encoding == WavEncoding::muLaw ? 1 : encoding == WavEncoding::pcm16 ? 2 : 4;
  const std::uint16_t format = encoding == WavEncoding::muLaw ? 7 : encoding == WavEncoding::pcm16 ? 1 : 3;
  const auto data = static_cast<std::uint32_t>(frames * count * width);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data + 1);
  // Byte by byte: g++ 12 misreads a four-byte range insert as an overflow.
  auto text = [&](const char* s) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<std::uint8_t>(s[i]));
  };
  auto u32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; i++) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto u16 = [&](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  text("RIFF");
  // The RIFF size includes the padding byte, the data chunk's own size does not: three mono mu-law
  // frames give 40 here, 3 there and a 48-byte file.
  u32(36 + data + (data & 1));
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(format);
  u16(count);
  u32(static_cast<std::uint32_t>(rate));
  u32(static_cast<std::uint32_t>(rate) * count * width);
  u16(count * width);
  u16(width * 8);
  text("data");
  u32(data);
  for (std::size_t f = 0; f < frames; f++)
    for (const auto& ch : channels) {
      switch (encoding) {
        case WavEncoding::pcm16: {
          const long v = std::lround(std::clamp(ch[f], -1.0f, 1.0f) * 32767.0f);
          u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
          break;
        }
        case WavEncoding::muLaw: out.push_back(muLaw(ch[f])); break;
        case WavEncoding::float32: {
          std::uint32_t bits;
          std::memcpy(&bits, &ch[f], 4);
          u32(bits);
          break;
        }
      }
    }
  if (data & 1) out.push_back(0);  // chunks keep an even size
  return out;
}

// Windowed-sinc interpolation: an output sample is a weighted sum of the 32 input samples around
// its position in the input.
std::vector<float> resample(const std::vector<float>& in, double from, double to) {
  if (from == to || in.empty()) return in;
  const double ratio = to / from;
  // Rounded up: 100 samples from 44100 to 48000 Hz become 109.
  const auto n = static_cast<std::size_t>(std::ceil(in.size() * ratio));
  std::vector<float> out(n);
  const double cutoff = std::min(1.0, ratio);  // below the lower Nyquist frequency
  const int half = 16;
  const double pi = std::numbers::pi;
  for (std::size_t j = 0; j < n; j++) {
    double x = j / ratio;
    auto c = static_cast<long long>(std::floor(x));
    double sum = 0, weight = 0;
    for (long long k = c - half + 1; k <= c + half; k++) {
      double t = x - k;
      double s = t == 0 ? 1 : std::sin(pi * t * cutoff) / (pi * t * cutoff);
      // Falls from 1 at the centre to 0 at a distance of 16 samples, so the cut-off sinc ends
      // without a step.
      double w = 0.5 + 0.5 * std::cos(pi * t / half);
      double h = s * w;
      // Weights past the ends count here although no sample is added, so the input is treated as
      // zero outside. Dividing by the total keeps a steady level unchanged away from the ends.
      weight += h;
      if (k >= 0 && k < static_cast<long long>(in.size())) sum += h * in[k];
    }
    out[j] = static_cast<float>(weight != 0 ? sum / weight : 0);
  }
  return out;
}

}  // namespace jamboree::platform::headless
