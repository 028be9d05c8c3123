/*
 * Checks how the spin and step nodes of the practice script are read, without loading the rest of
 * the content. Two predicates stand in for the symbol and charm tables, so these tests depend only
 * on the ids listed here. A helper registers a small text, loads it and returns the error text,
 * handing the records back when the load succeeds. Good scripts are then compared field by field,
 * and faulty ones by their exact message.
 */
#include <gtest/gtest.h>

#include "content/errors.hpp"
#include "content/loader.hpp"
#include "content/practice.hpp"
#include "content/registry.hpp"

using namespace jamboree::content;

namespace {

std::vector<KindSchema> kinds() {
  // Ids outside this short list count as unknown, which is why "cactus" can serve as the bad
  // symbol below.
  auto isSymbol = [](std::string_view id) {
    return id == "six-shooter" || id == "dust" || id == "gold-nugget" || id == "prickly-pear";
  };
  auto isCharm = [](std::string_view id) { return id == "lucky-horseshoe"; };
  return {practiceSpinKind(isSymbol), practiceStepKind(isCharm)};
}

// Returns an empty string on success, and only then fills out. A caller that reads the records has
// to assert the empty string first, since after a failed load they are still as they were passed
// in.
std::string problemsOf(std::string_view text, LoadedRecords* out = nullptr) {
  clearRegistry();
  kdl::Document d = kdl::parse(text);
  // The message is only evaluated when the check fails, so errors[0] is not touched while the list
  // is empty.
  EXPECT_TRUE(d.errors.empty()) << d.errors[0].message;
  registerDocument("kdl:content\\practice.kdl", {d.output, d.errors});
  try {
    LoadedRecords r = loadRecords("kdl:content\\practice.kdl", kinds());
    if (out) *out = r;
  } catch (const ContentError& e) {
    return e.what();
  }
  return "";
}

// The quoted id "4" becomes the number n. A dash gives an empty cell, and a star after a symbol is
// taken off the id and sets the cell's flag, so "six-shooter*" is stored as six-shooter with true.
TEST(PracticeSpin, RowsAndLineBecomeTheScriptedSpin) {
  LoadedRecords r;
  ASSERT_EQ(problemsOf(R"(
spin "4" line="2 2 1" {
    row "prickly-pear - gold-nugget"
    row "gold-nugget six-shooter* six-shooter"
    row "- dust -"
}
)", &r), "");
  const PracticeSpin& spin = r.table<PracticeSpin>("spin").at(0);
  EXPECT_EQ(spin.n, 4);
  EXPECT_EQ(spin.line, (std::vector<int>{2, 2, 1}));
  ASSERT_EQ(spin.rows.size(), 3u);
  EXPECT_EQ(spin.rows[0][1], PracticeCell{});
  EXPECT_EQ(spin.rows[1][1], (PracticeCell{"six-shooter", true}));
  EXPECT_EQ(spin.rows[2][1], (PracticeCell{"dust", false}));
}

// The comparison covers the whole error text, so a document here must have exactly one problem.
// The id "01" fails for its leading zero. The line "1 3 2" fails because it moves two rows between
// neighbouring reels, and "1 4" asks for a fourth row where there are two.
TEST(PracticeSpin, EachScriptFaultHasItsMessage) {
  struct Case {
    const char* doc;
    const char* problem;
  } cases[] = {
      {"spin \"01\" line=\"1\" { row dust }", "spin \"01\": id: a spin is numbered 1, 2, 3..."},
      {"spin \"1\" line=\"1 1\" { row \"dust dust\"; row \"dust\" }",
       "spin \"1\": every row needs a symbol (or -) for every reel"},
      {"spin \"1\" line=\"1\" { row cactus }", "spin \"1\": no symbol \"cactus\""},
      {"spin \"1\" line=\"1 3 2\" { row \"dust dust dust\"; row \"dust dust dust\"; row \"dust dust dust\" }",
       "spin \"1\": line= is a row (from 1) per reel, each a row up, down or level with the last"},
      {"spin \"1\" line=\"1 4\" { row \"dust dust\"; row \"dust dust\" }",
       "spin \"1\": line= is a row (from 1) per reel, each a row up, down or level with the last"},
      {"spin \"1\" line=\"1\" { row dust x=1 }",
       "spin \"1\": children.0: a spin's children are rows, each row \"...\" with one string and no properties"},
      {"spin \"1\" { row dust }", "spin \"1\": line: missing (a string is required)"},
  };
  for (const Case& c : cases) EXPECT_EQ(problemsOf(c.doc), c.problem) << c.doc;
}

TEST(PracticeStep, MomentsAndGifts) {
  LoadedRecords r;
  ASSERT_EQ(problemsOf(R"(
step hello text="Howdy" mark=center wait=tap at="spin 1" gift=lucky-horseshoe
step swipe text="Swipe" mark=reels wait=line at="line 12"
step done text="Down!" mark=poster wait=tap at=down
)", &r), "");
  Table<PracticeStep> steps = r.table<PracticeStep>("step");
  EXPECT_EQ(steps.find("hello")->at, "spin");
  EXPECT_EQ(steps.find("hello")->n, 1);
  EXPECT_EQ(steps.find("hello")->gift, "lucky-horseshoe");
  EXPECT_EQ(steps.find("swipe")->at, "line");
  EXPECT_EQ(steps.find("swipe")->n, 12);
  EXPECT_EQ(steps.find("done")->n, 0);
}

// Numbers of moments start at 1, so "spin 0" is refused like an unknown word. A gift has two
// conditions that share one message: the charm must exist, which "nope" doesn't, and the step must
// wait for a tap, which the lucky-horseshoe case doesn't.
TEST(PracticeStep, EachFaultHasItsMessage) {
  struct Case {
    const char* doc;
    const char* problem;
  } cases[] = {
      {"step a text=t mark=reels wait=tap at=\"spin 0\"", "step \"a\": at: at= is \"spin <n>\", \"line <n>\" or \"down\""},
      {"step a text=t mark=reels wait=tap at=later", "step \"a\": at: at= is \"spin <n>\", \"line <n>\" or \"down\""},
      {"step a text=t mark=reels wait=spin at=\"line 1\"",
       "step \"a\": wait: wait=\"spin\" and wait=\"cut\" go with at=\"spin <n>\"; wait=\"line\" and wait=\"fire\" with "
       "at=\"line <n>\""},
      {"step a text=t mark=reels wait=fire at=down",
       "step \"a\": wait: wait=\"spin\" and wait=\"cut\" go with at=\"spin <n>\"; wait=\"line\" and wait=\"fire\" with "
       "at=\"line <n>\""},
      {"step a text=t mark=reels wait=tap at=down gift=nope", "step \"a\": gift: gift= is a charm id, on a wait=\"tap\" step"},
      {"step a text=t mark=reels wait=spin at=\"spin 2\" gift=lucky-horseshoe",
       "step \"a\": gift: gift= is a charm id, on a wait=\"tap\" step"},
      {"step a text=t mark=moon wait=tap at=down",
       "step \"a\": mark: expected one of \"center\", \"coins\", \"poster\", \"intent\", \"spin\", \"reels\", \"bag\", "
       "\"ledger\", \"charge\", found \"moon\""},
      {"step a text=t mark=bag wait=tap at=down { x }", "step \"a\": children: takes no children"},
  };
  for (const Case& c : cases) EXPECT_EQ(problemsOf(c.doc), c.problem) << c.doc;
}

}  // namespace
