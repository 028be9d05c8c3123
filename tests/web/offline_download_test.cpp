// The offline download's course over a stand-in browser whose answers the
// test gives by hand: two files at a time in priority order, "paused" on a
// failure until the browser is online, and done bytes counted from the cache.
#include "web/offline_download.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace jamboree::web;

namespace {

const char* kList = R"({"version":"10ca2040ddbab3c6","game":"1.0.2",
  "files":{"index.html":["0000000000000001",10],"offline.json":["10ca2040ddbab3c6",50],
           "assets/atlas-boot-a.webp":["0000000000000002",100],"assets/atlas-boot-z.webp":["0000000000000003",999],
           "audio/map.mp3":["0000000000000006",400],"game.wasm":["000000000000000c",600]},
  "shell":["index.html","offline.json"],"packs":[]})";

struct FakeBrowser : OfflineIo {
  std::set<std::string> cached;
  std::vector<std::pair<std::string, std::function<void(bool)>>> fetching;
  std::vector<std::function<void()>> online;
  std::vector<std::string> asked;
  std::string complete;
  int persisted = 0;
  double clock = 0;

  void whenControlled(std::function<void()> done) override { done(); }
  void readList(std::function<void(std::optional<std::string>)> done) override { done(std::string(kList)); }
  void present(const std::string&, const std::vector<std::string>& paths, std::function<void(std::vector<bool>)> done) override {
    std::vector<bool> have;
    for (const auto& p : paths) have.push_back(cached.contains(p));
    done(have);
  }
  void fetchFile(const std::string& path, std::function<void(bool)> done) override {
    asked.push_back(path);
    fetching.emplace_back(path, std::move(done));
  }
  void fetchPack(const std::string&, const Pack&, const OfflineList&, std::function<void(double)>,
                 std::function<void(bool)> done) override {
    done(false);
  }
  void whenOnline(std::function<void()> fn) override { online.push_back(std::move(fn)); }
  void persist() override { persisted++; }
  void markComplete(const std::string& version) override { complete = version; }
  double now() override { return clock; }

  // Answers the oldest fetch under way.
  void answer(bool ok) {
    auto [path, done] = std::move(fetching.front());
    fetching.erase(fetching.begin());
    if (ok) cached.insert(path);
    clock += 1000;
    done(ok);
  }
  void comeOnline() {
    auto waiting = std::move(online);
    online.clear();
    for (auto& fn : waiting) fn();
  }
};

const std::set<std::string> kArt{"assets/atlas-boot-a.webp"};

}  // namespace

TEST(OfflineDownload, AFirstVisitFetchesTwoAtATimeMostNeededFirstAndEndsReady) {
  FakeBrowser b;
  b.cached = {"index.html"};
  std::vector<OfflineStatus> seen;
  OfflineDownload d(b, kArt, [&](const OfflineStatus& s) { seen.push_back(s); });
  d.run(true);
  EXPECT_EQ(d.status(), (OfflineStatus{"downloading", 10, 1110}));
  ASSERT_EQ(b.fetching.size(), 2u);  // two workers
  EXPECT_EQ(b.asked, (std::vector<std::string>{"assets/atlas-boot-a.webp", "audio/map.mp3"}));
  b.answer(true);
  EXPECT_EQ(b.asked.back(), "game.wasm");
  EXPECT_EQ(d.status().done, 110);
  b.answer(true);
  b.answer(true);
  EXPECT_EQ(d.status(), (OfflineStatus{"ready", 1110, 1110}));
  EXPECT_EQ(seen.back(), d.status());
  EXPECT_EQ(b.complete, "10ca2040ddbab3c6");
  EXPECT_EQ(b.persisted, 1);
  EXPECT_FALSE(d.running());
  // The art page of another set was never asked for.
  EXPECT_EQ(std::count(b.asked.begin(), b.asked.end(), "assets/atlas-boot-z.webp"), 0);
}

TEST(OfflineDownload, AFailurePausesEverythingAndTheDownloadResumesOnceOnline) {
  FakeBrowser b;
  OfflineDownload d(b, kArt, nullptr);
  d.run(true);
  b.answer(false);  // the connection goes
  EXPECT_EQ(d.status().state, "downloading");  // the other fetch is still out
  EXPECT_TRUE(b.online.empty());
  b.answer(true);
  EXPECT_EQ(d.status().state, "paused");
  EXPECT_TRUE(b.fetching.empty());  // nothing more was asked for
  ASSERT_EQ(b.online.size(), 1u);
  b.comeOnline();
  EXPECT_EQ(d.status().state, "downloading");
  EXPECT_EQ(d.status().done, 400);  // what came before counts
  // The failed file is asked for again, first.
  EXPECT_EQ(b.fetching.front().first, "assets/atlas-boot-a.webp");
  while (!b.fetching.empty()) b.answer(true);
  EXPECT_EQ(d.status(), (OfflineStatus{"ready", 1110, 1110}));
}

TEST(OfflineDownload, ACompleteCopyIsReadyAtOnceAndAPassiveStartOnlyWaits) {
  FakeBrowser full;
  full.cached = {"index.html", "assets/atlas-boot-a.webp", "audio/map.mp3", "game.wasm"};
  OfflineDownload ready(full, kArt, nullptr);
  ready.run(false);
  EXPECT_EQ(ready.status(), (OfflineStatus{"ready", 1110, 1110}));
  EXPECT_EQ(full.complete, "10ca2040ddbab3c6");
  EXPECT_TRUE(full.asked.empty());

  FakeBrowser part;
  part.cached = {"game.wasm"};
  OfflineDownload waiting(part, kArt, nullptr);
  waiting.run(false);  // the connection asks to save data
  EXPECT_EQ(waiting.status(), (OfflineStatus{"waiting", 600, 1110}));
  EXPECT_TRUE(part.asked.empty());
  waiting.run(true);  // the player asks for it
  EXPECT_EQ(waiting.status().state, "downloading");
  EXPECT_EQ(part.fetching.size(), 2u);
  waiting.run(true);  // one download at a time
  EXPECT_EQ(part.fetching.size(), 2u);
}

TEST(OfflineDownload, ProgressIsPublishedAtMostEveryHalfSecondButEveryChangeOfStateAtOnce) {
  FakeBrowser b;
  std::vector<OfflineStatus> seen;
  OfflineDownload d(b, kArt, [&](const OfflineStatus& s) { seen.push_back(s); });
  d.run(true);
  ASSERT_EQ(seen.size(), 1u);
  b.clock = 0;
  auto [path, done] = std::move(b.fetching.front());
  b.fetching.erase(b.fetching.begin());
  b.clock = 200;
  done(true);  // 200 ms after the last: held back
  EXPECT_EQ(seen.size(), 1u);
  b.answer(true);  // 1200 ms: passed
  EXPECT_EQ(seen.size(), 2u);
  b.answer(true);
  b.answer(true);
  EXPECT_EQ(seen.back().state, "ready");
}
