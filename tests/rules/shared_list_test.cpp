#include <gtest/gtest.h>

#include <string>

#include "rules/run/records.hpp"

namespace jamboree::rules {
namespace {

// Copies of a record share the fight's history until one of them adds to it;
// what one copy adds is never seen by the others.
TEST(SharedList, CopiesShareUntilOneChanges) {
  SharedList<std::string> a{"spin", "fire"};
  SharedList<std::string> b = a;
  EXPECT_EQ(&a.items(), &b.items());
  b.push_back("bust");
  EXPECT_EQ(a.items(), (std::vector<std::string>{"spin", "fire"}));
  EXPECT_EQ(b.items(), (std::vector<std::string>{"spin", "fire", "bust"}));
  EXPECT_NE(a, b);

  SharedList<std::string> c = b;
  c.clear();
  EXPECT_TRUE(c.empty());
  EXPECT_EQ(b.size(), 3u);
  EXPECT_EQ(b.back(), "bust");

  // Equal items make equal lists, shared or not.
  SharedList<std::string> d{"spin", "fire"};
  EXPECT_EQ(a, d);
  EXPECT_EQ(SharedList<std::string>{}, SharedList<std::string>(std::vector<std::string>{}));
}

TEST(SharedList, ARunCopiedAtEveryStepKeepsEachStepsHistory) {
  // (A test body's own Run() hides the record's name; spell it out.)
  auto turn = [](int n) {
    TurnLog log;
    log.turn = n;
    return log;
  };
  rules::Run first;
  first.fight.log.push_back(turn(1));
  rules::Run second = first;
  second.fight.log.push_back(turn(2));
  FightEntry archived;
  archived.outlaw = 0;
  archived.turns = second.fight.log;
  second.fight.log.clear();
  EXPECT_EQ(first.fight.log.size(), 1u);
  EXPECT_EQ(archived.turns.size(), 2u);
  EXPECT_EQ(archived.turns[1].turn, 2);
  EXPECT_TRUE(second.fight.log.empty());
  EXPECT_NE(first, second);
}

}  // namespace
}  // namespace jamboree::rules
