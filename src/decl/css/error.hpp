// Sheet faults are programming faults: they stop the compile or the styling
// with a message of the form "{where}: {what}; {fix}".
#pragma once
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace jamboree::css {

struct SheetError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Edit distance: inserting, deleting or changing one character costs 1.
std::size_t editDistance(std::string_view a, std::string_view b);

// The candidate nearest to `word` for a "did you mean" hint: accepted only
// within max(2, len/3) edits; among equal distances the first wins. Empty
// when none is near enough. Shared by documents and sheets.
std::string nearName(std::string_view word, std::span<const std::string> candidates);
std::string nearName(std::string_view word, std::span<const std::string_view> candidates);

}  // namespace jamboree::css
