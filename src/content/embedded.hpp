// The documents compiled into the client: content/*.kdl and the screen
// documents, parsed at build time by kdlc and stored as node-tree blobs.
#pragma once

#include <cstddef>
#include <span>

namespace jamboree::content {

struct EmbeddedDocument {
  const char* key;   // kdl:content\symbols.kdl
  const char* blob;  // kdl::encodeNodes form
  std::size_t size;
};

// Defined by the generated source of the jamboree_documents library.
std::span<const EmbeddedDocument> embeddedDocuments();

}  // namespace jamboree::content
