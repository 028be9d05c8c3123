// The headless backend that every native test of the client stands on: time
// that moves only when told, files and storage in memory that can fail.
#include <gtest/gtest.h>

#include "platform/headless/headless.hpp"

namespace jamboree::platform::headless {

// Drives the in-memory platform by hand: the tests queue timers, frames, fetches or decodes, check
// that nothing has happened yet, then advance the scheduler and look at what the callbacks
// recorded. Files answer through that same scheduler, while the store answers at once. Failures
// are switched on by the test itself, and page and context events are logged as strings so that
// their order can be compared.
TEST(ManualScheduler, TimersRunInTimeOrderWithTheirMicrotasksBetween) {
  ManualScheduler s;
  std::vector<std::string> order;
  s.setTimeout(20, [&] { order.push_back("b"); });
  auto cancelled = s.setTimeout(5, [&] { order.push_back("never"); });
  s.setTimeout(10, [&] {
    order.push_back("a");
    s.microtask([&] { order.push_back("a-micro"); });
    // Due at 10, the current time, so it still runs within advance(15), but after the microtask
    // queued before it.
    s.setTimeout(0, [&] { order.push_back("a-next"); });
  });
  s.clearTimeout(cancelled);
  s.advance(15);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a-micro", "a-next"}));
  // The clock ends at the time asked for, not at the last timer that ran.
  EXPECT_DOUBLE_EQ(s.now(), 15);
  s.advance(5);
  EXPECT_EQ(order.back(), "b");
}

TEST(ManualScheduler, FramesRunOnlyWhenAskedAndIdleCallbacksByTheirDeadline) {
  ManualScheduler s;
  int frames = 0, idles = 0;
  s.requestFrame([&](double) { frames++; });
  // Adds 100 so that a cancelled callback that ran anyway would stand out in the count.
  auto gone = s.requestFrame([&](double) { frames += 100; });
  s.cancelFrame(gone);
  s.advance(100);
  EXPECT_EQ(frames, 0);
  s.frame();
  EXPECT_EQ(frames, 1);
  s.frame();
  EXPECT_EQ(frames, 1);  // frames are one-shot
  // The 3000 ms count from this request, not from zero: the clock has already moved by 100, yet
  // advancing 2999 more must not fire it.
  s.requestIdle(3000, [&] { idles++; });
  s.advance(2999);
  EXPECT_EQ(idles, 0);
  s.advance(1);
  EXPECT_EQ(idles, 1);
}

TEST(MemoryFiles, AnswersArriveLaterAndAnAbortedFetchAnswersAborted) {
  ManualScheduler s;
  MemoryFiles files(s);
  files.put("/a.txt", {'h', 'i'});
  FetchResult a, missing, aborted;
  files.fetch("/a.txt", false, [&](FetchResult r) { a = r; });
  files.fetch("/nope", false, [&](FetchResult r) { missing = r; });
  auto id = files.fetch("/a.txt", false, [&](FetchResult r) { aborted = r; });
  // Aborting does not drop the callback; it still runs once, with the error "aborted".
  files.abort(id);
  EXPECT_EQ(a.status, 0);  // nothing yet
  s.advance(0);
  EXPECT_TRUE(a.ok());
  EXPECT_EQ(a.bytes.size(), 2u);
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(aborted.error, "aborted");
}

TEST(MemoryFiles, FailuresCountDownAndImagesDecodeBySize) {
  ManualScheduler s;
  MemoryFiles files(s);
  files.putImage("/p.webp", 64, 32);
  // One failure is armed, so the first of the two queued fetches gets 503 and the second the
  // stored file.
  files.fail("/p.webp", 503, 1);
  std::vector<int> statuses;
  for (int i = 0; i < 2; i++) files.fetch("/p.webp", false, [&](FetchResult r) { statuses.push_back(r.status); });
  s.advance(0);
  EXPECT_EQ(statuses, (std::vector<int>{503, 200}));
  DecodedImage img, bad;
  // The fake image format is plain text, here "IMG 64 32": a tag, then width and height.
  files.decodeImage({'I', 'M', 'G', ' ', '6', '4', ' ', '3', '2'}, [&](DecodedImage d) { img = d; });
  files.decodeImage({'x'}, [&](DecodedImage d) { bad = d; });
  s.advance(0);
  EXPECT_EQ(img.width, 64);
  // Only the good decode counts as live, and it stays so until its handle is released.
  EXPECT_EQ(files.liveImages.size(), 1u);
  files.releaseImage(img.image);
  EXPECT_TRUE(files.liveImages.empty());
  EXPECT_FALSE(bad.error.empty());
}

TEST(MemoryStore, KeepsValuesAndFailsEveryCallWhenToldTo) {
  MemoryStore store;
  EXPECT_TRUE(store.set("gallowmere.settings", "{}"));
  EXPECT_EQ(store.get("gallowmere.settings"), "{}");
  EXPECT_EQ(store.get("missing"), std::nullopt);
  store.failing = true;
  EXPECT_FALSE(store.set("gallowmere.run", "{}"));
  EXPECT_EQ(store.lastError(), "QuotaExceededError: the quota has been exceeded");
  EXPECT_EQ(store.get("gallowmere.settings"), std::nullopt);
  // A failing remove must leave the value in place, which the key list below confirms once failing
  // is off.
  EXPECT_FALSE(store.remove("gallowmere.settings"));
  store.failing = false;
  EXPECT_EQ(store.keys(), (std::vector<std::string>{"gallowmere.settings"}));
}

TEST(HeadlessPlatform, PageEventsReachEveryListenerAndContextLossForgetsTextures) {
  HeadlessPlatform p;
  std::vector<std::string> seen;
  PageListener l;
  l.resize = [&](const PageSize& s) { seen.push_back("resize " + std::to_string(int(s.width))); };
  l.visibility = [&](bool v) { seen.push_back(v ? "shown" : "hidden"); };
  l.contextLost = [&] { seen.push_back("lost"); };
  l.contextRestored = [&] { seen.push_back("restored"); };
  p.listen(l);
  p.resizeTo(1024, 768);
  p.setVisible(false);
  auto t = p.gpu().createTexture(4, 4);
  p.loseContext();
  // Losing a context that is already lost must not notify again; the log below holds a single
  // "lost".
  p.loseContext();  // once
  EXPECT_TRUE(p.gpu().lost());
  p.restoreContext();
  // Restoring does not bring textures back: the old handle finds nothing, so they have to be
  // created again.
  EXPECT_EQ(p.gpu_.texture(t), nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{"resize 1024", "hidden", "lost", "restored"}));
}

}  // namespace jamboree::platform::headless
