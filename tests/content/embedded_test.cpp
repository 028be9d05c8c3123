/*
 * Compares the documents compiled into the program with the files in the source tree, in two
 * steps: first the sets of keys, then the decoded content of each one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "content/embedded.hpp"
#include "content/kdl/blob.hpp"
#include "content/kdl/kdl.hpp"
#include "content/registry.hpp"

using namespace jamboree::content;
namespace fs = std::filesystem;

// Every document under content/ and src/screens/ is compiled in, and what is
// compiled in is exactly what the source file parses to.
TEST(EmbeddedDocuments, MatchTheirSourceFiles) {
  std::set<std::string> onDisk;
  for (const char* folder : {"content", "src/screens"}) {
    fs::path dir = fs::path(JAMBOREE_SOURCE_DIR) / folder;
    // A folder that does not exist counts as having no documents.
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".kdl") onDisk.insert(std::string(folder) + "/" + entry.path().filename().string());
  }

  std::set<std::string> embedded;
  for (const EmbeddedDocument& doc : embeddedDocuments()) {
    // Entries with a null key are passed over, as a string cannot be built from null.
    if (!doc.key) continue;
    embedded.insert(doc.key);
  }
  std::set<std::string> expectedKeys;
  for (const std::string& path : onDisk) expectedKeys.insert(documentKey(path));
  EXPECT_EQ(embedded, expectedKeys);

  for (const EmbeddedDocument& doc : embeddedDocuments()) {
    if (!doc.key) continue;
    // Turns a key back into a path under the source root by dropping its first four characters and
    // changing backslashes to slashes.
    std::string path = std::string(doc.key).substr(4);
    for (char& c : path)
      if (c == '\\') c = '/';
    // Binary mode hands the parser the file's exact bytes, with no line-ending translation.
    std::ifstream in(fs::path(JAMBOREE_SOURCE_DIR) / path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    kdl::Document parsed = kdl::parse(text.str());
    ASSERT_TRUE(parsed.errors.empty()) << path;
    EXPECT_EQ(kdl::decodeNodes(std::string_view(doc.blob, doc.size)), parsed.output) << path;
  }
}
