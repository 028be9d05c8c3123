// The opener's numbers, from its sheet (src/screens/opener.css): the :root
// variables, and per box (.saddlebag, .strongbox, .safe, .potion) the ones
// that box changes. A value may be a list ("0.12 0.17 0.24": one per tap);
// px and s are allowed, ms is read as seconds. Every value is parsed when the
// sheet is read.
//
//   OpenerSheet sheet(kOpenerSheet);
//   double w = sheet.number("--box-w", "safe");   // 236
//   double squash = sheet.at("--tap-squash", 2);  // the third tap's
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace jamboree::view::opener {

class OpenerSheet {
 public:
  // Throws "opener.css: {variable} is not a number" for a value that is not.
  explicit OpenerSheet(std::string_view text);

  // The first number of the variable, the box's own value first. Throws
  // "opener.css: no {variable} in :root; add it there".
  double number(std::string_view name, std::string_view box = "") const;
  // The i-th number of a list (the last one past its end).
  double at(std::string_view name, std::size_t i, std::string_view box = "") const;
  const std::vector<double>& list(std::string_view name, std::string_view box = "") const;

 private:
  using Numbers = std::map<std::string, std::vector<double>, std::less<>>;
  Numbers root_;
  std::map<std::string, Numbers, std::less<>> boxes_;
};

// The numbers of a value: "0.3s 40ms 12px" gives 0.3, 0.04, 12; none when a
// word is not a number.
bool parseNumbers(std::string_view raw, std::vector<double>& out);

}  // namespace jamboree::view::opener
