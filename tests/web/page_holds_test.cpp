#include "web/page_holds.hpp"

#include <gtest/gtest.h>

using namespace jamboree::web;
using Step = BackHold::Step;

TEST(PageHolds, TheBackButtonIsHeldWhileABackIsPendingAfterTheFirstPress) {
  BackHold hold;
  EXPECT_EQ(hold.sync(true, false), Step::none);  // no press yet
  hold.pressed();
  struct Case {
    bool pending, desktopLike;
    Step step;
  } course[] = {
      {true, false, Step::push},     // a panel opens: one extra entry
      {true, false, Step::none},     // and only one
      {false, false, Step::remove},  // closed by other means: taken away silently
      {false, false, Step::none},
      {true, true, Step::none},      // a desktop-like window keeps its own back
  };
  for (const auto& c : course) EXPECT_EQ(hold.sync(c.pending, c.desktopLike), c.step);
}

TEST(PageHolds, PressingBackRunsTheBackActionOnlyForTheHeldEntry) {
  BackHold hold;
  hold.pressed();
  EXPECT_FALSE(hold.popped());  // a back of the player's own history
  ASSERT_EQ(hold.sync(true, false), Step::push);
  EXPECT_TRUE(hold.popped());
  EXPECT_FALSE(hold.held());
  EXPECT_EQ(hold.sync(false, false), Step::none);  // the panel closed: nothing to take away
  EXPECT_EQ(hold.sync(true, false), Step::push);   // still open after the back: held again
}

TEST(PageHolds, TheGateEndsOnceAndOnlyAfterItWasSeenUp) {
  GateEnd never;
  EXPECT_FALSE(never.ended(false));  // the desktop or a running sound: no gate at all
  EXPECT_FALSE(never.ended(false));

  GateEnd gate;
  EXPECT_FALSE(gate.ended(true));
  EXPECT_FALSE(gate.ended(true));
  EXPECT_TRUE(gate.ended(false));
  EXPECT_FALSE(gate.ended(false));
  EXPECT_FALSE(gate.ended(true));
  EXPECT_FALSE(gate.ended(false));
}
