// Where the outlaw's curses mark the cells, phase by phase: lips or veils for
// kisses, card backs for blind reels, no-entry signs for the snubbed kind, and
// nothing over reels still spinning or while the history reads a turn.
#include "view/fight/curse_marks.hpp"

#include <gtest/gtest.h>

namespace jamboree::view {
namespace {

// A 3-by-3 machine: cells 0-2 are reel 0, 3-5 reel 1, 6-8 reel 2.
CurseInput machine(const std::string& phase) {
  CurseInput in;
  in.phase = phase;
  in.reels = in.rows = 3;
  // The reels count as still even in the spin phase, so a case that sets no moving flag tests the
  // phase alone.
  in.moving.assign(3, false);
  // The pears stand at 1, 5, 6 and 7, across all three reels, so leaving out reel 2 must keep 1
  // and 5.
  in.kinds = {"gun", "pear", "gun", "", "gun", "pear", "pear", "pear", "gun"};
  return in;
}

TEST(CurseMarks, EachCurseMarksItsCellsInItsPhases) {
  struct Case {
    std::string name;
    std::function<void(CurseInput&)> set;
    // In order: lips, veiled, blind, snubbed. A bare {} expects no marks of any sort.
    CurseMarks want;
  };
  // A cell's reel is its number divided by 3, rounded down: a kiss on 4 lies on reel 1, cells 3 to
  // 5, so 3 and 5 are veiled. One rolling reel holds back the veils on the others too, while a
  // snub loses only the cells on the rolling reel itself. The machine's cells end at 8, so 9 is
  // dropped and 0 kept.
  const std::vector<Case> cases{
      {"a kiss shows lips while the reels spin", [](CurseInput& in) { in.hearts = {4}; }, {{4}, {}, {}, {}}},
      {"and while a line fires", [](CurseInput& in) { in.phase = "line", in.firing = true, in.hearts = {4}; }, {{4}, {}, {}, {}}},
      {"once the line is picked, the rest of its reel is veiled",
       [](CurseInput& in) { in.phase = "line", in.hearts = {4}; }, {{}, {3, 5}, {}, {}}},
      {"two kisses on one reel veil only the third cell",
       [](CurseInput& in) { in.phase = "line", in.hearts = {3, 4}; }, {{}, {5}, {}, {}}},
      {"no veil while any reel still rolls",
       [](CurseInput& in) { in.phase = "line", in.hearts = {4}, in.moving[2] = true; }, {}},
      {"a blind reel shows card backs while the line is picked",
       [](CurseInput& in) { in.phase = "line", in.blind = {2}; }, {{}, {}, {6, 7, 8}, {}}},
      {"but not while its reel spins, nor in the spin phase",
       [](CurseInput& in) { in.blind = {2}; }, {}},
      {"a snub signs every symbol of its kind",
       [](CurseInput& in) { in.snubbing = "pear"; }, {{}, {}, {}, {1, 5, 6, 7}}},
      {"except on a reel still spinning",
       [](CurseInput& in) { in.snubbing = "pear", in.moving[2] = true; }, {{}, {}, {}, {1, 5}}},
      {"the history shows the turn read, not the curses now",
       [](CurseInput& in) { in.phase = "line", in.history = true, in.hearts = {4}, in.snubbing = "pear"; }, {}},
      {"outside a fight's turn nothing shows",
       [](CurseInput& in) { in.phase = "bonus", in.hearts = {4}, in.snubbing = "pear"; }, {}},
      {"a kissed cell beyond the machine is left out", [](CurseInput& in) { in.hearts = {9, 0}; }, {{0}, {}, {}, {}}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh machine in the spin phase and changes only what it names, so
    // nothing carries over between cases.
    CurseInput in = machine("spin");
    c.set(in);
    const CurseMarks got = curseMarks(in);
    EXPECT_EQ(got.lips, c.want.lips) << c.name;
    EXPECT_EQ(got.veiled, c.want.veiled) << c.name;
    EXPECT_EQ(got.blind, c.want.blind) << c.name;
    EXPECT_EQ(got.snubbed, c.want.snubbed) << c.name;
  }
}

}  // namespace
}  // namespace jamboree::view
