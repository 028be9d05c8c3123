/*
 * Runs the save command on files written to a temporary folder and checks its exit status and
 * printed report. The fixture builds one good save in memory, and the tests write it out whole,
 * cut short or replaced by other text. Status 0 goes with a readable save, 1 with a file that is
 * refused or absent, and 2 with a call that lacks --check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../rules/fixture_catalog.hpp"
#include "rules/records/score.hpp"
#include "rules/run/meta.hpp"
#include "rules/run/run_json.hpp"
#include "rules/store/save_file.hpp"
#include "run_command.hpp"

namespace fs = std::filesystem;
using namespace jamboree::rules;

namespace {

class SaveCheckCommand : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's folder. Each
  // test creates the folder afresh and removes it with its contents.
  fs::path dir = fs::temp_directory_path() / ("jamboree-save-" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  std::string write(const std::string& name, const std::string& text) {
    fs::path path = dir / name;
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the command opens the path. Binary mode keeps line ends as they are.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // A save of a player with one won run and a run in progress, in the shipped content's ids.
  static std::string save() {
    auto catalog = jamboree::rules::testing::fixtureCatalog();
    // Makes both runs from one recipe: won with 8 beaten for the archive, or still on the map with
    // 2 beaten for the run in progress.
    auto run = [&](bool won) {
      jamboree::rules::Run r = jamboree::rules::testing::fixtureRun(*catalog);
      r.trail = std::vector<std::vector<std::string>>(10, {"bank", "undertaker"});
      r.startedAt = 1000;
      r.endedAt = 2000;
      r.phase = won ? "won" : "map";
      r.beaten = won ? 8 : 2;
      r.coins = 150;
      r.spins = 30;
      return r;
    };
    Meta meta = newMeta();
    // Four lifetime runs against one archived below, so the report's lifetime and archive lines
    // cannot be mistaken for each other.
    meta.runs = 4;
    meta.wins = 1;
    meta.downed = {"sloth", "gluttony"};
    SaveFile s;
    // Milliseconds since 1970, falling at 05:46:40 UTC on the day the first test looks for.
    s.savedAt = 1'765'000'000'000;
    // Stored values are JSON text inside the save's own JSON, hence the dump. No settings are
    // stored, which is why the report says the defaults.
    s.storage["gallowmere.meta"] = metaToJson(meta).dump();
    s.storage["gallowmere.run"] = Json{{"active", true}, {"run", runToJson(run(false))}}.dump();
    s.runs.push_back({summaryToJson(summarize(run(true))), runToJson(run(true)).dump()});
    return saveFileText(s);
  }
};

TEST_F(SaveCheckCommand, SaysWhatASaveHolds) {
  auto out = runCommand(jamboree::cli::saveCommand, {"--check", write("good.json", save())});
  EXPECT_EQ(out.status, 0) << out.out << out.err;
  EXPECT_NE(out.out.find("a Cinderwick Jamboree save written 2025-12-06"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("lifetime: 4 runs, 1 won"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("settings: the defaults"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("run in progress: cowboy at heat 0, map, 2 outlaws down, 150 coins"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("archive: 1 runs (1 won, 0 busted, 0 gave up), best score 10500"), std::string::npos) << out.out;
}

TEST_F(SaveCheckCommand, SaysWhyAFileIsRefused) {
  std::string good = save();
  // Dropping the last 10 characters leaves the JSON unclosed. The second text is valid JSON with
  // the right game name, so only its format number can refuse it.
  struct Case {
    std::string text, why;
  } cases[] = {
      {good.substr(0, good.size() - 10), "refused: the file is not JSON"},
      {"{\"game\": \"cinderwick-jamboree\", \"format\": 7}", "refused: format 7 is not one this version reads"},
      {"not even close", "refused: the file is not JSON"},
  };
  for (const auto& c : cases) {
    auto out = runCommand(jamboree::cli::saveCommand, {"--check", write("bad.json", c.text)});
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.out.find(c.why), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("That file isn't a Cinderwick Jamboree save."), std::string::npos);
  }
  EXPECT_EQ(runCommand(jamboree::cli::saveCommand, {"--check", (dir / "missing.json").string()}).status, 1);
  EXPECT_EQ(runCommand(jamboree::cli::saveCommand, {"good.json"}).status, 2);
}

}  // namespace
