// Palette tokens from the shared sheet and view tuning blocks.
#include "css_fixture.hpp"
#include "decl/css/tokens.hpp"

namespace jamboree::css::testing {
namespace {

// Checks two readers of sheet values: token() for colours from the shared :root, and TuningBlock
// for the variables of one named block. token() accepts a bare name, a var() or a literal. A
// TuningBlock is read once, and its getters interpret a variable when asked, so `--bad` does no
// harm until number() is called on it.
TEST(Tokens, NamesVarsAndLiteralsReadThroughOnePath) {
  struct Case {
    const char* input;
    const char* color;
  } cases[] = {
      {"--gold", "#ffcf3a"}, {"var(--gold)", "#ffcf3a"}, {"#ffcf3a", "#ffcf3a"},
      {"--suit-cowboy", "#ff5fa8"}, {"none", "none"}, {" var( --ink ) ", "#1e0f0a"},
  };
  for (auto& c : cases) EXPECT_EQ(formatValue(token(c.input)), c.color) << c.input;
}

TEST(Tokens, MissingNamesAndBadColoursFail) {
  EXPECT_EQ(errorOf([] { token("--goldd"); }), "tokens: no `--goldd` in shared.css :root; add it there");
  EXPECT_EQ(errorOf([] { token("var(--nope)"); }), "tokens: no `--nope` in shared.css :root; add it there");
  // `--pop` exists, so the lookup succeeds and the failure comes from reading a curve as a colour.
  EXPECT_EQ(errorOf([] { token("--pop"); }), "bad colour: cubic-bezier(.3, 1.7, .5, 1)");
}

// `.intro` repeats --first-at-s with 9, so a reader that took the wrong block would be caught.
const char* kArrival = R"(
/* the arrival's numbers */
.intro { --first-at-s: 9; }
.arrival {
  --first-at-s: 0.45;
  --step: 300ms;
  --spread: 12px;
  --cheer: "yeehaw";
  --hush: none;
  --empty: ;
  --flash: var(--gold);
  --rim: #102030;
  --bad: soon;
}
)";

TEST(TuningBlocks, OfferNumbersWordsColoursAndSounds) {
  auto block = TuningBlock::read("arrival.css", kArrival, ".arrival");
  EXPECT_DOUBLE_EQ(block.number("--first-at-s"), .45);
  EXPECT_DOUBLE_EQ(block.number("first-at-s"), .45);
  // Times come back in seconds, so 300ms is .3, while px values just lose their unit.
  EXPECT_DOUBLE_EQ(block.number("--step"), .3);
  EXPECT_DOUBLE_EQ(block.number("--spread"), 12);
  EXPECT_EQ(block.word("--cheer"), "yeehaw");
  EXPECT_EQ(formatValue(block.color("--flash")), "#ffcf3a");
  EXPECT_EQ(formatValue(block.color("--rim")), "#102030");
  // `--empty` counts among the nine: a variable without a value is still kept.
  EXPECT_EQ(block.variables().size(), 9u);
  std::vector<std::string> played;
  auto play = [&](const std::string& s) { played.push_back(s); };
  // A sound of `none` or an empty one never reaches the callback.
  block.playSound("--cheer", play);
  block.playSound("--hush", play);
  block.playSound("--empty", play);
  EXPECT_EQ(played, (std::vector<std::string>{"yeehaw"}));
}

TEST(TuningBlocks, FaultsNameTheSheetAndBlock) {
  auto block = TuningBlock::read("arrival.css", kArrival, ".arrival");
  EXPECT_EQ(errorOf([&] { block.number("--bad"); }), "arrival.css: --bad in .arrival is not a number");
  EXPECT_EQ(errorOf([&] { block.number("--cheer"); }), "arrival.css: --cheer in .arrival is not a number");
  EXPECT_EQ(errorOf([&] { block.word("--missing"); }), "arrival.css: no --missing in .arrival");
  EXPECT_EQ(errorOf([&] { TuningBlock::read("arrival.css", kArrival, ".departure"); }),
            "arrival.css: no block `.departure`; add .departure { ... }");
}

}  // namespace
}  // namespace jamboree::css::testing
