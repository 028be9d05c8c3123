// Document and binding faults are programming faults: they stop the compile
// or the render with "{where}: {what}; {fix}", with a "did you mean" hint
// where one fits.
#pragma once
#include <stdexcept>

namespace jamboree::decl {

struct DeclError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace jamboree::decl
