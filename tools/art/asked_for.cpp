/*
 * Collects picture names from KDL records, screen documents, style sheets and C++ sources under
 * one root, each with the file that first asked for it. A single Asker carries the root and the
 * growing map through the passes, and askedForPictures feeds it one file at a time. KDL is parsed,
 * and a parse error ends the whole run, while style sheets and C++ are only searched as text.
 * Since the first asker is kept, the order of the passes and of the files decides which path is
 * reported.
 */
#include "asked_for.hpp"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "content/kdl/kdl.hpp"

namespace jamboree::art {

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<fs::path> filesIn(const fs::path& dir, const std::vector<std::string>& extensions, bool recursive) {
  std::vector<fs::path> out;
  // A missing directory gives an empty list, where the iterators below would throw.
  if (!fs::is_directory(dir)) return out;
  auto take = [&](const fs::directory_entry& e) {
    if (!e.is_regular_file()) return;
    for (auto& ext : extensions)
      if (e.path().extension() == ext) out.push_back(e.path());
  };
  if (recursive)
    for (auto& e : fs::recursive_directory_iterator(dir)) take(e);
  else
    for (auto& e : fs::directory_iterator(dir)) take(e);
  // Directory iteration has no fixed order; sorting keeps the recorded first asker the same on
  // every machine.
  std::sort(out.begin(), out.end());
  return out;
}

struct Asker {
  // Held by reference, so the path must outlive the Asker.
  const fs::path& root;
  std::map<std::string, std::string> names;

  void ask(const std::string& name, const fs::path& file) {
    if (name.empty()) return;
    // emplace leaves an existing entry alone, so a later file asking for the same name changes
    // nothing.
    names.emplace(name, fs::relative(file, root).generic_string());
  }

  std::string str(const kdl::Node& n, const char* key) {
    auto* v = n.property(key);
    return v && v->isString() ? v->string : "";
  }

  // pic=, portrait=, picture= and texture= wherever they stand, and sprite values.
  void properties(const kdl::Node& n, const fs::path& file, bool screen) {
    for (const char* key : {"pic", "portrait", "picture", "texture"}) {
      auto v = str(n, key);
      if (isPictureName(v)) ask(v, file);
    }
    if (screen && n.name == "sprite" && !n.values.empty() && n.values[0].isString() && isPictureName(n.values[0].string))
      ask(n.values[0].string, file);
    for (auto& c : n.children) properties(c, file, screen);
  }

  void document(const fs::path& file, bool screen) {
    auto doc = kdl::parse(readText(file));
    if (!doc.errors.empty())
      throw std::runtime_error(fs::relative(file, root).generic_string() + ":" +
                               std::to_string(doc.errors.front().token.startLine.value_or(0)) + ": " +
                               doc.errors.front().message);
    std::string stem = file.stem().string();
    for (auto& n : doc.output) {
      std::string id = !n.values.empty() && n.values[0].isString() ? n.values[0].string : "";
      if (!screen && !id.empty()) {
        if (stem == "symbols" && n.name == "symbol") ask("symbol-" + id, file);
        // A charm with its own pic= asks for nothing here; properties() below picks that picture
        // up if the name is well formed.
        if (stem == "charms" && n.name == "charm" && str(n, "pic").empty()) ask("charm-" + id, file);
        if (stem == "outlaws" && n.name == "outlaw") {
          ask("outlaw-" + id, file);
          ask("outlaw-" + id + "-full", file);
        }
        if (stem == "places" && n.name == "place" && !str(n, "building").empty())
          ask("building-" + str(n, "building"), file);
        if (stem == "suits" && n.name == "suit") ask("medal-" + id, file);
      }
      properties(n, file, screen);
    }
  }

  // Style sheets draw nine-slice pictures: panel-art: name [insets] [/ scale].
  void sheet(const fs::path& file) {
    static const std::regex art("panel-art\\s*:\\s*([a-z][a-z0-9-]*)");
    std::string text = readText(file);
    for (std::sregex_iterator it(text.begin(), text.end(), art), end; it != end; ++it)
      if (isPictureName((*it)[1])) ask((*it)[1], file);
  }

  void code(const fs::path& file) {
    // The name must fill the literal: picture("symbol-" + id) does match here and captures
    // "symbol-", but isPictureName then drops it for its trailing hyphen.
    static const std::regex literal("[pP]icture(?:Size)?\\(\\s*\"([a-z][a-z0-9-]*)\"");
    std::string text = readText(file);
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
      if (isPictureName((*it)[1])) ask((*it)[1], file);
  }
};

}  // namespace

bool isPictureName(const std::string& text) {
  // The whole text must match: "ui-coin" passes, while "ui-" and "ui-coin--big" fail.
  static const std::regex name(
      "(symbol|charm|trophy|outlaw|townsfolk|place|building|scenery|folk|medal|tile|card|ui)-[a-z0-9]+(-[a-z0-9]+)*");
  return std::regex_match(text, name);
}

std::map<std::string, std::string> askedForPictures(const fs::path& root) {
  Asker a{root, {}};
  // Content goes first, so a picture named by both a record and a screen is credited to the
  // record.
  for (auto& f : filesIn(root / "content", {".kdl"}, false)) a.document(f, false);
  for (auto& f : filesIn(root / "src" / "screens", {".kdl"}, true)) a.document(f, true);
  for (auto& f : filesIn(root / "src" / "screens", {".css"}, true)) a.sheet(f);
  for (auto& dir : {root / "src" / "view", root / "src" / "screens"})
    for (auto& f : filesIn(dir, {".cpp", ".hpp"}, true)) a.code(f);
  return a.names;
}

}  // namespace jamboree::art
