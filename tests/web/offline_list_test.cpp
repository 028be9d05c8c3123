/*
 * These tests pin down how the offline file list is read and turned into a download order. A small
 * JSON list built by sample() feeds most of them: it is parsed, narrowed to the wanted files for
 * one art set, and then, with a set of missing paths, made into a queue of packs and single files.
 * Two table tests check the path rules on their own. Each test parses its own copy of the list, so
 * they share no state and may run in any order.
 */
#include "web/offline_list.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace jamboree::web;

// A lower number downloads sooner. The rules read the path's folder and name together:
// assets/boot-1234567890.js has "boot" in its name but is no atlas page, so it falls to 4 with
// everything unmatched.
TEST(OfflineList, DownloadPriorityPutsBootArtFirstAndTheRestLast) {
  struct Case {
    const char* path;
    int priority;
  } cases[] = {
      {"assets/atlas-boot-dc03db866b.webp", 0}, {"assets/atlas-boot-dc03db866b.astc", 0},
      {"assets/atlas-later-817f94d5b6.webp", 1}, {"audio/title.mp3", 2},
      {"audio/sfx/title.mp3", 4},  // music lies directly under audio/
      {"audio/sfx-baked/sheet-0.wav", 3}, {"audio/sfx/shot.wav", 4},
      {"game.wasm", 4}, {"index.html", 4}, {"assets/boot-1234567890.js", 4},
  };
  for (const auto& c : cases) EXPECT_EQ(downloadPriority(c.path), c.priority) << c.path;
}

// The name between "atlas-" and the extension must have at least one character, and a slash or a
// space in it disqualifies the path. Only .webp and .astc count, which is why the .png row is
// false.
TEST(OfflineList, AtlasPagesAreNamedLettersDigitsUnderscoresAndHyphens) {
  struct Case {
    const char* path;
    bool page;
  } cases[] = {
      {"assets/atlas-boot-dc03db866b.webp", true}, {"assets/atlas-later_X9.astc", true},
      {"assets/atlas-.webp", false}, {"assets/atlas-boot.png", false}, {"assets/atlas-bo ot.webp", false},
      {"assets/sub/atlas-boot.webp", false}, {"atlas-boot.webp", false}, {"assets/atlas-a/b.webp", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isAtlasPage(c.path), c.page) << c.path;
}

namespace {

// The pack's entries are [path, offset, size] and lie end to end: 0+5=5, 5+6=11, 11+7=18, 18+8=26,
// the pack's `bytes`. Keep these in step with the sizes under `files` when changing a number, as
// the pack and queue tests below count on them.
OfflineList sample() {
  return parseOfflineList(R"({"version":"10ca2040ddbab3c6","game":"1.0.2",
    "files":{"index.html":["0000000000000001",10],"offline.json":["10ca2040ddbab3c6",50],
             "assets/atlas-boot-a.webp":["0000000000000002",100],"assets/atlas-boot-a.astc":["0000000000000003",90],
             "assets/atlas-boot-b.webp":["0000000000000004",200],"assets/atlas-later-c.webp":["0000000000000005",300],
             "audio/map.mp3":["0000000000000006",400],"audio/sfx-baked/s0.wav":["0000000000000007",500],
             "audio/sfx/a.wav":["0000000000000008",5],"audio/sfx/b.wav":["0000000000000009",6],
             "audio/sfx/c.wav":["000000000000000a",7],"audio/sfx/d.wav":["000000000000000b",8],
             "game.wasm":["000000000000000c",600]},
    "shell":["index.html","offline.json"],
    "packs":[{"path":"packs/sfx.bin","bytes":26,"files":[["audio/sfx/a.wav",0,5],["audio/sfx/b.wav",5,6],
                                                            ["audio/sfx/c.wav",11,7],["audio/sfx/d.wav",18,8]]}]})");
}

}  // namespace

TEST(OfflineList, ReadsTheListAndRefusesOneThatDoesNotRead) {
  OfflineList list = sample();
  EXPECT_EQ(list.version, "10ca2040ddbab3c6");
  EXPECT_EQ(list.game, "1.0.2");
  EXPECT_EQ(list.files.at("game.wasm").size, 600);
  ASSERT_EQ(list.packs.size(), 1u);
  EXPECT_EQ(list.packs[0].files[2].path, "audio/sfx/c.wav");

  // Messages are compared whole, so rewording one in the parser means changing it here too.
  struct Case {
    const char* text;
    const char* message;
  } bad[] = {
      {"not json", "offline.json: not a JSON object"},
      {R"({"version":"10CA","game":"1","files":{}})", "offline.json: `version` is not a build id of 16 hexadecimal digits"},
      {R"({"version":"10ca2040ddbab3c6","files":{}})", "offline.json: `game` is missing"},
      {R"({"version":"10ca2040ddbab3c6","game":"1","files":{"a":["0000000000000001"]}})",
       "offline.json: `files` entry \"a\" is not [hash, size]"},
      {R"({"version":"10ca2040ddbab3c6","game":"1","files":{"a":["0000000000000001",-1]}})",
       "offline.json: the size of \"a\" is not a size in bytes"},
  };
  for (const auto& c : bad) {
    try {
      parseOfflineList(c.text);
      // Reached only if the parser accepted the bad text; without it such a row would pass
      // unnoticed.
      ADD_FAILURE() << "read " << c.text;
    } catch (const std::runtime_error& e) {
      // Wrapped in std::string so that the texts are compared, not two char pointers.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST(OfflineList, KeepsOnlyTheArtSetInUseAndNeverTheListItself) {
  OfflineList list = sample();
  // The .astc twin of page a and the page atlas-boot-b.webp are in the list but not in this set,
  // so they drop out, while files that are no atlas pages stay whatever the set holds.
  auto wanted = wantedFiles(list, {"assets/atlas-boot-a.webp", "assets/atlas-later-c.webp"});
  std::vector<std::string> expected{"assets/atlas-boot-a.webp", "assets/atlas-later-c.webp", "audio/map.mp3",
                                    "audio/sfx-baked/s0.wav", "audio/sfx/a.wav", "audio/sfx/b.wav", "audio/sfx/c.wav",
                                    "audio/sfx/d.wav", "game.wasm", "index.html"};
  EXPECT_EQ(wanted, expected);
}

// Both conditions must hold. With all four missing, 26 of 26 bytes are; with three missing, 21 of
// 26 is well over half, yet the count alone refuses the pack.
TEST(OfflineList, APackIsWorthFetchingWhenFourOfItsFilesAndMoreThanHalfItsBytesAreMissing) {
  OfflineList list = sample();
  const Pack& pack = list.packs[0];
  const std::set<std::string> all{"audio/sfx/a.wav", "audio/sfx/b.wav", "audio/sfx/c.wav", "audio/sfx/d.wav"};
  struct Case {
    std::set<std::string> wanted, missing;
    bool worth;
  } cases[] = {
      {all, all, true},
      {all, {"audio/sfx/b.wav", "audio/sfx/c.wav", "audio/sfx/d.wav"}, false},  // three missing
      {{"audio/sfx/a.wav", "audio/sfx/b.wav", "audio/sfx/c.wav"}, all, false},  // a file not wanted
      {all, {}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(packWorthFetching(pack, c.wanted, c.missing), c.worth);

  // Four missing files of a pack that is mostly something else: not more than half its bytes.
  Pack big = pack;
  // Half of 60 is 30, and the four files bring only 26.
  big.bytes = 60;
  EXPECT_FALSE(packWorthFetching(big, all, all));
}

TEST(OfflineList, TheQueueTakesPacksThenMissingFilesByPriority) {
  OfflineList list = sample();
  auto wanted = wantedFiles(list, {"assets/atlas-boot-a.webp", "assets/atlas-boot-b.webp", "assets/atlas-later-c.webp"});
  // Starts as a first visit with nothing cached, then index.html is taken out as already there, so
  // it must not show up in the queue.
  std::set<std::string> missing(wanted.begin(), wanted.end());
  missing.erase("index.html");
  auto queue = downloadQueue(list, wanted, missing);
  std::vector<std::string> order;
  for (const auto& item : queue) order.push_back(item.path);
  // The pack leads although its sound effects have priority 4 by themselves, and its four files
  // are not queued a second time. Files of equal priority, such as the two boot pages, keep path
  // order.
  std::vector<std::string> expected{"packs/sfx.bin", "assets/atlas-boot-a.webp", "assets/atlas-boot-b.webp",
                                    "assets/atlas-later-c.webp", "audio/map.mp3", "audio/sfx-baked/s0.wav", "game.wasm"};
  EXPECT_EQ(order, expected);
  // `pack` is an index into list.packs; -1 marks a single file.
  EXPECT_EQ(queue[0].pack, 0);
  EXPECT_EQ(queue[0].bytes, 26);
  EXPECT_EQ(queue[1].bytes, 100);

  // With only two of the pack's files missing they come one by one.
  missing = {"audio/sfx/a.wav", "audio/sfx/d.wav"};
  // Files a and d make 5+8=13 of 26 bytes, exactly half, so the pack fails on the count and on the
  // bytes.
  queue = downloadQueue(list, wanted, missing);
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue[0].pack, -1);
  EXPECT_EQ(queue[1].path, "audio/sfx/d.wav");
}
