/*
 * Hands out bitmap fonts by request, builds each key at most once, and carries the list of plain
 * ones to the next start through the key-value store. keyOf turns a request into the text used
 * both as cache key and as stored line, and parseKey reads it back, so the two must change
 * together. Fonts enter fonts_ through build, either on demand in request or in timer steps
 * started by warm, and both paths stop adding at kMaxFonts.
 */
#include "screens/shared/bitmap_faces.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace jamboree::screens {
namespace {

std::string hex(std::uint32_t v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06x", v & 0xffffff);
  return buf;
}

// No part follows a trailing separator, and empty text gives no parts: "a|" yields just "a".
std::vector<std::string> split(const std::string& s, char by) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, by)) out.push_back(part);
  return out;
}

}  // namespace

BitmapFaces::BitmapFaces(platform::KeyValueStore& storage, platform::Scheduler& scheduler,
                         std::function<bool(const std::string&, int)> faceReady)
    : storage_(storage), scheduler_(scheduler), faceReady_(std::move(faceReady)) {
  // Faces remembered from earlier runs; lines that do not read are dropped.
  if (auto stored = storage_.get(kBitmapFacesKey))
    for (const std::string& line : split(*stored, '\n'))
      if (parseKey(line) && std::find(remembered_.begin(), remembered_.end(), line) == remembered_.end())
        remembered_.push_back(line);
  // The list runs oldest first, so the cut is made at the front.
  if (remembered_.size() > kMaxFonts) remembered_.erase(remembered_.begin(), remembered_.end() - kMaxFonts);
}

// A pending warm step holds `this`. The flag is shared with the step and outlives the object, so a
// step that still ran would return before touching a member.
BitmapFaces::~BitmapFaces() {
  *alive_ = false;
  if (timer_) scheduler_.clearTimeout(timer_);
}

// Size 24.4, weight 400, a black stroke of 2 and no shadow give "{family}|24|400|2|000000|0|-".
// Sizes that round alike share a font, and the colour of an absent stroke or shadow is written "-"
// so that it cannot split the cache.
std::string BitmapFaces::keyOf(const decl::BitmapRequest& r) {
  std::string k = r.family + "|" + std::to_string(static_cast<int>(std::lround(r.size))) + "|" +
                  std::to_string(r.weight) + "|";
  char width[32];
  std::snprintf(width, sizeof width, "%g", r.strokeWidth);
  k += std::string(width) + "|" + (r.strokeWidth > 0 ? hex(r.stroke) : "-") + "|";
  std::snprintf(width, sizeof width, "%g", r.shadowBlur);
  k += std::string(width) + "|" + (r.shadowBlur > 0 ? hex(r.shadow) : "-");
  // A gradient bakes its colours in; plain fonts are white and tinted.
  if (r.fade) k += "|" + hex(r.fill) + "|" + hex(*r.fade);
  return k;
}

std::optional<decl::BitmapRequest> BitmapFaces::parseKey(const std::string& key) {
  const auto parts = split(key, '|');
  // Seven fields make a plain font; a gradient adds its two colours for nine.
  if (parts.size() != 7 && parts.size() != 9) return std::nullopt;
  // The number parsers throw on text that holds no number or one out of range, and the stored text
  // may be anything, so a throw counts as an unreadable key.
  try {
    decl::BitmapRequest r;
    r.family = parts[0];
    std::size_t used = 0;
    r.size = std::stof(parts[1], &used);
    if (used != parts[1].size() || r.size <= 0 || parts[0].empty()) return std::nullopt;
    r.weight = std::stoi(parts[2]);
    r.strokeWidth = std::stof(parts[3]);
    if (parts[4] != "-") r.stroke = static_cast<std::uint32_t>(std::stoul(parts[4], nullptr, 16));
    r.shadowBlur = std::stof(parts[5]);
    if (parts[6] != "-") r.shadow = static_cast<std::uint32_t>(std::stoul(parts[6], nullptr, 16));
    if (parts.size() == 9) {
      r.fill = static_cast<std::uint32_t>(std::stoul(parts[7], nullptr, 16));
      r.fade = static_cast<std::uint32_t>(std::stoul(parts[8], nullptr, 16));
    }
    // Writing the request back must give the same text. This rejects what the parsers let pass: a
    // weight of "400x" reads as 400 but comes back as "400", and a size of "12.5" comes back as
    // "13".
    if (keyOf(r) != key) return std::nullopt;
    return r;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::shared_ptr<render::BitmapFont> BitmapFaces::build(const decl::BitmapRequest& r, const std::string& key) {
  render::TextStyle st;
  st.fontFamily = r.family;
  // Rounded as in keyOf, so the font does not depend on which of the requests sharing a key came
  // first.
  st.fontSize = std::round(r.size);
  st.fontWeight = r.weight;
  st.fill = r.fade ? r.fill : 0xffffff;
  st.fade = r.fade;
  st.strokeWidth = r.strokeWidth;
  st.stroke = r.stroke;
  if (r.shadowBlur > 0) {
    st.dropShadow = true;
    st.shadowBlur = r.shadowBlur;
    st.shadowColor = r.shadow;
    st.shadowDistance = 0;
  }
  auto font = std::make_shared<render::BitmapFont>(key, st, kBitmapGlyphs, 2);
  fonts_.emplace(key, font);
  return font;
}

std::optional<decl::BitmapChoice> BitmapFaces::request(const decl::BitmapRequest& r) {
  const std::string key = keyOf(r);
  auto it = fonts_.find(key);
  std::shared_ptr<render::BitmapFont> font;
  if (it != fonts_.end()) font = it->second;
  else {
    // These conditions hold back new fonts only; one already built is returned even when the cache
    // is full.
    if (fonts_.size() >= kMaxFonts || !faceReady_ || !faceReady_(r.family, r.weight)) return std::nullopt;
    font = build(r, key);
  }
  // Runs for cached fonts too, which keeps the list in order of last use.
  if (!r.fade) remember(key);
  return decl::BitmapChoice{font, !r.fade};
}

void BitmapFaces::remember(const std::string& key) {
  auto it = std::find(remembered_.begin(), remembered_.end(), key);
  if (it != remembered_.end()) {
    // Asking again for the same face then costs no write to storage.
    if (it + 1 == remembered_.end()) return;  // already the latest
    remembered_.erase(it);
  }
  remembered_.push_back(key);
  if (remembered_.size() > kMaxFonts) remembered_.erase(remembered_.begin());
  std::string text;
  for (const auto& k : remembered_) text += (text.empty() ? "" : "\n") + k;
  // Storage may be full or refused: the faces are then built on first use.
  storage_.set(kBitmapFacesKey, text);
}

void BitmapFaces::warm() {
  auto queue = std::make_shared<std::vector<std::string>>();
  for (const auto& k : remembered_)
    if (!fonts_.count(k)) queue->push_back(k);
  std::reverse(queue->begin(), queue->end());  // the latest first
  warmNext(queue, 0);
}

void BitmapFaces::warmNext(std::shared_ptr<std::vector<std::string>> queue, int tries) {
  // The step that led here has already fired, so its id must not be left for the destructor to
  // clear.
  timer_ = 0;
  if (queue->empty()) return;
  auto alive = alive_;
  timer_ = scheduler_.setTimeout(kWarmStepMs, [this, alive, queue, tries] {
    if (!*alive) return;
    const auto r = parseKey(queue->back());
    // True also when there is nothing to build: an unreadable key, a font built meanwhile or a
    // full cache. Only a face that is not ready is tried again, up to 20 times at 40 ms, about 0.8
    // s, before the queue moves on.
    const bool built = !r || fonts_.count(queue->back()) || fonts_.size() >= kMaxFonts ||
                       (faceReady_ && faceReady_(r->family, r->weight) && build(*r, queue->back()));
    if (built || tries + 1 >= kWarmTries) {
      queue->pop_back();
      warmNext(queue, 0);
    } else {
      warmNext(queue, tries + 1);
    }
  });
}

}  // namespace jamboree::screens
