// Feeds arbitrary bytes to the KDL parser. Whatever it accepts must survive
// a trip through the writer and the blob form unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "content/kdl/blob.hpp"
#include "content/kdl/kdl.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kdl::Document doc = kdl::parse(text);
  if (!doc.errors.empty()) {
    if (doc.errors.front().message.empty()) std::abort();
    return 0;
  }
  kdl::Document again = kdl::parse(kdl::serialize(doc.output));
  if (!again.errors.empty() || !(again.output == doc.output)) std::abort();
  if (!(kdl::decodeNodes(kdl::encodeNodes(doc.output)) == doc.output)) std::abort();
  return 0;
}
