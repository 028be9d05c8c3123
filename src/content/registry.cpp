/*
 * Keeps parsed documents in one process-wide map and resolves keys to them. Embedded blobs and
 * files both enter through registerDocument. A lookup tries the exact key, then a run of known
 * keys, then the run-time parser, and throws ContentError when none applies. Only an exact match
 * shares the stored entry; joined and run-time results are built again on each call and are not
 * stored. Nothing here takes a lock, so filling the map must not overlap with lookups on other
 * threads.
 */
#include "content/registry.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "content/embedded.hpp"
#include "content/errors.hpp"
#include "content/kdl/blob.hpp"

namespace jamboree::content {
namespace {

struct Registry {
  // The transparent comparator lets a string_view be looked up without building a string.
  std::map<std::string, DocumentPtr, std::less<>> documents;
  RuntimeParser runtimeParser;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Cuts a key at each shortest run from "kdl:" to ".kdl"; empty when the key
// is not made wholly of such runs.
std::vector<std::string_view> splitConcatenatedKey(std::string_view key) {
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos < key.size()) {
    if (key.substr(pos, 4) != "kdl:") return {};
    // The search starts after the prefix, and the end then moves past ".kdl": "kdl:a.kdlkdl:b.kdl"
    // gives "kdl:a.kdl" and "kdl:b.kdl". The parts are views into the key and must not outlive its
    // text.
    size_t end = key.find(".kdl", pos + 4);
    if (end == std::string_view::npos) return {};
    end += 4;
    parts.push_back(key.substr(pos, end - pos));
    pos = end;
  }
  return parts;
}

// Cuts a string to n code points without splitting a UTF-8 sequence.
std::string firstCodePoints(std::string_view s, size_t n) {
  size_t i = 0, count = 0;
  while (i < s.size() && count < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length of the sequence: 0xC3 shifted right by 5 is 6, so it starts
    // two bytes. A byte that fits no pattern counts as one, so the loop still advances.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    i += len;
    ++count;
  }
  // A sequence cut off at the end of the text can carry i past the size.
  return std::string(s.substr(0, std::min(i, s.size())));
}

}  // namespace

void registerDocument(std::string key, DocumentEntry entry) {
  // Replacing an entry swaps the pointer only; a DocumentPtr handed out earlier keeps the old
  // document alive.
  registry().documents[std::move(key)] = std::make_shared<const DocumentEntry>(std::move(entry));
}

void registerEmbeddedDocuments() {
  for (const EmbeddedDocument& doc : embeddedDocuments()) {
    if (!doc.key) continue;
    // A document already registered, for instance from a file, wins over the embedded one, and a
    // repeated call decodes nothing again.
    if (registry().documents.count(doc.key)) continue;
    DocumentEntry entry;
    entry.output = kdl::decodeNodes(std::string_view(doc.blob, doc.size));
    registerDocument(doc.key, std::move(entry));
  }
}

std::string documentKey(std::string_view sourcePath) {
  std::string key = "kdl:";
  for (char c : sourcePath) key += c == '/' ? '\\' : c;
  return key;
}

void registerDocumentFile(const std::string& path, std::string_view sourcePath) {
  std::error_code ec;
  // The error_code overloads return false on a filesystem error instead of throwing, so the caller
  // gets a ContentError.
  if (!std::filesystem::exists(path, ec)) throw ContentError(path + ": no such document");
  if (!std::filesystem::is_regular_file(path, ec)) throw ContentError(path + ": not a document file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ContentError(path + ": cannot read the document");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ContentError(path + ": cannot read the document");
  const std::string body = text.str();
  if (body.find('\0') != std::string::npos)
    throw ContentError(path + ": not a KDL text document (it holds binary data)");
  kdl::Document doc = kdl::parse(body);
  registerDocument(documentKey(sourcePath), {std::move(doc.output), std::move(doc.errors)});
}

void clearRegistry() {
  registry().documents.clear();
  registry().runtimeParser = nullptr;
}

void installRuntimeParser(RuntimeParser parser) { registry().runtimeParser = std::move(parser); }

DocumentPtr lookupDocument(std::string_view key) {
  Registry& r = registry();
  if (auto it = r.documents.find(key); it != r.documents.end()) return it->second;

  std::vector<std::string_view> parts = splitConcatenatedKey(key);
  // A single part would be the key that was just not found, and an empty list means the key does
  // not split.
  bool allKnown = parts.size() > 1;
  for (std::string_view part : parts) allKnown = allKnown && r.documents.count(part);
  if (allKnown) {
    DocumentEntry joined;
    for (std::string_view part : parts) {
      const DocumentEntry& e = *r.documents.find(part)->second;
      joined.output.insert(joined.output.end(), e.output.begin(), e.output.end());
      joined.errors.insert(joined.errors.end(), e.errors.begin(), e.errors.end());
    }
    return std::make_shared<const DocumentEntry>(std::move(joined));
  }

  if (r.runtimeParser) return std::make_shared<const DocumentEntry>(r.runtimeParser(key));

  // The key may be a whole document's text, so the message quotes only its start.
  throw ContentError("KDL \"" + firstCodePoints(key, 48) +
                     "\": not parsed at build time; import it from a .kdl file with ?raw");
}

}  // namespace jamboree::content
