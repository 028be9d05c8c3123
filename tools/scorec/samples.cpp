/*
 * Reads sample recipes into timed notes, and turns each rendered phrase into a finished mono
 * sample. parseSampleList lays the phrase's words on a time grid, one step each; the caller
 * renders those notes to audio and hands the result to finishSample with the same recipe. Length,
 * rate and level travel between the two stages in the SampleSpec.
 */
#include "samples.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "content/kdl/kdl.hpp"
#include "platform/headless/audio/wav.hpp"

namespace scorec {
namespace {

// Empty pieces are dropped, so doubled spaces in a phrase do not take up a step.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  std::istringstream in(s);
  while (std::getline(in, cur, sep))
    if (!cur.empty()) out.push_back(cur);
  return out;
}

}  // namespace

std::vector<SampleSpec> parseSampleList(const std::string& source, const std::string& where) {
  auto doc = kdl::parse(source);
  if (!doc.errors.empty()) throw ScoreError(where + ": " + doc.errors[0].message);
  std::vector<SampleSpec> out;
  // Drum names come from a one-line score's drum table.
  for (const auto& n : doc.output) {
    if (n.name != "sample" || n.values.empty()) throw ScoreError(where + ": only sample \"name\" nodes");
    SampleSpec s;
    s.name = n.values[0].string;
    // A property of the wrong type counts as absent and gets the default, without an error.
    auto num = [&](const char* k, double d) {
      const auto* v = n.property(k);
      return v && v->isNumber() ? v->number : d;
    };
    auto str = [&](const char* k) {
      const auto* v = n.property(k);
      return v && v->isString() ? v->string : std::string();
    };
    bool drums = n.property("kit") != nullptr;
    s.part.name = s.name;
    s.part.drums = drums;
    // Channel 9, counted from 0, is the General MIDI percussion channel.
    s.part.channel = drums ? 9 : 0;
    s.part.program = static_cast<int>(drums ? num("kit", 0) : num("program", 0));
    s.part.level = 110;
    s.part.reverb = static_cast<int>(num("reverb", 20));
    s.seconds = num("ms", 400) / 1000;
    s.peakDb = num("level", -3);
    s.rate = static_cast<int>(num("rate", kSampleRate));
    // Without step= one word spans the whole sample, which suits a single note or chord.
    double step = num("step", s.seconds);
    double vel = num("vel", 100), velTo = num("vel-to", vel);
    auto tokens = split(str("phrase"), ' ');
    if (tokens.empty()) throw ScoreError(where + ": sample \"" + s.name + "\" needs phrase=");
    // Indices of the notes struck last, for a later "." to lengthen. Pointers would not do, since
    // push_back may move the notes.
    std::vector<std::size_t> sounding;
    for (std::size_t i = 0; i < tokens.size(); i++) {
      double t = i * step;
      const std::string& tok = tokens[i];
      if (tok == ".") {
        for (auto k : sounding) s.notes[k].end = t + step;
        continue;
      }
      // Cleared before the rest test, so a "." after a "-" has nothing to lengthen.
      sounding.clear();
      if (tok == "-") continue;
      // Position in the phrase from 0 to 1, with rests and holds counted too. Three words with
      // vel=50 and vel-to=110 get 50, 80 and 110.
      double share = tokens.size() > 1 ? double(i) / (tokens.size() - 1) : 0;
      int v = std::clamp(static_cast<int>(std::lround(vel + (velTo - vel) * share)), 1, 127);
      for (const auto& name : split(tok, '+')) {
        int key;
        if (drums) {
          auto k = drumKey(name);
          if (!k) throw ScoreError(where + ": sample \"" + s.name + "\": no drum \"" + name + "\"");
          key = *k;
        } else {
          auto k = midiNote(name);
          if (!k) throw ScoreError(where + ": sample \"" + s.name + "\": \"" + name + "\" is not a note");
          key = *k;
        }
        s.notes.push_back({t, t + (drums ? 0.05 : step), s.part.channel, key, v});
        sounding.push_back(s.notes.size() - 1);
      }
    }
    // Sustained instruments hold their last note to the end unless told otherwise.
    if (num("hold", 1) != 0)
      for (auto k : sounding) s.notes[k].end = std::max(s.notes[k].end, s.seconds - 0.05);
    out.push_back(std::move(s));
  }
  return out;
}

Audio finishSample(const Audio& render, const SampleSpec& spec) {
  std::vector<float> mono(render.frames());
  for (const auto& ch : render.channels)
    for (std::size_t i = 0; i < mono.size(); i++) mono[i] += ch[i] / render.channels.size();
  // Resampled before the cut, so the length below counts samples at the finished rate: 400 ms at
  // 22050 is 8820.
  mono = jamboree::platform::headless::resample(mono, render.rate, spec.rate);
  std::size_t n = std::min(mono.size(), static_cast<std::size_t>(std::lround(spec.seconds * spec.rate)));
  mono.resize(n);
  // Trailing near-silence costs bytes: end where the sound has died away.
  float peak = 0;
  // Taken before the trim and the fade, because the trim compares against 0.2% of it. In pure
  // silence that threshold is 0 and nothing is trimmed.
  for (float v : mono) peak = std::max(peak, std::abs(v));
  while (mono.size() > 1 && std::abs(mono.back()) < peak * 0.002f) mono.pop_back();
  // At 22050 the fade is 661 samples, but it takes no more than a quarter of a very short sound.
  std::size_t fade = std::min<std::size_t>(mono.size() / 4, spec.rate * 3 / 100);
  for (std::size_t i = 0; i < fade; i++) mono[mono.size() - 1 - i] *= float(i) / fade;
  Audio out;
  out.rate = spec.rate;
  out.channels = {std::move(mono)};
  // Silence is left as it is, which avoids dividing by zero. Otherwise a peak of 0.25 with a
  // target of -3 dB gives a gain of about 2.83.
  if (peak > 0) {
    float g = static_cast<float>(std::pow(10.0, spec.peakDb / 20) / peak);
    for (float& v : out.channels[0]) v *= g;
  }
  return out;
}

}  // namespace scorec
