// The invite link check: the prefix byte for byte, then one or more of
// letters, digits, "_" and "-", nothing else.
#include "link_check.hpp"

#include <gtest/gtest.h>

#include <string>

using jamboree::host::isInviteLink;
using jamboree::host::kInvitePrefix;

TEST(LinkCheck, AcceptsThePrefixWithAllowedCharacters) {
  const std::string prefix(kInvitePrefix);
  for (const char* tail : {"a", "Z", "7", "_", "-", "gallowmere", "Abc_12-x"})
    EXPECT_TRUE(isInviteLink(prefix + tail)) << tail;
}

TEST(LinkCheck, RefusesEverythingElse) {
  const std::string prefix(kInvitePrefix);
  const std::string refused[] = {
      "",
      prefix,                            // the bare prefix
      prefix.substr(0, prefix.size() - 1) + "x",
      prefix + "abc?x=1",                // a query
      prefix + "abc/def",                // a slash
      prefix + "abc def",
      prefix + "abc#top",
      prefix + "ab%20",
      prefix + "ab\n",
      prefix + "\xc3\xa9t\xc3\xa9",      // letters, but not ASCII ones
      "HTTPS://DISCORD.GG/abc",
      " " + prefix + "abc",
      "javascript:alert(1)",
      "file:///etc/passwd",
  };
  for (const auto& text : refused) EXPECT_FALSE(isInviteLink(text)) << text;
  EXPECT_FALSE(isInviteLink(std::string(prefix + "ab") + std::string(1, '\0')));
}

TEST(LinkCheck, WorksWithAnyPrefix) {
  EXPECT_TRUE(isInviteLink("x:y", "x:"));
  EXPECT_FALSE(isInviteLink("x:", "x:"));
  EXPECT_FALSE(isInviteLink("y:y", "x:"));
}
