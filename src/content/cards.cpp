/*
 * Small text helpers that change their own copy of the text and return it.
 */
#include "content/cards.hpp"

namespace jamboree::content {

std::string upperCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  // An empty `from` is found at every position, so the loop below would never end.
  if (from.empty()) return s;
  size_t at = 0;
  while ((at = s.find(from, at)) != std::string::npos) {
    s.replace(at, from.size(), to);
    // Moving past the inserted text keeps it from being searched again: replacing "a" with "aa"
    // turns "a" into "aa" and stops.
    at += to.size();
  }
  return s;
}

std::string withFullStop(std::string s) {
  if (!s.empty() && (s.back() != '.' && s.back() != '!' && s.back() != '?')) s += '.';
  return s;
}

}  // namespace jamboree::content
