/*
 * Checks how documents get into the registry and how a key finds them again. Entries are
 * registered from parsed text or from files on disk, and a lookup takes one key, several keys
 * joined together or, with a runtime parser installed, KDL text itself. The registry is global, so
 * the fixture empties it around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "content/errors.hpp"
#include "content/registry.hpp"

using namespace jamboree::content;

namespace {

// Keeps the parse errors with the output, so broken text can be registered and looked up like any
// other.
DocumentEntry parsed(std::string_view text) {
  kdl::Document d = kdl::parse(text);
  return {d.output, d.errors};
}

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { clearRegistry(); }
  void TearDown() override { clearRegistry(); }
};

TEST_F(RegistryTest, LooksUpRegisteredAndConcatenatedKeys) {
  registerDocument("kdl:src\\screens\\shared.kdl", parsed("prefab a\nprefab b"));
  registerDocument("kdl:src\\screens\\hud.kdl", parsed("screen hud"));
  EXPECT_EQ(lookupDocument("kdl:src\\screens\\hud.kdl")->output.size(), 1u);

  // Two keys joined without a separator ask for both documents as one. The nodes follow the order
  // of the keys: two prefabs come from the first, so index 2 is the screen of the second.
  DocumentPtr both = lookupDocument("kdl:src\\screens\\shared.kdlkdl:src\\screens\\hud.kdl");
  ASSERT_EQ(both->output.size(), 3u);
  EXPECT_EQ(both->output[0].values[0].string, "a");
  EXPECT_EQ(both->output[2].name, "screen");
}

TEST_F(RegistryTest, ConcatenationCarriesErrorsInKeyOrder) {
  registerDocument("kdl:a.kdl", parsed("ok"));
  registerDocument("kdl:b.kdl", parsed("broken \"string"));
  DocumentPtr d = lookupDocument("kdl:a.kdlkdl:b.kdl");
  EXPECT_EQ(d->output.size(), 1u);
  EXPECT_EQ(d->errors.size(), 1u);
}

TEST_F(RegistryTest, UnknownKeyWithoutAParserNamesTheFirst48Characters) {
  // The key has 53 characters, so the message drops the last five and ends within "compiled-in".
  const std::string key = "kdl:content\\a-document-that-was-never-compiled-in.kdl";
  try {
    lookupDocument(key);
    FAIL() << "expected an error";
  } catch (const ContentError& e) {
    EXPECT_EQ(std::string(e.what()), "KDL \"" + key.substr(0, 48) +
                                         "\": not parsed at build time; import it from a .kdl file with ?raw");
  }
  // A concatenation with an unknown part is not a concatenation.
  registerDocument("kdl:a.kdl", parsed("ok"));
  EXPECT_THROW(lookupDocument("kdl:a.kdlkdl:missing.kdl"), ContentError);
}

TEST_F(RegistryTest, RuntimeParserReadsUnknownKeysAsText) {
  installRuntimeParser([](std::string_view text) { return parsed(text); });
  DocumentPtr d = lookupDocument("node 1 2\nother");
  EXPECT_EQ(d->output.size(), 2u);
}

TEST_F(RegistryTest, DocumentFilesAreRegisteredByTheirSourcePath) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "jamboree-registry-test";
  fs::create_directories(dir);
  // The unnamed stream is destroyed at the end of the statement, which writes and closes the file
  // before it is read below.
  std::ofstream(dir / "good.kdl") << "suit cowboy";
  std::ofstream(dir / "bad.kdl") << "suit \"never closed";
  // The explicit length of 6 keeps the zero byte and the x after it; without it the string would
  // end at "suit".
  std::ofstream(dir / "binary.kdl", std::ios::binary) << std::string("suit\0x", 6);

  // The first path says where to read and the second gives the key: "kdl:" is put in front and the
  // slashes turn into backslashes.
  registerDocumentFile((dir / "good.kdl").string(), "content/suits.kdl");
  EXPECT_EQ(lookupDocument("kdl:content\\suits.kdl")->output.size(), 1u);

  // A syntax error doesn't stop the registration; it is stored with the document for whoever looks
  // it up.
  registerDocumentFile((dir / "bad.kdl").string(), "content/bad.kdl");
  EXPECT_EQ(lookupDocument("kdl:content\\bad.kdl")->errors.size(), 1u);

  // Unreadable files do throw, and the message names the path on disk, not the source path they
  // were to be registered under.
  auto messageOf = [&](const fs::path& p) {
    try {
      registerDocumentFile(p.string(), "content/x.kdl");
    } catch (const ContentError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(messageOf(dir / "missing.kdl"), (dir / "missing.kdl").string() + ": no such document");
  EXPECT_EQ(messageOf(dir), dir.string() + ": not a document file");
  EXPECT_EQ(messageOf(dir / "binary.kdl"),
            (dir / "binary.kdl").string() + ": not a KDL text document (it holds binary data)");
  fs::remove_all(dir);
}

}  // namespace
