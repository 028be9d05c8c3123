/*
 * Checks when a Store tells its listeners about a change and what they receive. A patch is merged
 * into the current record and counts as a change when a field differs, while a whole record given
 * to replaceState counts by pointer identity. Listeners then run in the order they subscribed,
 * with the next and the previous record.
 */
#include "rules/store/store.hpp"

#include <gtest/gtest.h>

#include <string>

#include "rules/store/states.hpp"

namespace jamboree::rules {
namespace {

TEST(Store, PartialRecordsMergeAndNotifyInOrder) {
  Store<UiState> store(std::make_shared<const UiState>());
  std::vector<std::string> calls;
  auto first = store.subscribe([&](const auto& next, const auto& prev) {
    calls.push_back("a:" + prev->screen + ">" + next->screen);
  });
  store.subscribe([&](const auto& next, const auto&) { calls.push_back("b:" + next->panel); });
  store.setState(UiState::Patch{.screen = "run"});
  EXPECT_EQ(store.getState()->screen, "run");
  EXPECT_EQ(store.getState()->panel, "none");  // untouched fields stay
  EXPECT_EQ(calls, (std::vector<std::string>{"a:title>run", "b:none"}));

  // Nothing different: the same record, no call.
  auto before = store.getState();
  store.setState(UiState::Patch{.screen = "run"});
  store.setState([](const UiState&) { return UiState::Patch{}; });
  EXPECT_EQ(store.getState(), before);
  EXPECT_EQ(calls.size(), 2u);

  // Calling what subscribe returned removes that listener, so the next change adds one entry, not
  // two.
  first();
  store.setState([](const UiState& s) { return UiState::Patch{.panel = s.panel == "none" ? "bag" : "none"}; });
  EXPECT_EQ(calls.back(), "b:bag");
  EXPECT_EQ(calls.size(), 3u);
}

TEST(Store, ReplaceTakesTheRecordWholeAndSeesIdentity) {
  Store<UiState> store(std::make_shared<const UiState>());
  int calls = 0;
  store.subscribe([&](const auto&, const auto&) { ++calls; });
  auto same = store.getState();
  store.replaceState(same);
  EXPECT_EQ(calls, 0);
  auto copy = std::make_shared<const UiState>(*same);  // equal contents, new identity
  store.replaceState(copy);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(store.getState(), copy);
  int settled = 0;
  store.onSettled([&] { ++settled; });
  store.replaceState([](const auto& s) { return s; });
  EXPECT_EQ(settled, 1);  // the settle hook runs even when nothing changed
}

TEST(Store, AListenerRemovedDuringNotificationIsNotCalled) {
  Store<UiState> store(std::make_shared<const UiState>());
  // Declared before both listeners because the first captures it by reference and it is filled in
  // by the second subscribe. A change made before that would call an empty std::function, which
  // throws.
  std::function<void()> removeSecond;
  int second = 0;
  store.subscribe([&](const auto&, const auto&) { removeSecond(); });
  removeSecond = store.subscribe([&](const auto&, const auto&) { ++second; });
  store.setState(UiState::Patch{.coach = 1});
  EXPECT_EQ(second, 0);
}

}  // namespace
}  // namespace jamboree::rules
