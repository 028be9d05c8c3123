/*
 * Cuts text into views at separators or whitespace outside parentheses. The views point into the
 * caller's text, so it has to outlive them; a stray `)` is ignored.
 */
#include "decl/css/text.hpp"

namespace jamboree::css {

std::vector<std::string_view> splitTopLevel(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c == '(') depth++;
    else if (c == ')' && depth > 0) depth--;
    else if (c == sep && depth == 0) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  // Added even when empty, so the result has at least one piece: `a,` gives `a` and an empty
  // piece.
  out.push_back(text.substr(start));
  return out;
}

std::vector<std::string_view> tokens(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) i++;
    if (i >= text.size()) break;
    std::size_t start = i;
    int depth = 0;
    while (i < text.size() && (depth > 0 || !isSpace(text[i]))) {
      if (text[i] == '(') depth++;
      else if (text[i] == ')' && depth > 0) depth--;
      i++;
    }
    out.push_back(text.substr(start, i - start));
  }
  return out;
}

}  // namespace jamboree::css
