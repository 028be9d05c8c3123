// The words the automatic games float over the reels for what they pay.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rules/run/records.hpp"

namespace jamboree::view {

// "+{n} ATTACK", "+{n} BLOCK", "+{n} COINS" for an amounts record's non-zero
// parts, each with its suit's colour token.
inline std::vector<std::pair<std::string, std::string_view>> amountWords(const rules::Json& amounts) {
  std::vector<std::pair<std::string, std::string_view>> out;
  const auto part = [&](const char* key, const char* word, std::string_view token) {
    const int n = amounts.is_object() ? amounts.value(key, 0) : 0;
    if (n > 0) out.emplace_back("+" + std::to_string(n) + " " + word, token);
  };
  part("shoot", "ATTACK", "--suit-cowboy");
  part("guard", "BLOCK", "--suit-desert");
  part("pays", "COINS", "--gold");
  return out;
}

}  // namespace jamboree::view
