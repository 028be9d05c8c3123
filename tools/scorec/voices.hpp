// The announcer's lines: espeak-ng speaks each text, sox gives it a lower,
// rounder, louder voice with a little room and fits it to the line's length.
#pragma once
#include <string>
#include <vector>

namespace scorec {

struct VoiceLine {
  std::string name, text;
  double seconds = 1;
};

std::vector<VoiceLine> parseVoiceList(const std::string& text, const std::string& where);

// Shell commands that speak and shape a line into `out`.
std::vector<std::string> voiceCommands(const VoiceLine& line, const std::string& work, const std::string& out);
// The sox command that speeds a line up by `factor` (pitch kept).
std::string fitCommand(const std::string& in, const std::string& out, double factor);

}  // namespace scorec
