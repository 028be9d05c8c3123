/*
 * Runs the content check inside the test process and compares its exit status and printed text
 * with what is expected. Sound content gives 0, unusable content or a bad folder gives 1, and a
 * surplus argument gives 2. The tests that need broken content work on a scratch copy: the fixture
 * fills it, the test damages one document, and the check is then pointed at the copy through
 * --content, so the source tree stays as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "run_command.hpp"
#include "content/catalog.hpp"

namespace fs = std::filesystem;
using jamboree::cli::checkCommand;

namespace {

using Outcome = CommandOutcome;

Outcome check(const jamboree::cli::Args& args) { return runCommand(checkCommand, args); }

// A scratch copy of the shipped content documents.
class ContentCopy : public ::testing::Test {
 protected:
  // The process id keeps test processes running side by side apart. Tests within one process share
  // the name, so SetUp clears the folder before filling it.
  fs::path dir = fs::temp_directory_path() / ("jamboree-check-" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(fs::path(JAMBOREE_SOURCE_DIR) / "content"))
      fs::copy_file(e.path(), dir / e.path().filename());
  }
  void TearDown() override { fs::remove_all(dir); }

  // Replaces the first match only. The whole file is read before it is opened again for writing,
  // because truncating it first would lose the text. A missing match fails the test, so a reworded
  // document cannot quietly leave the content unbroken.
  void replaceIn(const std::string& file, const std::string& from, const std::string& to) {
    std::ifstream in(dir / file);
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(dir / file, std::ios::trunc) << text;
  }
};

TEST(CheckCommand, ShippedContentPassesWithALinePerKind) {
  Outcome builtIn = check({});
  EXPECT_EQ(builtIn.status, 0) << builtIn.err;
  EXPECT_NE(builtIn.out.find("symbol: 25 records\n"), std::string::npos) << builtIn.out;
  EXPECT_NE(builtIn.out.find("charm: 48 records\n"), std::string::npos) << builtIn.out;
  // "content ok\n" is 11 characters long, so this compares the very end of the output.
  EXPECT_EQ(builtIn.out.substr(builtIn.out.size() - 11), "content ok\n");
  // The same documents read from the folder give the same summary.
  Outcome folder = check({"--content", JAMBOREE_SOURCE_DIR "/content"});
  EXPECT_EQ(folder.status, 0) << folder.err;
  EXPECT_EQ(folder.out, builtIn.out);
}

TEST(CheckCommand, RefusesABadFolderOrArguments) {
  Outcome o = check({"--content", "/no/such/folder"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "/no/such/folder: not a folder of content documents\n");
  EXPECT_EQ(check({"--content"}).status, 1);
  EXPECT_EQ(check({"--content", JAMBOREE_SOURCE_DIR "/content", "extra"}).status, 2);
}

TEST_F(ContentCopy, AMissingOrBinaryDocumentIsNamed) {
  // The name comes from the catalog's own list, so the test does not depend on which document is
  // first.
  const std::string first = fs::path(jamboree::content::contentDocuments().front().file).filename().string();
  fs::remove(dir / first);
  Outcome o = check({"--content", dir.string()});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, (dir / first).string() + ": no such document\n");

  // The length of 6 is needed to keep the two zero bytes; without it the string would end at the
  // first of them.
  std::ofstream(dir / first, std::ios::binary) << std::string("\x89PNG\0\0", 6);
  o = check({"--content", dir.string()});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, (dir / first).string() + ": not a KDL text document (it holds binary data)\n");
}

TEST_F(ContentCopy, ASyntaxErrorStopsTheLoadAtItsDocument) {
  // The leading newline starts a fresh line after the shipped text, and the quote is left open to
  // break the syntax.
  std::ofstream(dir / "symbols.kdl", std::ios::app) << "\nsymbol \"never-closed\n";
  Outcome o = check({"--content", dir.string()});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("symbol: KDL syntax error at "), std::string::npos) << o.err;
  EXPECT_EQ(o.out, "");
}

TEST_F(ContentCopy, BrokenRecordsGiveTheirMessages) {
  replaceIn("symbols.kdl", "symbol \"six-shooter\"", "symbol \"six-shooter\" sparkle=#true");
  Outcome o = check({"--content", dir.string()});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("symbol \"six-shooter\": sparkle: unknown property (known: ", 0), 0u) << o.err;
}

TEST_F(ContentCopy, AnUnknownSuitAndAnEmptyStartingBagAreCrossChecked) {
  replaceIn("symbols.kdl", "suit=\"cowboy\"", "suit=\"alien\"");
  std::ifstream in(dir / "symbols.kdl");
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // Removes each start= property together with the space before it, up to the next space, brace or
  // newline. The search for the end begins at at + 1 to skip that leading space. The loop ends
  // because every pass erases one match.
  for (size_t at; (at = text.find(" start=")) != std::string::npos;) {
    size_t end = text.find_first_of(" {\n", at + 1);
    text.erase(at, end - at);
  }
  std::ofstream(dir / "symbols.kdl", std::ios::trunc) << text;

  // Both faults are in the same document, and one run must report them both rather than stop at
  // the first.
  Outcome o = check({"--content", dir.string()});
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("\"six-shooter\": unknown suit \"alien\" (known: "), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("content/symbols.kdl: the starting bag is empty (give a symbol start=)\n"), std::string::npos)
      << o.err;
}

}  // namespace
