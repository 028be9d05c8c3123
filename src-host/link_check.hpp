// The community invite link check shared by "open_link" and the content check
// of content/links.kdl: the prefix, then one or more letters, digits, "_" or "-".
#pragma once

#include <string_view>

#ifndef JAMBOREE_INVITE_PREFIX
#error "JAMBOREE_INVITE_PREFIX comes from the build (top CMakeLists.txt)"
#endif

namespace jamboree::host {

inline constexpr std::string_view kInvitePrefix = JAMBOREE_INVITE_PREFIX;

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
