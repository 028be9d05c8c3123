/*
 * Lays out a finished run as a list of timed moments, then reads back from that list how much has
 * been played at a given time. endMoments builds the list from the result, progressAt folds it
 * into flags and counts, and finishedProgress asks for the time of the last entry. Nothing is kept
 * between calls, so the same list and time give the same progress.
 */
#include "screens/end/end_show.hpp"

#include <algorithm>
#include <cmath>

namespace jamboree::screens {

namespace {

// Twelve semitones double the pitch; 4 gives a factor of about 1.26.
double semitones(double n) { return std::pow(2.0, n / 12.0); }

}  // namespace

std::vector<EndMoment> endMoments(const EndShowInput& in, const EndTiming& t) {
  std::vector<EndMoment> out;
  if (in.won) out.push_back({t.titleAt, "title", 0, {{"big", 1}, {"lucky", 1}}});
  else out.push_back({t.titleAt, "title", 0, {{"poof", 1}}});
  for (int i = 0; i < in.stars; ++i) out.push_back({t.starAt + i * t.starGap, "star", i, {{"end-star", 1}}});
  // The score or the mugs wait for the last star to land.
  double next = t.scoreAt;
  // With the default timing and two stars this is 0.4 + 0.35 + 0.4 + 0.5 = 1.65 s; without stars
  // scoreAt's 0.8 s stands.
  if (in.stars > 0) next = std::max(next, t.starAt + (in.stars - 1) * t.starGap + t.starFly + t.scoreAfter);

  double last = 0;
  if (!in.won) {
    const double from = std::max(next, t.mugAt);
    // With no mugs the loop is skipped and the ender is timed from here.
    last = from;
    for (int i = 0; i < in.mugs; ++i) {
      last = from + i * t.mugGap;
      out.push_back({last, "mug", i, {{"end-badge", 0.7 * semitones(2.0 * i)}}});
    }
    const double ender = last + t.enderAfter;
    out.push_back({ender, "ender", 0, {{"curse", 1}}});
    out.push_back({ender + t.badgeS, "done", 0, {}});
    return out;
  }

  out.push_back({next, "line", 0, {{"bonus-count", 1}}});
  out.push_back({next + t.lineGap, "line", 1, {{"bonus-count", semitones(2)}}});
  const double total = next + 2 * t.lineGap;
  out.push_back({total, "line", 2, {{"rollup-end", 1}, {"bonus-mult", 1}}});
  last = total;
  if (in.stamp) {
    last = total + t.bestAfter;
    out.push_back({last, "stamp", 0, {{"hit", 1}, {"lucky", semitones(4)}}});
  }
  const double badgesFrom = last + t.badgeAt;
  // The clamp keeps earned a valid index into the four voices below, whatever count comes in.
  const int earned = std::clamp(in.badges, 0, 3);
  for (int b = 0; b < earned; ++b) {
    last = badgesFrom + b * t.badgeGap;
    out.push_back({last, "badge", b, {{"end-badge", 1}, {"lucky", semitones(4.0 * b)}}});
  }
  if (earned < 3) {
    last = badgesFrom + earned * t.badgeGap;
    out.push_back({last, "missed", earned, {{"hit", 0.6}}});
  }
  const double cheer = last + t.cheerAfter;
  static const char* const voices[] = {"voice-nice", "voice-nice", "voice-awesome", "voice-yee-haw"};
  std::vector<EndSound> cheers{{voices[earned], 1}};
  if (earned == 3) cheers.push_back({"cheer-big", 1});
  out.push_back({cheer, "cheer", 0, std::move(cheers)});
  out.push_back({cheer + t.badgeS, "done", 0, {}});
  return out;
}

EndProgress progressAt(const std::vector<EndMoment>& moments, double t) {
  EndProgress p;
  for (const EndMoment& m : moments) {
    // The small tolerance lets a moment whose time equals t count despite rounding.
    if (m.at > t + 1e-9) continue;
    if (m.what == "title") p.title = true;
    else if (m.what == "star") p.stars = std::max(p.stars, m.index + 1);
    else if (m.what == "line") p.lines = std::max(p.lines, m.index + 1);
    else if (m.what == "stamp") p.stamp = true;
    else if (m.what == "badge") p.badges = std::max(p.badges, m.index + 1);
    else if (m.what == "missed") p.missed = true;
    else if (m.what == "cheer") p.cheer = true;
    else if (m.what == "mug") p.mugs = std::max(p.mugs, m.index + 1);
    else if (m.what == "ender") p.ender = true;
    else if (m.what == "done") p.done = true;
  }
  return p;
}

EndProgress finishedProgress(const std::vector<EndMoment>& moments) {
  return progressAt(moments, moments.empty() ? 0 : moments.back().at);
}

}  // namespace jamboree::screens
