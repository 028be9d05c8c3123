/*
 * Turns RGBA pixels into an indexed PNG of at most 256 palette entries, returned as a string.
 * Distinct colours are counted in three alpha classes; if they all fit they become the palette
 * unchanged, otherwise median cut shrinks the translucent and opaque ones to share the room. Each
 * pixel then takes the nearest entry of its own class, and colour error is diffused only when the
 * palette was reduced.
 */
#include "palette_png.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>

namespace jamboree::art {
namespace {

using Colour = std::array<float, 4>;

struct Entry {
  std::array<std::uint8_t, 4> c;
  std::uint32_t count;
};

// A box of colours; cut at the weighted median of its widest channel.
struct Box {
  std::vector<Entry> entries;
  int widest = 0;
  float spread = 0;
  // Must run again whenever entries change, since the cutting relies on widest and spread. An
  // alpha range of 100 scores 150 and so beats a red range of 140.
  void measure() {
    spread = 0;
    for (int k = 0; k < 4; k++) {
      std::uint8_t lo = 255, hi = 0;
      for (const auto& e : entries) lo = std::min(lo, e.c[k]), hi = std::max(hi, e.c[k]);
      float s = static_cast<float>(hi - lo) * (k == 3 ? 1.5f : 1.0f);  // banded edges show more than colour steps
      if (s > spread) spread = s, widest = k;
    }
  }
  std::uint64_t weight() const {
    std::uint64_t n = 0;
    for (const auto& e : entries) n += e.count;
    return n;
  }
};

// Needs at least one colour, because averaging an empty box would divide by zero. Returns fewer
// than most entries once no box has two different colours left.
std::vector<Colour> medianCut(std::vector<Entry> colours, std::size_t most) {
  std::vector<Box> boxes(1);
  boxes[0].entries = std::move(colours);
  boxes[0].measure();
  while (boxes.size() < most) {
    // The box with the most pixels times spread is cut next.
    auto it = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return static_cast<double>(a.weight()) * a.spread < static_cast<double>(b.weight()) * b.spread;
    });
    if (it->entries.size() < 2 || it->spread == 0) break;
    Box& box = *it;
    const int k = box.widest;
    std::sort(box.entries.begin(), box.entries.end(), [k](const Entry& a, const Entry& b) { return a.c[k] < b.c[k]; });
    const std::uint64_t half = box.weight() / 2;
    std::uint64_t seen = 0;
    std::size_t cut = 1;
    // The cut stays between 1 and size - 1, so neither half is empty. Counts 5, 1, 1, 1 give a
    // half of 4 and cut after the first colour.
    for (; cut < box.entries.size() - 1; cut++) {
      seen += box.entries[cut - 1].count;
      if (seen >= half) break;
    }
    Box other;
    other.entries.assign(box.entries.begin() + static_cast<std::ptrdiff_t>(cut), box.entries.end());
    box.entries.resize(cut);
    box.measure();
    other.measure();
    // Comes last because growing boxes can invalidate the box reference.
    boxes.push_back(std::move(other));
  }
  std::vector<Colour> palette;
  for (const auto& b : boxes) {
    double sum[4] = {0, 0, 0, 0}, n = 0;
    for (const auto& e : b.entries) {
      // Weighted by pixels: a value of 10 on three pixels and 20 on one averages 12.5, and the
      // fraction is kept until PLTE is written.
      for (int k = 0; k < 4; k++) sum[k] += double(e.c[k]) * e.count;
      n += e.count;
    }
    palette.push_back({float(sum[0] / n), float(sum[1] / n), float(sum[2] / n), float(sum[3] / n)});
  }
  return palette;
}

// Colour distance with the alpha weighed in: a translucent pixel's colour matters less.
float distance(const Colour& a, const Colour& b) {
  // Opaque colours 10 apart in one channel have distance 100; at alpha 51 on both sides the weight
  // is 0.2 and the distance 20.
  const float wa = (a[3] + b[3]) / 510.0f;
  float d = 0;
  for (int k = 0; k < 3; k++) d += (a[k] - b[k]) * (a[k] - b[k]) * wa;
  return d + (a[3] - b[3]) * (a[3] - b[3]) * 2;
}

void chunk(std::string& out, const char* type, const std::string& data) {
  auto be32 = [&](std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xff);
  };
  be32(static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string palettePng(const std::vector<std::uint8_t>& rgba, int w, int h) {
  if (w <= 0 || h <= 0 || rgba.size() != static_cast<std::size_t>(w) * h * 4)
    throw std::invalid_argument("palettePng: the pixels do not fill " + std::to_string(w) + " x " + std::to_string(h));
  // Clear, translucent and opaque pixels each get their own palette entries,
  // so an opaque pixel never comes back see-through nor a clear one tinted.
  auto classOf = [](std::uint8_t a) { return a == 0 ? 0 : a == 255 ? 2 : 1; };
  std::map<std::uint32_t, std::uint32_t> counts[3];
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    const std::uint8_t a = rgba[i + 3];
    // Fully clear pixels share key 0 whatever colour they hide, so their class has at most one
    // entry.
    std::uint32_t key = a == 0 ? 0 : (std::uint32_t(rgba[i]) << 24 | rgba[i + 1] << 16 | rgba[i + 2] << 8 | a);
    counts[classOf(a)][key]++;
  }
  std::vector<Entry> colours[3];
  std::uint64_t weight[3] = {0, 0, 0};
  for (int c = 0; c < 3; c++)
    for (auto [key, n] : counts[c]) {
      colours[c].push_back({{std::uint8_t(key >> 24), std::uint8_t(key >> 16), std::uint8_t(key >> 8), std::uint8_t(key)}, n});
      weight[c] += n;
    }
  const bool exact = colours[0].size() + colours[1].size() + colours[2].size() <= 256;
  std::vector<Colour> palette;
  std::vector<int> classes;
  auto take = [&](int c, std::vector<Colour> found) {
    for (auto& f : found) {
      if (c == 2) f[3] = 255;
      palette.push_back(f);
      classes.push_back(c);
    }
  };
  if (exact) {
    for (int c = 0; c < 3; c++) {
      std::vector<Colour> found;
      for (const auto& e : colours[c]) found.push_back({float(e.c[0]), float(e.c[1]), float(e.c[2]), float(e.c[3])});
      take(c, std::move(found));
    }
  } else {
    if (!colours[0].empty()) take(0, {{0, 0, 0, 0}});
    std::size_t room = 256 - palette.size();
    // Translucent colours get room by their share of the pixels, but no less than 16 (or their own
    // number, if smaller) and no more than half. With room 256, 1000 translucent and 9000 opaque
    // pixels give 25.6, rounded to 26.
    std::size_t soft = colours[1].empty() ? 0
                       : std::clamp<std::size_t>(static_cast<std::size_t>(std::lround(double(room) * weight[1] /
                                                                                    double(weight[1] + weight[2]))),
                                                 std::min<std::size_t>(16, colours[1].size()), room / 2);
    if (colours[2].empty()) soft = room;
    if (soft) take(1, medianCut(std::move(colours[1]), soft));
    // Sized from what the palette already holds, so slots the translucent cut left unused go to
    // opaque colours.
    if (!colours[2].empty()) take(2, medianCut(std::move(colours[2]), 256 - palette.size()));
  }

  // Floyd-Steinberg error diffusion of the colour, left to right; alpha is
  // matched within its class and not diffused.
  std::vector<Colour> row(static_cast<std::size_t>(w) + 2), next(static_cast<std::size_t>(w) + 2);
  std::string raw;
  raw.reserve(static_cast<std::size_t>(w + 1) * h);
  for (int y = 0; y < h; y++) {
    std::fill(next.begin(), next.end(), Colour{0, 0, 0, 0});
    raw += '\0';  // no filter: a palette image's indexes do not predict
    for (int x = 0; x < w; x++) {
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      const int cls = classOf(p[3]);
      Colour want;
      // Pixel x finds its carried error in slot x + 1; the spare slot at either end absorbs error
      // pushed past the edges.
      for (int k = 0; k < 3; k++) want[k] = std::clamp(float(p[k]) + (exact ? 0 : row[x + 1][k]), 0.0f, 255.0f);
      want[3] = p[3];
      if (cls == 0) want = {0, 0, 0, 0};
      std::uint8_t best = 0;
      float bestD = 1e30f;
      // A class that has pixels also has an entry, so a match is found, and 256 entries at most
      // keep its index within a byte.
      for (std::size_t i = 0; i < palette.size(); i++) {
        if (classes[i] != cls) continue;
        float d = distance(want, palette[i]);
        if (d < bestD) bestD = d, best = static_cast<std::uint8_t>(i);
      }
      raw += static_cast<char>(best);
      if (exact || cls == 0) continue;
      // Three quarters of the error travels on: smooth gradients, less noise for deflate.
      Colour err{0, 0, 0, 0};
      for (int k = 0; k < 3; k++) err[k] = (want[k] - palette[best][k]) * 0.75f;
      // A channel error of 8 is first cut to 6, which sends 2.625 right and 1.125, 1.875 and 0.375
      // to the row below.
      for (int k = 0; k < 3; k++) {
        row[x + 2][k] += err[k] * 7 / 16;
        next[x][k] += err[k] * 3 / 16;
        next[x + 1][k] += err[k] * 5 / 16;
        next[x + 2][k] += err[k] * 1 / 16;
      }
    }
    // The used row becomes the new next, which is why next is zeroed before each row.
    std::swap(row, next);
  }

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  for (int v : {w, h})
    for (int s = 24; s >= 0; s -= 8) ihdr += static_cast<char>((v >> s) & 0xff);
  ihdr += std::string("\x08\x03\x00\x00\x00", 5);  // 8-bit indexes, deflate, no interlace
  chunk(png, "IHDR", ihdr);
  std::string plte, trns;
  bool translucent = false;
  for (const auto& c : palette) {
    for (int k = 0; k < 3; k++) plte += static_cast<char>(std::lround(c[k]));
    trns += static_cast<char>(std::lround(c[3]));
    translucent = translucent || std::lround(c[3]) < 255;
  }
  chunk(png, "PLTE", plte);
  // PNG treats entries without tRNS as opaque, so the chunk is needed only if some alpha is below
  // 255.
  if (translucent) chunk(png, "tRNS", trns);
  // Goes in as the buffer's worst-case capacity and comes back as the compressed length, to which
  // idat is then trimmed.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string idat(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(idat.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("palettePng: deflate failed");
  idat.resize(size);
  chunk(png, "IDAT", idat);
  chunk(png, "IEND", "");
  return png;
}

}  // namespace jamboree::art
