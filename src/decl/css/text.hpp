// Small text helpers shared by the sheet reader's files.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace jamboree::css {

inline bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

// Splits at `sep` outside parentheses ("a 1s cubic-bezier(0, 0, 1, 1), b 2s").
std::vector<std::string_view> splitTopLevel(std::string_view text, char sep);
// Whitespace-separated tokens, keeping parenthesised groups whole.
std::vector<std::string_view> tokens(std::string_view text);

}  // namespace jamboree::css
