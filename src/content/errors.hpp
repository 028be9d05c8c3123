// Content errors. Every problem with the content stops the start: loading,
// checking and lookups of unknown ids raise a ContentError whose message is
// the full text players-facing tools print.
#pragma once

#include <stdexcept>
#include <string>

namespace jamboree::content {

class ContentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace jamboree::content
