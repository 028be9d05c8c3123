// The credits (content/credits.kdl) and the community link
// (content/links.kdl).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/schema.hpp"

namespace jamboree::content {

struct CreditLine {
  std::string what;
  std::string by;    // "" when not given
  std::string note;  // "" when not given
};

// One heading of the credits page with its lines.
struct CreditSection {
  std::string id;
  std::string heading;
  std::vector<CreditLine> lines;
};

struct Link {
  std::string id;
  std::string url;  // "" hides the entry
};

// The community chat's invite-link prefix, shared with the desktop host's
// "open_link" check.
inline constexpr std::string_view kInviteLinkPrefix = "https://discord.gg/";

// Empty, or the prefix followed by one or more letters, digits, "_" or "-".
bool isInviteLink(std::string_view url);

KindSchema creditSectionKind();
KindSchema linkKind();

}  // namespace jamboree::content
