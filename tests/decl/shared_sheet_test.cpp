// The shipped shared sheet reads clean under the sheet language.
#include <fstream>
#include <sstream>

#include "css_fixture.hpp"

namespace jamboree::css::testing {
namespace {

std::string sharedSheetText() {
  std::ifstream in(JAMBOREE_SOURCE_DIR "/src/screens/shared.css");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SharedSheet, CompilesWithTheSharedProperties) {
  std::string text = sharedSheetText();
  ASSERT_FALSE(text.empty());
  SheetPtr s;
  EXPECT_EQ(errorOf([&] { s = compileSheet(text, {{"--touch-size", "44px"}}, sharedRegistry()); }), "");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->variables().at("--gold"), "#ffcf3a");
  EXPECT_EQ(s->variables().at("--pop"), "cubic-bezier(.3, 1.7, .5, 1)");
  // Every palette colour reads as a colour.
  for (auto& [name, value] : s->variables())
    if (!value.empty() && value[0] == '#') {
      EXPECT_EQ(errorOf([&] { parseValue(ValueType::Color, value); }), "") << name;
    }
}

}  // namespace
}  // namespace jamboree::css::testing
