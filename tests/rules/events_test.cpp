#include <gtest/gtest.h>

#include <memory>

#include "rules/run/records.hpp"

namespace jamboree::rules {
namespace {

// An event kept as its figures that counts the times its JSON is written.
struct CountedBody final : EventBody {
  explicit CountedBody(int slot, int* writes) : slot(slot), writes(writes) {}
  Json json() const override {
    ++*writes;
    return Json{{"type", "act"}, {"slot", slot}};
  }
  int slot;
  int* writes;
};

RunEvent kept(int slot, int* writes) { return RunEvent("act", std::make_shared<CountedBody>(slot, writes)); }

// A kept event's JSON is written only when the list is read, once for all
// the copies sharing it; its type is known without writing it.
TEST(EventList, KeptEventsAreWrittenOnceWhenRead) {
  int writes = 0;
  EventList events;
  events.push_back(Json{{"type", "fired"}, {"path", {0, 3, 6}}});
  events.push_back(kept(3, &writes));
  EventList copy = events;
  ASSERT_EQ(events.records().size(), 2u);
  EXPECT_EQ(events.records()[0].type(), "fired");
  EXPECT_EQ(events.records()[1].type(), "act");
  EXPECT_EQ(writes, 0);

  EXPECT_EQ(events[1], (Json{{"type", "act"}, {"slot", 3}}));
  EXPECT_EQ(copy.back(), (Json{{"type", "act"}, {"slot", 3}}));
  const std::vector<Json>& all = copy;
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]["path"], (Json{0, 3, 6}));
  EXPECT_EQ(writes, 1);
}

// An event written later writes the copies it took when emitted, only when read.
TEST(EventList, AnEventWrittenLaterWritesWhatItTook) {
  int writes = 0, damage = 7;
  EventList events;
  events.push_back(RunEvent::later("hit", [damage, &writes] {
    ++writes;
    return Json{{"type", "hit"}, {"damage", damage}};
  }));
  damage = 0;
  EXPECT_EQ(events.records().front().type(), "hit");
  EXPECT_EQ(writes, 0);
  EXPECT_EQ(events.front(), (Json{{"type", "hit"}, {"damage", 7}}));
  EXPECT_EQ(events.front(), (Json{{"type", "hit"}, {"damage", 7}}));
  EXPECT_EQ(writes, 1);
}

// What a copy adds after a read is read too, and never seen by the others.
TEST(EventList, AnEventAddedAfterAReadIsRead) {
  int writes = 0;
  EventList first{Json{{"type", "spun"}}};
  EXPECT_EQ(first.front()["type"], "spun");
  EventList second = first;
  second.push_back(kept(4, &writes));
  first.push_back(Json{{"type", "busted"}});
  EXPECT_EQ(second.back(), (Json{{"type", "act"}, {"slot", 4}}));
  EXPECT_EQ(first.back(), (Json{{"type", "busted"}}));
  EXPECT_EQ(first.size(), 2u);
  first.push_back(Json{{"type", "won"}});
  EXPECT_EQ(first.back()["type"], "won");
  second.clear();
  EXPECT_TRUE(second.empty());
  EXPECT_TRUE(second.records().empty());
}

// Lists are equal when their events' JSON is, whether kept or written.
TEST(EventList, EqualEventsMakeEqualListsKeptOrWritten) {
  int writes = 0;
  EventList keptList, written{Json{{"type", "act"}, {"slot", 5}}};
  keptList.push_back(kept(5, &writes));
  EXPECT_EQ(keptList, written);
  EventList other;
  other.push_back(kept(6, &writes));
  EXPECT_NE(keptList, other);
  EXPECT_NE(keptList, EventList{});
  EXPECT_EQ(EventList{}, EventList(std::vector<Json>{}));
  // A shared list is equal to itself without writing anything.
  writes = 0;
  EventList shared = other;
  EXPECT_EQ(shared, other);
  EXPECT_EQ(writes, 0);
  // An event written already without a type has none.
  EXPECT_EQ(RunEvent(Json{{"slot", 1}}).type(), "");
}

}  // namespace
}  // namespace jamboree::rules
