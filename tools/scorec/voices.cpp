#include "voices.hpp"

#include "content/kdl/kdl.hpp"
#include "score.hpp"

namespace scorec {

std::vector<VoiceLine> parseVoiceList(const std::string& source, const std::string& where) {
  auto doc = kdl::parse(source);
  if (!doc.errors.empty()) throw ScoreError(where + ": " + doc.errors[0].message);
  std::vector<VoiceLine> out;
  for (const auto& n : doc.output) {
    const auto* text = n.property("text");
    const auto* ms = n.property("ms");
    if (n.name != "voice" || n.values.empty() || !text || !ms)
      throw ScoreError(where + ": voice \"name\" text=\"...\" ms=N expected");
    for (char c : text->string)
      if (c == '\'' || c == '\\') throw ScoreError(where + ": " + n.values[0].string + ": no quotes or backslashes in text");
    out.push_back({n.values[0].string, text->string, ms->number / 1000});
  }
  return out;
}

std::vector<std::string> voiceCommands(const VoiceLine& line, const std::string& work, const std::string& out) {
  std::string spoken = work + "/" + line.name + "-spoken.wav";
  // espeak-ng: an American male voice, slow and emphatic; then sox: drop the
  // silence at both ends, lower the pitch, warm the lows, press the level, add a little room.
  return {
      "espeak-ng -v en-us+m3 -s 135 -p 38 -a 190 -g 2 -w '" + spoken + "' '" + line.text + "'",
      "sox '" + spoken + "' '" + out +
          "' silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse pitch -250 bass +5 120 treble +2 3500"
          " compand 0.005,0.12 -60,-60,-28,-12,0,-4 -2 reverb 18 40 60 gain -n -1 rate 22050",
  };
}

}  // namespace scorec

namespace scorec {

std::string fitCommand(const std::string& in, const std::string& out, double factor) {
  return "sox '" + in + "' '" + out + "' tempo -s " + std::to_string(factor);
}

}  // namespace scorec
