// Standard MIDI files (format 0) from timed notes.
#pragma once
#include <cstdint>
#include <vector>

#include "arrange.hpp"

namespace scorec {

constexpr int kTicksPerQuarter = 960;

// The parts' set-up (programs, levels, pans, reverb, no chorus) at time 0, then
// the notes, at the plan's tempo.
std::vector<std::uint8_t> writeMidi(const Score& score, const Plan& plan, const std::vector<Note>& notes);

// The same for a single part (instrument samples): a tempo of 120 and one channel.
std::vector<std::uint8_t> writeMidi(const std::vector<Part>& parts, double bpm, const std::vector<Note>& notes);

}  // namespace scorec
