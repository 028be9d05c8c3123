/*
 * Cuts a repeating track out of a longer render, measures and sets its level, and packs it as WAV
 * bytes. The functions pass Audio between them: one float vector per channel, with the length read
 * from the first, so the others must be as long. cutLoop builds a new Audio, while normalize
 * scales one in place from what measure finds. Both WAV writers clamp samples to -1..1, so any
 * gain has to be applied before them. Times come in seconds and are rounded to frames.
 */
#include "seam.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/headless/audio/wav.hpp"
#include "score.hpp"

namespace scorec {

Audio cutLoop(const Audio& r, const Plan& plan, double fade) {
  const double rate = r.rate;
  const long ls = std::lround(plan.loopStart * rate);
  const long n = std::lround(plan.loopEnd * rate);
  const long period = std::lround(plan.period * rate);
  const long loop = n - ls;
  // At 44100 Hz the default 0.04 s gives 1764 frames. The cap of a quarter loop keeps most of a
  // very short loop unblended.
  const long c = std::min<long>(std::lround(fade * rate), loop / 4);
  // The blend cannot be longer than the intro. With loopStart at 0, entry is 0 and the blend
  // branch is never reached, so nothing divides by zero.
  const long entry = std::min(c, ls);
  // The body is read one period later than it is written, so the last read is at n - 1 + period.
  if (static_cast<long>(r.frames()) < n + period) throw ScoreError("the render is too short to cut the loop from");
  Audio out;
  out.rate = r.rate;
  for (const auto& ch : r.channels) {
    std::vector<float> o(static_cast<std::size_t>(n));
    for (long f = 0; f < n; f++) {
      if (f < ls - entry) {
        o[f] = ch[f];
      } else if (f < ls) {  // the intro blends into the body's own lead-in
        double w = double(f - (ls - entry)) / entry;
        o[f] = static_cast<float>((1 - w) * ch[f] + w * ch[f + period]);
      } else if (f < n - c) {
        o[f] = ch[f + period];
      } else {  // the end blends into what leads into loop-start
        // The + 1 makes w reach exactly 1 on the last frame, which then holds ch[ls + period - 1].
        // The jump lands on ch[ls + period], the very next sample of the render.
        double w = double(f - (n - c) + 1) / c;
        o[f] = static_cast<float>((1 - w) * ch[f + period] + w * ch[f + period - loop]);
      }
    }
    out.channels.push_back(std::move(o));
  }
  return out;
}

// Peak and RMS cover all channels and the whole length; only the step figures use the loop times.
// loopStart must fall inside the audio, because ch[ls] is read directly. Silence reports -200 dB
// instead of taking the logarithm of zero.
Levels measure(const Audio& a, double loopStart, double loopEnd) {
  Levels l;
  double peak = 0, sum = 0;
  for (const auto& ch : a.channels)
    for (float v : ch) peak = std::max(peak, std::abs(double(v))), sum += double(v) * v;
  double n = double(a.frames()) * a.channels.size();
  l.peakDb = peak > 0 ? 20 * std::log10(peak) : -200;
  l.rmsDb = sum > 0 ? 10 * std::log10(sum / n) : -200;
  long ls = std::lround(loopStart * a.rate), le = std::lround(loopEnd * a.rate);
  le = std::min<long>(le, static_cast<long>(a.frames()));
  long window = a.rate / 100;
  for (const auto& ch : a.channels) {
    l.seamStep = std::max(l.seamStep, std::abs(double(ch[ls]) - ch[le - 1]));
    for (long i = ls + 1; i < ls + window && i < le; i++) l.nearbyStep = std::max(l.nearbyStep, std::abs(double(ch[i]) - ch[i - 1]));
  }
  return l;
}

void normalize(Audio& a, double rmsDb, double ceilingDb) {
  Levels l = measure(a, 0, double(a.frames()) / a.rate);
  if (l.peakDb <= -200) return;
  // The smaller gain wins. With RMS -20 and peak -3, a target of -16 asks for +4 dB but a ceiling
  // of -1 allows only +2, so the factor is about 1.26.
  double gainDb = std::min(rmsDb - l.rmsDb, ceilingDb - l.peakDb);
  float g = static_cast<float>(std::pow(10.0, gainDb / 20));
  for (auto& ch : a.channels)
    for (float& v : ch) v *= g;
}

std::vector<std::uint8_t> wav16(const Audio& a) {
  std::vector<std::uint8_t> out;
  // Copies memory as it stands, so the numbers come out little-endian, as WAV needs, on a
  // little-endian machine.
  auto put = [&](const void* p, std::size_t n) {
    std::size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, p, n);
  };
  auto u32 = [&](std::uint32_t v) { put(&v, 4); };
  auto u16 = [&](std::uint16_t v) { put(&v, 2); };
  const std::uint16_t channels = static_cast<std::uint16_t>(a.channels.size());
  const std::uint32_t data = static_cast<std::uint32_t>(a.frames() * channels * 2);
  put("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
  // data header make 36.
  u32(36 + data);
  put("WAVE", 4);
  put("fmt ", 4);
  u32(16);
  u16(1);
  u16(channels);
  u32(static_cast<std::uint32_t>(a.rate));
  u32(static_cast<std::uint32_t>(a.rate) * channels * 2);
  u16(static_cast<std::uint16_t>(channels * 2));
  u16(16);
  put("data", 4);
  u32(data);
  for (std::size_t f = 0; f < a.frames(); f++)
    for (const auto& ch : a.channels) {
      auto s = static_cast<std::int16_t>(std::lround(std::clamp(ch[f], -1.0f, 1.0f) * 32767));
      u16(static_cast<std::uint16_t>(s));
    }
  return out;
}

namespace {

// Worked through for 0.1: 3277 plus the bias is 3409, whose top bit is bit 11, so the exponent is
// 4, the mantissa 10, and the inverted byte 0xB5. Zero gives 0xFF.
std::uint8_t muLaw(float value) {
  int s = static_cast<int>(std::lround(std::clamp(value, -1.0f, 1.0f) * 32767));
  int sign = s < 0 ? 0x80 : 0;
  // The cap keeps the biased value within 15 bits (32635 + 132 = 32767), and the bias makes sure a
  // bit is set at bit 7 or above for the exponent search.
  s = std::min(std::abs(s), 32635) + 0x84;
  int exponent = 7;
  for (int mask = 0x4000; (s & mask) == 0 && exponent > 0; exponent--, mask >>= 1) {
  }
  int mantissa = (s >> (exponent + 3)) & 0x0f;
  return static_cast<std::uint8_t>(~(sign | (exponent << 4) | mantissa));
}

}  // namespace

std::vector<std::uint8_t> wavMuLaw(const Audio& a) {
  std::vector<std::uint8_t> out;
  auto put = [&](const void* p, std::size_t n) {
    std::size_t at = out.size();
    out.resize(at + n);
    std::memcpy(out.data() + at, p, n);
  };
  auto u32 = [&](std::uint32_t v) { put(&v, 4); };
  auto u16 = [&](std::uint16_t v) { put(&v, 2); };
  const std::uint16_t channels = static_cast<std::uint16_t>(a.channels.size());
  const std::uint32_t data = static_cast<std::uint32_t>(a.frames() * channels);
  put("RIFF", 4);
  // The pad byte counts in the RIFF size but not in the data size: three mono frames give 40 and
  // 3.
  u32(36 + data + (data & 1));
  put("WAVE", 4);
  put("fmt ", 4);
  u32(16);
  u16(7);
  u16(channels);
  u32(static_cast<std::uint32_t>(a.rate));
  u32(static_cast<std::uint32_t>(a.rate) * channels);
  u16(channels);
  u16(8);
  put("data", 4);
  u32(data);
  for (std::size_t f = 0; f < a.frames(); f++)
    for (const auto& ch : a.channels) out.push_back(muLaw(ch[f]));
  if (data & 1) out.push_back(0);  // chunks keep an even size
  return out;
}

Audio readWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScoreError("cannot read " + path);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto d = jamboree::platform::headless::decodeWav(bytes);
  if (!d.error.empty()) throw ScoreError(path + ": " + d.error);
  Audio a;
  a.channels = std::move(d.channels);
  a.rate = static_cast<int>(d.sampleRate);
  return a;
}

}  // namespace scorec
