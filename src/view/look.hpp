// The look table: the presentation's named numbers, read from the shared
// sheet's :root variables (`--look-max-pixel-ratio` for MAX_PIXEL_RATIO).
// Sizes end in _PX (design pixels), durations in _S (seconds).
#pragma once
#include <array>
#include <map>
#include <string>
#include <string_view>

namespace jamboree::view {

// Every name of the table, in order.
extern const std::array<std::string_view, 150> kLookNames;

class Look {
 public:
  // Reads every name from the sheet's :root; throws std::runtime_error with
  // "look: `{variable}` in shared.css :root is missing" or
  // "look: `{variable}` in shared.css :root is "{value}", not numbers".
  static Look fromSheet(std::string_view css);
  double operator()(std::string_view name) const;
  // "MAX_PIXEL_RATIO" -> "--look-max-pixel-ratio"
  static std::string variableFor(std::string_view name);

 private:
  std::map<std::string, double, std::less<>> values_;
};

// The look table of the shared sheet compiled into the client.
const Look& look();
double look(std::string_view name);

}  // namespace jamboree::view
