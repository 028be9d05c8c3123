/*
 * Runs the play command inside the test process on short scripts and checks its exit status and
 * printed text. The play helper swaps the standard streams for string buffers and returns an
 * Outcome; checks then search the output for single replies, or parse its last line, where the
 * command prints the final state as JSON. Bad arguments give status 2, and a stored run that
 * cannot be continued gives 1.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "commands.hpp"
#include "rules/run/run_json.hpp"

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// Runs `jamboree play` in-process on a script, capturing what it prints.
Outcome play(const jamboree::cli::Args& args, const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  auto* oldIn = std::cin.rdbuf(in.rdbuf());
  auto* oldOut = std::cout.rdbuf(out.rdbuf());
  auto* oldErr = std::cerr.rdbuf(err.rdbuf());
  int status = jamboree::cli::playCommand(args);
  // The old buffers must go back before the local string streams are destroyed, or the standard
  // streams would point at dead memory. Setting a buffer also clears the stream's state, so
  // reaching the end of one script does not stop the next from being read.
  std::cin.rdbuf(oldIn);
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  return {status, out.str(), err.str()};
}

// Both searches lean on npos + 1 wrapping to 0: text of nothing but newlines gives an empty
// string, and a single line comes back whole.
std::string lastLine(const std::string& text) {
  std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
  return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

TEST(PlayCommand, ReplaysTheSameRunFromTheSameSeedAndChoices) {
  // The script mixes valid moves with one refused and two malformed commands. None of them ends
  // the session: each gets its reply and the status stays 0.
  const std::string script = "spin\npreview 1 4 7\nscore 1 4 7\nline 1 4 7\nnudge 0\nbogus\nhold\n";
  Outcome a = play({"--seed", "42"}, script);
  Outcome b = play({"--seed", "42"}, script);
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_NE(a.out.find("> spin\n{\"coins\":94,\"cost\":6"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find("> nudge 0\nrefused\n"), std::string::npos);
  EXPECT_NE(a.out.find("error: unknown command \"bogus\""), std::string::npos);
  EXPECT_NE(a.out.find("error: hold needs a number"), std::string::npos);
  auto run = nlohmann::json::parse(lastLine(a.out));
  EXPECT_EQ(run["phase"], "spin");
  EXPECT_EQ(run["spins"], 1);
  EXPECT_EQ(run["fight"]["log"].size(), 1u);
  EXPECT_NE(play({"--seed", "43"}, script).out, a.out);
}

TEST(PlayCommand, ASavedRunPlaysOnAsIfNeverStored) {
  Outcome saved = play({"--seed", "9"}, "spin\nsave\nrespin\nline 0 3 6\n");
  Outcome kept = play({"--seed", "9"}, "spin\nrespin\nline 0 3 6\n");
  EXPECT_NE(saved.out.find("saved and loaded"), std::string::npos) << saved.out;
  // Only the last lines are compared, since the save command's own reply makes the full outputs
  // differ.
  EXPECT_EQ(lastLine(saved.out), lastLine(kept.out));
}

TEST(PlayCommand, FiresLinesUntilTheOutlawTurnsUp) {
  Outcome out = play({"--seed", "5"}, "intent\nspin\nline 1 4 7\nline 1 4 7\nfight 7\nintent\n");
  ASSERT_EQ(out.status, 0) << out.err;
  // The expected text depends on keys being printed in alphabetical order, as amount before kind.
  EXPECT_NE(out.out.find("> intent\n{\"moves\":[{\"amount\":0,\"kind\":\"doze\""), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("{\"coins\":94,\"hp\":100,\"path\":[1,4,7],\"type\":\"fired\"}"), std::string::npos) << out.out;
  EXPECT_NE(out.out.find("\"type\":\"outlaw\""), std::string::npos);
  EXPECT_NE(out.out.find("> line 1 4 7\nrefused"), std::string::npos);  // the second line needs a spin first
  EXPECT_NE(out.out.find("\"label\":\"GUARD 70\""), std::string::npos);
}

TEST(PlayCommand, RejectsABadSeed) {
  // A seed past 32 bits would wrap to another run's seed; a trailing word would be cut off.
  for (const char* seed : {"many", "", "12abc", "4294967297", "-2147483649", "1e3"}) {
    Outcome bad = play({"--seed", seed}, "");
    EXPECT_EQ(bad.status, 2) << seed;
    EXPECT_NE(bad.err.find("--seed needs a whole number from -2147483648 to 2147483647"), std::string::npos)
        << seed << ": " << bad.err;
  }
  // The lowest 32-bit value is itself a valid seed; one less, in the list above, is refused.
  EXPECT_EQ(play({"--seed", "-2147483648"}, "").status, 0);
}

// A stored run in a file for --run, removed when done.
struct RunFile {
  std::string path = testing::TempDir() + "jamboree-play-run.json";
  // The temporary stream closes at the end of the statement, so the text is fully written before
  // the command opens the file.
  explicit RunFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  ~RunFile() { std::remove(path.c_str()); }
};

TEST(PlayCommand, ARideFromAStoredRunPicksItUpWhereItStood) {
  Outcome rode = play({"--ride", "--seed", "7"}, "");
  ASSERT_EQ(rode.status, 0) << rode.err;
  auto slot = nlohmann::json::parse(lastLine(rode.out));
  ASSERT_EQ(slot["run"]["phase"], "spin");

  // Stored the moment the cowboy's herd is called: the stampede plays on by itself, and its card is taken.
  slot["run"]["gunslinger"] = "cowboy";
  // The printed state is edited into a bonus about to play, so the command has to resume mid-phase
  // and not from a fresh spin.
  slot["run"]["phase"] = "bonus";
  RunFile herd(slot.dump());
  Outcome played = play({"--ride", "--run", herd.path}, "close\n");
  ASSERT_EQ(played.status, 0) << played.err;
  auto after = nlohmann::json::parse(lastLine(played.out))["run"];
  EXPECT_EQ(after["phase"], "line");
  ASSERT_EQ(after["fight"]["draft"]["bonuses"].size(), 1u) << after["fight"].dump();
  EXPECT_EQ(after["fight"]["draft"]["bonuses"][0]["id"], "stampede");
  // Resuming the same stored run again must print the same text, so the stampede's outcome follows
  // from the stored state alone.
  EXPECT_EQ(play({"--ride", "--run", herd.path}, "close\n").out, played.out);

  // A run over, a file that is no run, no file, or --run without --ride: said plainly.
  slot["run"]["phase"] = "lost";
  RunFile over(slot.dump());
  RunFile junk("{\"run\": 3}");
  for (const RunFile* f : {&over, &junk}) {
    Outcome refused = play({"--ride", "--run", f->path}, "");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("the stored run is not a run in progress"), std::string::npos) << refused.err;
  }
  EXPECT_EQ(play({"--ride", "--run", herd.path + ".missing"}, "").status, 2);
  EXPECT_EQ(play({"--run", herd.path}, "").status, 2);
}

}  // namespace
