// The community invite link check of "open_link": the prefix, then one or
// more letters, digits, "_" or "-". The prefix is the content's own setting
// (content/credits.hpp), so links.kdl and the host agree on it.
#pragma once

#include "content/credits.hpp"

#include <string_view>

namespace jamboree::host {

inline constexpr std::string_view kInvitePrefix = content::kInviteLinkPrefix;

// Length first, then the prefix byte for byte, then every following byte
// against the allowed set.
constexpr bool isInviteLink(std::string_view text, std::string_view prefix = kInvitePrefix) {
  if (text.size() < prefix.size() + 1) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (text[i] != prefix[i]) return false;
  for (std::size_t i = prefix.size(); i < text.size(); ++i) {
    const char c = text[i];
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace jamboree::host
