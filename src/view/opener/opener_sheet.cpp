/*
 * Reads the opener's style sheet into lists of numbers and looks them up by variable and box. The
 * constructor gathers raw text for :root and for the four boxes, then parses it all, so a bad
 * value throws before a show exists. Lookups try the box first and then :root, and rely on stored
 * lists not being empty.
 */
#include "view/opener/opener_sheet.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "decl/css/sheet.hpp"
#include "decl/css/tokens.hpp"

namespace jamboree::view::opener {

namespace {

const char* const kBoxes[] = {"saddlebag", "strongbox", "safe", "potion"};

// The tail has to be shorter than the word, so a bare "px" or "s" keeps its letters and fails as a
// number.
bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() > tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

// Clears out first; after a false return it may hold the words read before the bad one. An empty
// or blank value is false too.
bool parseNumbers(std::string_view raw, std::vector<double>& out) {
  out.clear();
  std::size_t i = 0;
  while (i < raw.size()) {
    while (i < raw.size() && std::isspace(static_cast<unsigned char>(raw[i]))) i++;
    if (i >= raw.size()) break;
    std::size_t end = i;
    while (end < raw.size() && !std::isspace(static_cast<unsigned char>(raw[end]))) end++;
    std::string_view word = raw.substr(i, end - i);
    i = end;
    double scale = 1;
    // "ms" has to be tried before "s": otherwise "40ms" would become "40m" and be refused. Here it
    // gives 40 * 0.001 = 0.04.
    if (endsWith(word, "ms")) word.remove_suffix(2), scale = 0.001;
    else if (endsWith(word, "px")) word.remove_suffix(2);
    else if (endsWith(word, "s")) word.remove_suffix(1);
    const std::string token(word);
    // Plain decimals only: no hex, no inf or nan.
    if (token.empty() || token.find_first_not_of("0123456789.+-eE") != std::string::npos) return false;
    char* stop = nullptr;
    const double n = std::strtod(token.c_str(), &stop);
    // Refuses words strtod reads only in part, such as "1-2", and ones that overflow, such as
    // "1e999".
    if (*stop != '\0' || !std::isfinite(n)) return false;
    out.push_back(n * scale);
  }
  return !out.empty();
}

OpenerSheet::OpenerSheet(std::string_view text) {
  std::map<std::string, std::string, std::less<>> root;
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> boxes;
  for (auto& [name, value] : css::rootVariables(text)) root[name] = value;
  for (const char* box : kBoxes) {
    const std::string block = std::string(".") + box;
    // A plain text search, so the selector may be found where no block can be read; the catch
    // below covers that case.
    if (text.find(block) == std::string_view::npos) continue;
    try {
      const auto b = css::TuningBlock::read("opener.css", text, block);
      for (auto& [name, value] : b.variables()) boxes[box][name] = value;
    } catch (const std::exception&) {
      // No such block: the box keeps the :root numbers.
    }
  }
  // Every value is checked at once, so a bad number stops the start, not the show.
  auto parse = [](const std::string& name, const std::string& raw) {
    std::vector<double> numbers;
    if (!parseNumbers(raw, numbers)) throw std::runtime_error("opener.css: " + name + " is not a number");
    return numbers;
  };
  for (auto& [name, value] : root) root_[name] = parse(name, value);
  for (auto& [box, vars] : boxes)
    for (auto& [name, value] : vars) boxes_[box][name] = parse(name, value);
}

const std::vector<double>& OpenerSheet::list(std::string_view name, std::string_view box) const {
  // No box is stored under the empty name, so the default argument goes straight to :root. A
  // variable set only in a box is therefore not found without naming that box.
  if (auto b = boxes_.find(box); b != boxes_.end())
    if (auto v = b->second.find(name); v != b->second.end()) return v->second;
  auto v = root_.find(name);
  if (v == root_.end()) throw std::runtime_error("opener.css: no " + std::string(name) + " in :root; add it there");
  return v->second;
}

double OpenerSheet::number(std::string_view name, std::string_view box) const { return list(name, box).front(); }

double OpenerSheet::at(std::string_view name, std::size_t i, std::string_view box) const {
  const auto& l = list(name, box);
  // With three values, index 5 gives the third.
  return l[std::min(i, l.size() - 1)];
}

}  // namespace jamboree::view::opener
