// The content registry: one process-wide map from document key to its parsed
// node tree, filled once at start from the documents compiled into the client.
//
//   registerEmbeddedDocuments();                       // at start
//   DocumentPtr doc = lookupDocument("kdl:content\\symbols.kdl");
//
// Keys are "kdl:" followed by the document's source path with backslash
// separators. Tools and tests may fill the registry from a folder instead.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "content/kdl/kdl.hpp"

namespace jamboree::content {

struct DocumentEntry {
  std::vector<kdl::Node> output;
  std::vector<kdl::ParseError> errors;
};
using DocumentPtr = std::shared_ptr<const DocumentEntry>;

// Adds or replaces one document.
void registerDocument(std::string key, DocumentEntry entry);

// Registers every document compiled into the client (content and screens).
// Safe to call more than once.
void registerEmbeddedDocuments();

// Reads the file at `filePath` and registers it under the key of
// `sourcePath` ("content/symbols.kdl" -> kdl:content\symbols.kdl). A file
// that does not parse is registered with its errors, so the loader reports
// it; a missing, unreadable or binary file raises a ContentError naming it.
void registerDocumentFile(const std::string& filePath, std::string_view sourcePath);

// Forgets every document and any run-time parser (for tests and tools).
void clearRegistry();

// The development hook: when installed, a key that names no document is
// parsed as KDL text by it.
using RuntimeParser = std::function<DocumentEntry(std::string_view text)>;
void installRuntimeParser(RuntimeParser parser);

// The document for a key; a key made of several registered keys laid end to
// end gives their outputs and errors concatenated in key order. Otherwise,
// with a run-time parser installed, the key is parsed as KDL text; otherwise
// it raises "KDL "{key}": not parsed at build time; ...".
DocumentPtr lookupDocument(std::string_view key);

// The registry key of a source path: "content/symbols.kdl" -> "kdl:content\symbols.kdl".
std::string documentKey(std::string_view sourcePath);

}  // namespace jamboree::content
