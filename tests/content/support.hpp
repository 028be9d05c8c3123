// Test helpers: load some or all of the content documents from a folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "content/catalog.hpp"
#include "content/registry.hpp"

namespace jamboree::content::testing {

inline std::string sourceDir() { return JAMBOREE_SOURCE_DIR; }

// Registers every content/*.kdl under `root`.
inline void registerFolder(const std::string& root) {
  clearRegistry();
  for (const auto& entry : std::filesystem::directory_iterator(root + "/content"))
    if (entry.path().extension() == ".kdl") registerDocumentFile(entry.path().string(), "content/" + entry.path().filename().string());
}

// Loads just the named documents (in load order) from the shipped folder,
// without the cross-check.
inline Content loadDocuments(const std::set<std::string>& files, const std::string& root = sourceDir()) {
  registerFolder(root);
  Content c;
  for (const ContentDocument& doc : contentDocuments()) {
    if (!files.count(doc.file)) continue;
    LoadedRecords records = loadRecords(documentKey(doc.file), doc.kinds(c));
    doc.keep(records, c);
  }
  return c;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A temporary copy of the shipped content folder that a test may break.
class ContentCopy {
 public:
  ContentCopy() {
    static int copies = 0;
    root_ = std::filesystem::temp_directory_path() /
            ("jamboree-content-" + std::to_string(::getpid()) + "-" + std::to_string(++copies));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "content");
    std::filesystem::copy(sourceDir() + "/content", root_ / "content",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  }
  ~ContentCopy() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string root() const { return root_.string(); }
  std::string text(const std::string& file) const { return readFile((root_ / file).string()); }
  void write(const std::string& file, const std::string& text) const {
    std::ofstream out(root_ / file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  // Replaces the first occurrence of `from` (which must be there).
  bool replace(const std::string& file, const std::string& from, const std::string& to) const {
    std::string t = text(file);
    size_t at = t.find(from);
    if (at == std::string::npos) return false;
    t.replace(at, from.size(), to);
    write(file, t);
    return true;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace jamboree::content::testing
