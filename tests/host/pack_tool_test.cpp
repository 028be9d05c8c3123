// The packing step as the build runs it: a folder becomes a table that gives
// back every file, an unchanged folder is left alone, and a changed file is
// the only one compressed again.
#include "file_table.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using jamboree::host::FileTable;

namespace {

// Runs the real packing program on a scratch folder and checks its printed line, its exit status
// and the table it writes. The steps build on one another: a first full pack, a run with nothing
// changed, a run with one changed file, and a run that must fail. The table file from the earlier
// run has to stay in place, because the later runs are judged against it.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the packer starts.
  std::ofstream(path, std::ios::binary) << text;
}

// Runs the packer and gives its output line.
std::string pack(const fs::path& dir, const fs::path& out) {
  // The quotes keep paths with spaces whole, and "2>&1" brings error messages into the captured
  // text.
  const std::string command = std::string(JAMBOREE_PACK_TOOL) + " --dir '" + dir.string() + "' --out '" + out.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
  // The exit status is known only after pclose. A pipe that never opened counts as -1, so it is
  // reported as "FAILED " too.
  const int status = pipe ? pclose(pipe) : -1;
  return (status == 0 ? "" : "FAILED ") + output;
}

}  // namespace

TEST(PackTool, PacksAFolderAndCompressesOnlyWhatChanged) {
  // The process id keeps parallel runs out of each other's folders.
  const fs::path root = fs::temp_directory_path() / ("jamboree-pack-" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path dist = root / "dist", out = root / "table.bin";
  write(dist / "index.html", "<!doctype html><p>hello</p>");
  write(dist / "assets" / "boot-1.js", "export const a = 1;");
  write(dist / "audio" / "sfx" / "shot one.wav", std::string(5000, 'R'));

  EXPECT_EQ(pack(dist, out), "file table: 3 files (3 compressed anew), 0.0 MB packed from 0.0 MB\n");
  std::string blob = read(out);  // the table is a view over these bytes
  auto table = FileTable::open(blob, nullptr);
  ASSERT_TRUE(table);
  EXPECT_EQ(FileTable::decompress(*table->find("/audio/sfx/shot one.wav")), std::string(5000, 'R'));
  EXPECT_EQ(FileTable::decompress(*table->find("/index.html")), "<!doctype html><p>hello</p>");

  EXPECT_EQ(pack(dist, out), "") << "an unchanged folder leaves the table alone";

  // The new script has the same length as the old one, so size can't reveal the change; the pause
  // gives it a later modification time.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  write(dist / "assets" / "boot-1.js", "export const a = 2;");
  EXPECT_EQ(pack(dist, out), "file table: 3 files (1 compressed anew), 0.0 MB packed from 0.0 MB\n");
  // Replacing the bytes leaves the old table pointing at stale memory, so it must be reopened
  // before the next look-up.
  blob = read(out);
  table = FileTable::open(blob, nullptr);
  ASSERT_TRUE(table);
  EXPECT_EQ(FileTable::decompress(*table->find("/assets/boot-1.js")), "export const a = 2;");
  EXPECT_EQ(FileTable::decompress(*table->find("/audio/sfx/shot one.wav")), std::string(5000, 'R'));

  fs::remove(dist / "index.html");
  EXPECT_NE(pack(dist, out).find("FAILED pack_file_table: "), std::string::npos) << "no entry page, no table";
  fs::remove_all(root);
}
