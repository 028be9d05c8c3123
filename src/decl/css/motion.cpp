/*
 * Decides what a node draws between restyles by laying running transitions and keyframe animations
 * over its cascaded values. restyleMotion compares old and new values, starts tweens and rebuilds
 * the animation list; advanceMotion only moves clocks and marks or removes what has finished;
 * showValues then computes the blended values from those clocks. Parsed lists are cached by text
 * in function statics, and keyframe tracks are cached on the keyframes themselves, so the per-tick
 * work parses nothing that a restyle has already read.
 */
#include "decl/css/motion.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "decl/css/error.hpp"
#include "decl/css/text.hpp"

namespace jamboree::css {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string seconds(double s) { return shortNumber(s) + "s"; }

void say(const MotionLog& log, std::vector<std::string> parts) {
  if (log) log(parts);
}

std::string countText(double count) { return std::isinf(count) ? "infinite" : shortNumber(count); }

void logStart(const MotionLog& log, const AnimationSpec& s) {
  say(log, {s.name, "START",
            "DURATION " + seconds(s.duration) + " DELAY " + seconds(s.delay) + " COUNT " + countText(s.count)});
}

// Regroups keyframes from a list of positions into one track per property, which is the form
// trackValue needs. The result is stored on the keyframes at first use, and later calls return it
// without looking at `props`. The list is built aside and stored last, so a value that fails to
// parse leaves nothing half built.
const std::vector<Track>& tracksOf(const Keyframes& kf, const Registry& props) {
  if (kf.tracksBuilt) return kf.tracks;
  std::vector<Track> tracks;
  for (const Frame& f : kf.frames) {
    for (const Decl& d : f.decls) {
      if (d.prop >= props.size() || d.value == "inherit") continue;
      auto it = std::find_if(tracks.begin(), tracks.end(), [&](const Track& t) { return t.prop == d.prop; });
      if (it == tracks.end()) it = tracks.insert(tracks.end(), Track{d.prop, {}});
      Value v = props.parse(d.prop, d.value);
      // When a property is declared twice at the same position, the later declaration replaces the
      // earlier. Only the last entry is compared, so this relies on equal positions arriving one
      // after the other.
      if (!it->frames.empty() && it->frames.back().first == f.at) it->frames.back().second = v;
      else it->frames.emplace_back(f.at, v);
    }
  }
  kf.tracks = std::move(tracks);
  kf.tracksBuilt = true;
  return kf.tracks;
}

// Picks the two frames around `pos` and blends between them. Easing applies to each stretch
// between frames, not to the whole animation. With a single frame at 0.5 and pos 0.25, the stretch
// runs from the underlying value at 0 to the frame at 0.5, so t is 0.5.
Value trackValue(const Track& track, double pos, const Value& underlying, const Easing& easing, bool blend) {
  const auto& f = track.frames;
  // Pad with the underlying value at 0 and 1 where the frames stop short.
  double a0 = 0, a1 = 1;
  const Value *va = &underlying, *vb = &underlying;
  std::size_t n = f.size();
  if (n == 0) return underlying;
  if (pos < f.front().first) {
    a1 = f.front().first;
    vb = &f.front().second;
  } else if (pos > f.back().first) {
    a0 = f.back().first;
    va = &f.back().second;
  } else {
    std::size_t i = 0;
    while (i + 1 < n && f[i + 1].first < pos) i++;
    // Reached only when the track has one frame and pos is exactly on it.
    if (i + 1 >= n) return f[i].second;
    a0 = f[i].first;
    a1 = f[i + 1].first;
    va = &f[i].second;
    vb = &f[i + 1].second;
  }
  double t = a1 > a0 ? (pos - a0) / (a1 - a0) : 1;
  return blendValues(*va, *vb, ease(easing, t), blend);
}

}  // namespace

std::shared_ptr<const std::vector<TransitionSpec>> parseTransitions(std::string_view text, const Registry& props) {
  static std::unordered_map<std::string, std::shared_ptr<const std::vector<TransitionSpec>>> cache;
  // The parsed list holds property ids, so the key includes the registry and its version. After a
  // new property is defined, a name that was skipped as unknown is looked up afresh.
  std::string key = std::to_string(props.identity()) + ":" + std::to_string(props.version()) + ":";
  key.append(text);
  auto hit = cache.find(key);
  if (hit != cache.end()) return hit->second;
  auto list = std::make_shared<std::vector<TransitionSpec>>();
  std::string_view value = trim(text);
  if (value != "none" && !value.empty()) {
    for (auto part : splitTopLevel(value, ',')) {
      auto words = tokens(part);
      if (words.empty()) continue;
      TransitionSpec spec;
      if (words[0] != "all") {
        spec.prop = props.find(words[0]);
        if (spec.prop < 0) continue;  // sheets are checked when read; inline styles may name anything
      }
      // The first time is the duration and later ones set the delay, so `opacity 0.2s 0.1s` lasts
      // 0.2 and waits 0.1.
      int times = 0;
      bool eased = false;
      for (std::size_t i = 1; i < words.size(); i++) {
        if (looksLikeTime(words[i], true)) {
          (times++ == 0 ? spec.duration : spec.delay) = parseTime(words[i]);
        } else if (!eased) {
          spec.easing = parseEasing(words[i]);
          eased = true;
        } else {
          throw SheetError("unknown easing: " + std::string(words[i]));
        }
      }
      list->push_back(spec);
    }
  }
  // The whole cache is dropped at 1024 texts. Lists already handed out survive, since callers hold
  // shared pointers. A text that throws never gets this far, so it throws again at the next call.
  if (cache.size() >= 1024) cache.clear();
  cache.emplace(std::move(key), list);
  return list;
}

std::shared_ptr<const std::vector<AnimationSpec>> parseAnimations(std::string_view text) {
  static std::unordered_map<std::string, std::shared_ptr<const std::vector<AnimationSpec>>> cache;
  std::string key(text);
  auto hit = cache.find(key);
  if (hit != cache.end()) return hit->second;
  auto list = std::make_shared<std::vector<AnimationSpec>>();
  std::string_view value = trim(text);
  if (value != "none" && !value.empty()) {
    for (auto part : splitTopLevel(value, ',')) {
      auto words = tokens(part);
      if (words.empty()) continue;
      AnimationSpec spec;
      int times = 0;
      bool eased = false, forwards = false, backwards = false, both = false;
      std::vector<std::string_view> rest;
      for (auto w : words) {
        // Words may come in any order and are told apart by form. The strict time test must come
        // first: a word that only the loose test accepts is read as the iteration count, with
        // negative counts raised to 0.
        if (looksLikeTime(w, false)) (times++ == 0 ? spec.duration : spec.delay) = parseTime(w);
        else if (w == "infinite") spec.count = kInfinity;
        else if (looksLikeTime(w, true)) spec.count = std::max(0.0, leadingNumber(w));
        else if (w == "alternate") spec.alternate = true;
        else if (w == "forwards") forwards = true;
        else if (w == "backwards") backwards = true;
        else if (w == "both") both = true;
        else if (w == "normal") continue;
        else if (isEasingToken(w)) {
          if (eased) throw SheetError("unknown easing: " + std::string(w));
          spec.easing = parseEasing(w);
          eased = true;
        } else rest.push_back(w);
      }
      // If several fill words are given, forwards wins over backwards, and backwards over both.
      spec.fill = forwards ? Fill::Forwards : backwards ? Fill::Backwards : both ? Fill::Both : Fill::None;
      if (rest.empty()) continue;  // no name: nothing to play
      spec.name = std::string(rest[0]);
      // A second leftover word is most likely a misspelt easing.
      if (rest.size() > 1) throw SheetError("unknown easing: " + std::string(rest[1]));
      list->push_back(spec);
    }
  }
  if (cache.size() >= 1024) cache.clear();
  cache.emplace(std::move(key), list);
  return list;
}

void restyleMotion(Motion& motion, const Sheet& sheet, const Computed& previous, const Computed& next,
                   const Computed& shownNow, bool reducedMotion, const MotionLog& log) {
  const Registry& props = sheet.registry();
  // The first restyle has no earlier drawn values to move from, so it starts no transitions,
  // though animations do start.
  bool first = !motion.styled;
  motion.styled = true;
  if (reducedMotion) {
    motion.tweens.clear();
    for (auto& a : motion.anims)
      if (!a.ended) say(log, {a.spec.name, "CANCEL"});
    motion.anims.clear();
    return;
  }

  // Transitions: every listed property whose cascaded value changed.
  if (!first && next.size() > Transition) {
    auto list = parseTransitions(next.keyword(Transition), props);
    if (!list->empty()) {
      // The three sets can differ in length if properties were defined between restyles, so only
      // ids present in all of them are compared.
      std::size_t count = std::min({next.size(), previous.size(), shownNow.size()});
      for (PropId id = 0; id < count; id++) {
        const TransitionSpec* spec = nullptr;
        // The last matching part wins: `all 0.2s, opacity 1s` gives opacity 1s and everything else
        // 0.2s, while the reverse order gives 0.2s throughout.
        for (auto& s : *list)
          if (s.prop == -1 || s.prop == id) spec = &s;
        if (!spec || !(spec->duration > 0) || previous[id] == next[id]) continue;
        auto running = std::find_if(motion.tweens.begin(), motion.tweens.end(), [&](const Tween& t) { return t.prop == id; });
        // A tween interrupted when 0.5 is shown starts again from 0.5 and takes the full new
        // duration and delay.
        Tween tween{id, shownNow[id], next[id], 0, spec->delay, spec->duration, spec->easing, props[id].name};
        bool restart = running != motion.tweens.end();
        if (restart) *running = tween;
        else motion.tweens.push_back(tween);
        say(log, {"TRANSITION " + props[id].name, restart ? "RESTART" : "START",
                  "DURATION " + seconds(spec->duration) + " DELAY " + seconds(spec->delay)});
      }
    }
  }

  // Animations: rebuilt from the list; continuing names keep their clocks.
  auto list = next.size() > Animation ? parseAnimations(next.keyword(Animation))
                                      : std::make_shared<const std::vector<AnimationSpec>>();
  // Built beside the old list, which stays in place until the end, so a missing @keyframes throws
  // with the earlier animations still intact.
  std::vector<RunningAnimation> anims;
  std::vector<bool> kept(motion.anims.size());
  for (const AnimationSpec& spec : *list) {
    const Keyframes* kf = sheet.keyframes(spec.name);
    if (!kf) {
      std::vector<std::string> names;
      for (auto& [name, frames] : sheet.allKeyframes()) names.push_back(name);
      std::string near = nearName(spec.name, names);
      throw SheetError("animation `" + spec.name + "`: no @keyframes " + spec.name + "; " +
                       (near.empty() ? "define @keyframes " + spec.name + " in the sheet"
                                     : "did you mean `" + near + "`?"));
    }
    tracksOf(*kf, props);  // read the frames' values now, so bad ones fail at styling
    RunningAnimation run;
    // Each old animation can be taken once, so a name listed twice pairs first with first and
    // second with second.
    for (std::size_t i = 0; i < motion.anims.size(); i++) {
      if (!kept[i] && motion.anims[i].spec.name == spec.name) {
        kept[i] = true;
        run = motion.anims[i];
        break;
      }
    }
    bool fresh = run.spec.name.empty();
    // The new spec and the current sheet's frames replace the old ones, while clock and ended
    // carry over.
    run.spec = spec;
    run.frames = sheet.allKeyframes().find(spec.name)->second;
    if (fresh) logStart(log, spec);
    anims.push_back(std::move(run));
  }
  for (std::size_t i = 0; i < motion.anims.size(); i++)
    if (!kept[i] && !motion.anims[i].ended) say(log, {motion.anims[i].spec.name, "CANCEL"});
  motion.anims = std::move(anims);
}

void advanceMotion(Motion& motion, double dt, const MotionLog& log) {
  for (auto& t : motion.tweens) t.time += dt;
  // remove_if calls the test exactly once per tween, so each END is logged once.
  auto done = std::remove_if(motion.tweens.begin(), motion.tweens.end(), [&](const Tween& t) {
    if (t.time < t.delay + t.duration) return false;
    say(log, {"TRANSITION " + t.name, "END"});
    return true;
  });
  motion.tweens.erase(done, motion.tweens.end());
  for (auto& a : motion.anims) {
    a.clock += dt;
    const auto& s = a.spec;
    // Three rounds of 0.5s after a 1s delay end at clock 2.5. The ended animation stays in the
    // list, so its fill still applies and a restyle doesn't start it again.
    if (!a.ended && !std::isinf(s.count) && a.clock - s.delay >= s.count * s.duration) {
      a.ended = true;
      say(log, {s.name, "END"});
    }
  }
}

double animationPosition(const RunningAnimation& a) {
  const AnimationSpec& s = a.spec;
  double local = a.clock - s.delay;
  bool holdsFirst = s.fill == Fill::Backwards || s.fill == Fill::Both;
  bool holdsLast = s.fill == Fill::Forwards || s.fill == Fill::Both;
  if (local < 0) return holdsFirst ? 0 : -1;
  // A zero duration counts as infinitely many rounds done, which goes straight to the end branch
  // below.
  double done = s.duration > 0 ? local / s.duration : kInfinity;
  if (done >= s.count) {
    if (!holdsLast || std::isinf(s.count)) return -1;
    double whole = std::floor(s.count);
    // A fractional count stops partway: 2.5 rounds end at 0.5. With `alternate`, 2 rounds end on
    // index 1, which runs backwards, so the last position is 0 instead of 1.
    double pos = s.count > whole ? s.count - whole : 1;
    double lastIndex = std::ceil(s.count) - 1;
    if (s.alternate && std::fmod(lastIndex, 2) == 1) pos = 1 - pos;
    return pos;
  }
  double iteration = std::floor(done);
  double pos = done - iteration;
  // At 1.25 rounds the position is 0.25, or 0.75 when alternating, because round 1 runs backwards.
  if (s.alternate && std::fmod(iteration, 2) == 1) pos = 1 - pos;
  return pos;
}

void showValues(const Motion& motion, const Registry& props, const Computed& computed, Computed& shown) {
  // Starting from the cascaded values each time keeps the last tick's blends from piling up.
  if (&shown != &computed) shown = computed;
  for (const Tween& t : motion.tweens) {
    if (t.prop >= shown.size()) continue;
    double progress = t.duration > 0 ? (t.time - t.delay) / t.duration : 1;
    // Progress is negative during the delay, so the clamp holds the tween at its starting value
    // until the delay is over.
    progress = std::clamp(progress, 0.0, 1.0);
    shown[t.prop] = blendValues(t.from, t.to, ease(t.easing, progress), props[t.prop].blend);
  }
  for (const RunningAnimation& a : motion.anims) {
    if (!a.frames) continue;
    double pos = animationPosition(a);
    if (pos < 0) continue;
    for (const Track& track : tracksOf(*a.frames, props)) {
      if (track.prop >= shown.size()) continue;
      // The value shown so far is the underlying one, so an animation blends from a tween's
      // result, and later animations build on earlier ones.
      shown[track.prop] = trackValue(track, pos, shown[track.prop], a.spec.easing, props[track.prop].blend);
    }
  }
}

void replayMotion(Motion& motion, const MotionLog& log) {
  motion.tweens.clear();
  for (auto& a : motion.anims) {
    a.clock = 0;
    a.ended = false;
    logStart(log, a.spec);
  }
}

bool motionBusy(const Motion& motion) {
  if (!motion.tweens.empty()) return true;
  for (auto& a : motion.anims)
    if (!a.ended && !std::isinf(a.spec.count)) return true;
  return false;
}

bool motionLooping(const Motion& motion) {
  for (auto& a : motion.anims)
    if (!a.ended) return true;
  return false;
}

// An ended animation may still hold its last frame, but that value no longer changes, so it counts
// as still.
bool motionStill(const Motion& motion) { return motion.tweens.empty() && !motionLooping(motion); }

}  // namespace jamboree::css
