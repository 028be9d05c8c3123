#include "view/look.hpp"

// The shared sheet's text, compiled in from src/screens/shared.css.
extern const char* const kSharedSheet;

namespace jamboree::view {

const Look& look() {
  static const Look table = Look::fromSheet(kSharedSheet);
  return table;
}

double look(std::string_view name) { return look()(name); }

}  // namespace jamboree::view
