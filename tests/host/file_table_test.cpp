// The packed table gives back every file's exact bytes and refuses damaged blobs.
#include "file_table.hpp"
#include "table_packer.hpp"

#include <gtest/gtest.h>

using namespace jamboree::host;

// Packs small sets of files in memory, opens the resulting blob and reads entries back by key.
// Opening checks the header and index, while the compressed streams are tested only when an entry
// is decompressed. The blob has to outlive its table, which reads from the same bytes.
TEST(FileTable, GivesBackEveryFileByExactKey) {
  std::string binary(70000, '\0');
  // Gives the values 0 to 250, so zero bytes and bytes above 127 are both covered.
  for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7919) % 251);
  const std::string blob = packFileTable({{"/index.html", "<!doctype html>"},
                                          {"/assets/art.webp", binary},
                                          {"/empty.txt", ""},
                                          {"/fonts/bungee.woff2", "wOF2..."}});
  auto table = FileTable::open(blob, nullptr);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->size(), 4u);
  EXPECT_EQ(FileTable::decompress(*table->find("/assets/art.webp")), binary);
  EXPECT_EQ(FileTable::decompress(*table->find("/index.html")), "<!doctype html>");
  EXPECT_EQ(FileTable::decompress(*table->find("/empty.txt")), "");
  EXPECT_FALSE(table->find("index.html"));
  EXPECT_FALSE(table->find("/assets"));
  EXPECT_FALSE(table->find("/zzz"));
}

TEST(FileTable, RefusesDamagedBlobs) {
  const std::string blob = packFileTable({{"/index.html", "<!doctype html>"}, {"/a.js", "let a = 1;"}});
  std::string error;
  EXPECT_FALSE(FileTable::open("", &error));
  EXPECT_FALSE(FileTable::open("JUNKJUNKJUNKJUNK", &error));
  EXPECT_EQ(error, "file table: not a packed file table");
  // Enough remains to recognise the format, but not the whole index.
  EXPECT_FALSE(FileTable::open(blob.substr(0, 40), &error));
  EXPECT_EQ(error, "file table: index is cut short");
  // The index is whole here, but the last stream now ends beyond the blob.
  EXPECT_FALSE(FileTable::open(blob.substr(0, blob.size() - 3), &error));
  EXPECT_EQ(error, "file table: an entry points outside the table");

  // A stream whose bytes were changed no longer decodes to the recorded size.
  std::string flipped = blob;
  // This byte lies in the stream of "/index.html", so opening still succeeds.
  flipped[flipped.size() - 2] ^= 0x55;
  auto table = FileTable::open(flipped, nullptr);
  ASSERT_TRUE(table);
  EXPECT_FALSE(FileTable::decompress(*table->find("/index.html")) == std::optional<std::string>("<!doctype html>"));
}
