/*
 * Turns notes timed in seconds into the bytes of a one-track MIDI file. Tempo, part set-up and
 * notes are first gathered as events at absolute ticks, then sorted, then written with each
 * event's distance from the one before. The track is built in its own buffer because its byte
 * length has to stand in front of it.
 */
#include "midi.hpp"

#include <algorithm>
#include <cmath>

namespace scorec {
namespace {

struct Event {
  long tick;
  int order;  // note-offs before set-up before note-ons at one tick
  std::vector<std::uint8_t> bytes;
};

// MIDI's variable-length number: seven bits a byte, highest group first, with the top bit set on
// each byte but the last. The groups come out lowest first, hence the buffer and the reversed
// copy. 960 becomes 87 40 in hex.
void varLen(std::vector<std::uint8_t>& out, unsigned long v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = v & 0x7f;
  while ((v >>= 7)) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7f));
  while (n) out.push_back(buf[--n]);
}

void be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

}  // namespace

std::vector<std::uint8_t> writeMidi(const std::vector<Part>& parts, double bpm, const std::vector<Note>& notes) {
  const std::uint32_t usPerQuarter = static_cast<std::uint32_t>(std::lround(60e6 / bpm));
  // Uses the rounded tempo that the file itself stores, so rounding cannot make the notes drift.
  // At 120 bpm, 0.5 s is 960 ticks.
  auto tick = [&](double s) { return std::lround(s * 1e6 / usPerQuarter * kTicksPerQuarter); };
  std::vector<Event> events;
  events.push_back({0, 1, {0xff, 0x51, 0x03, std::uint8_t(usPerQuarter >> 16), std::uint8_t(usPerQuarter >> 8),
                           std::uint8_t(usPerQuarter)}});
  for (const Part& p : parts) {
    std::uint8_t ch = static_cast<std::uint8_t>(p.channel);
    // Maps -1, 0 and 1 to 1, 64 and 127.
    int pan = std::clamp(static_cast<int>(std::lround(64 + p.pan * 63)), 0, 127);
    events.push_back({0, 1, {std::uint8_t(0xc0 | ch), std::uint8_t(p.program)}});
    events.push_back({0, 1, {std::uint8_t(0xb0 | ch), 7, std::uint8_t(std::clamp(p.level, 0, 127))}});
    events.push_back({0, 1, {std::uint8_t(0xb0 | ch), 10, std::uint8_t(pan)}});
    events.push_back({0, 1, {std::uint8_t(0xb0 | ch), 91, std::uint8_t(std::clamp(p.reverb, 0, 127))}});
    events.push_back({0, 1, {std::uint8_t(0xb0 | ch), 93, 0}});
  }
  for (const Note& n : notes) {
    std::uint8_t ch = static_cast<std::uint8_t>(n.channel);
    // A note lasts at least one tick. With equal ticks its note-off would sort ahead of its
    // note-on and the note would hang.
    long on = tick(n.start), off = std::max(tick(n.end), on + 1);
    events.push_back({on, 2, {std::uint8_t(0x90 | ch), std::uint8_t(n.key), std::uint8_t(n.velocity)}});
    events.push_back({off, 0, {std::uint8_t(0x80 | ch), std::uint8_t(n.key), 0}});
  }
  // Offs first lets a repeated key be released before it is struck again. The stable sort keeps
  // the set-up messages in the order they were added.
  std::stable_sort(events.begin(), events.end(),
                   [](const Event& a, const Event& b) { return a.tick != b.tick ? a.tick < b.tick : a.order < b.order; });
  std::vector<std::uint8_t> track;
  long at = 0;
  for (const Event& e : events) {
    varLen(track, static_cast<unsigned long>(e.tick - at));
    at = e.tick;
    track.insert(track.end(), e.bytes.begin(), e.bytes.end());
  }
  // The track ends one quarter note after the last event.
  varLen(track, kTicksPerQuarter);
  track.insert(track.end(), {0xff, 0x2f, 0x00});
  std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1};
  out.push_back(kTicksPerQuarter >> 8);
  out.push_back(kTicksPerQuarter & 0xff);
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  be32(out, static_cast<std::uint32_t>(track.size()));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

std::vector<std::uint8_t> writeMidi(const Score& score, const Plan& plan, const std::vector<Note>& notes) {
  return writeMidi(score.parts, plan.bpm, notes);
}

}  // namespace scorec
