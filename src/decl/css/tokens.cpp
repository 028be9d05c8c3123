/*
 * Gives code access to values written in sheets. Color lookups go through the shared sheet's :root
 * variables, which are read once on first use and kept. TuningBlock::read() copies the variables
 * of one named block into an object, and its other methods convert that raw text on each call,
 * throwing SheetError when the name is missing.
 */
#include "decl/css/tokens.hpp"

#include <cmath>

#include "decl/css/error.hpp"
#include "decl/css/text.hpp"

// The shared sheet's text, compiled in from src/screens/shared.css.
extern const char* const kSharedSheet;

namespace jamboree::css {

namespace {

// Lets callers leave out the dashes: `gold` and `--gold` both give `--gold`.
std::string variableName(std::string_view name) {
  std::string_view n = trim(name);
  return n.substr(0, 2) == "--" ? std::string(n) : "--" + std::string(n);
}

bool isSelectorChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

}  // namespace

std::string_view sharedSheetText() { return kSharedSheet; }

const Variables& sharedVariables() {
  static const Variables vars = rootVariables(kSharedSheet);
  return vars;
}

Value colorToken(const Variables& vars, std::string_view nameOrColor) {
  std::string_view text = trim(nameOrColor);
  // The 5 characters dropped are `var(` and the closing `)`.
  if (text.substr(0, 4) == "var(" && !text.empty() && text.back() == ')') text = trim(text.substr(4, text.size() - 5));
  if (text.substr(0, 2) == "--") {
    auto it = vars.find(std::string(text));
    if (it == vars.end()) throw SheetError("tokens: no `" + std::string(text) + "` in shared.css :root; add it there");
    // The stored text goes straight to the color parser, without a second variable lookup.
    return parseValue(ValueType::Color, it->second);
  }
  return parseValue(ValueType::Color, text);
}

Value token(std::string_view nameOrColor) { return colorToken(sharedVariables(), nameOrColor); }

TuningBlock TuningBlock::read(std::string_view sheetName, std::string_view text, std::string_view block) {
  TuningBlock out;
  out.sheet_ = std::string(sheetName);
  out.block_ = std::string(trim(block));
  std::string clean = stripComments(text);
  std::string_view all = clean;
  std::size_t at = 0;
  while (true) {
    auto open = all.find('{', at);
    if (open == std::string_view::npos) break;
    auto close = all.find('}', open);
    if (close == std::string_view::npos) break;
    // The selector: the word characters, dots and dashes just before the brace.
    std::size_t end = open;
    while (end > at && isSpace(all[end - 1])) end--;
    // Stops at the first other character and never goes back past `at`, so for `.panel .hud {` the
    // selector read is `.hud`.
    std::size_t start = end;
    while (start > at && isSelectorChar(all[start - 1])) start--;
    std::string_view body = all.substr(open + 1, close - open - 1);
    // The first block that fits wins and later ones of the same name aren't read. A `{` inside the
    // body means the brace found closes an inner block, so such a block is passed over.
    if (all.substr(start, end - start) == out.block_ && body.find('{') == std::string_view::npos) {
      for (auto piece : splitTopLevel(body, ';')) {
        auto colon = piece.find(':');
        if (colon == std::string_view::npos) continue;
        auto name = trim(piece.substr(0, colon));
        if (name.substr(0, 2) == "--") out.vars_[std::string(name)] = std::string(trim(piece.substr(colon + 1)));
      }
      return out;
    }
    // A nested block: skip past its closing brace.
    at = close + 1;
  }
  throw SheetError(out.sheet_ + ": no block `" + out.block_ + "`; add " + out.block_ + " { ... }");
}

const std::string& TuningBlock::raw(std::string_view name) const {
  std::string key = variableName(name);
  auto it = vars_.find(key);
  if (it == vars_.end()) throw SheetError(sheet_ + ": no " + key + " in " + block_);
  return it->second;
}

double TuningBlock::number(std::string_view name) const {
  std::string_view text = trim(raw(name));
  double scale = 1;
  // `ms` has to be tested before `s`, since `250ms` ends in both. Times come out in seconds, so
  // `250ms` gives 0.25 and `2s` gives 2, while `12px` gives plain 12.
  if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
    text.remove_suffix(2);
    scale = 0.001;
  } else if (text.size() > 2 && text.substr(text.size() - 2) == "px") {
    text.remove_suffix(2);
  } else if (text.size() > 1 && text.back() == 's') {
    text.remove_suffix(1);
  }
  double n = leadingNumber(text);
  if (std::isnan(n) || !looksLikeTime(text, true))
    throw SheetError(sheet_ + ": " + variableName(name) + " in " + block_ + " is not a number");
  return n * scale;
}

std::string TuningBlock::word(std::string_view name) const {
  std::string_view text = trim(raw(name));
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return std::string(text);
}

// A `var()` in the value is looked up in the shared sheet's variables, not in this block's own.
Value TuningBlock::color(std::string_view name) const { return token(raw(name)); }

// The name is read before `play` is tested, so a missing variable throws even when there is no
// player. An empty word or `none` means silence.
void TuningBlock::playSound(std::string_view name, const std::function<void(const std::string&)>& play) const {
  std::string sound = word(name);
  if (sound.empty() || sound == "none" || !play) return;
  play(sound);
}

}  // namespace jamboree::css
