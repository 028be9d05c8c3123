// The content documents in their load order, and loading them all.
//
//   registerEmbeddedDocuments();
//   std::shared_ptr<const Content> c = loadContent();  // raises ContentError
//
// Each document names its record kinds (which may look at the tables loaded
// before it, e.g. to check symbol ids) and how its records are kept in the
// Content. Documents before the cross-check pass are checked by it; the rest
// load after it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/content.hpp"
#include "content/crosscheck.hpp"
#include "content/loader.hpp"

namespace jamboree::content {

struct ContentDocument {
  std::string file;  // "content/symbols.kdl"
  std::function<std::vector<KindSchema>(const Content& loadedSoFar)> kinds;
  std::function<void(const LoadedRecords& records, Content& content)> keep;
  bool afterCrossCheck = false;
};

// Every content document, in load order.
const std::vector<ContentDocument>& contentDocuments();

// Loads every document in order from the registry, runs the cross-check
// pass and builds the derived tables. The first document with problems stops
// the load with all of its problems; the cross-check raises all of its own.
std::shared_ptr<const Content> loadContent();

// The process-wide content, loaded from the embedded documents on first use.
const Content& gameContent();

// The cross-check's view of loaded content.
CrossCheckInput crossCheckInput(const Content& content);

}  // namespace jamboree::content
