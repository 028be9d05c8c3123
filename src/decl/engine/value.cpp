/*
 * Adapts plain callbacks to the one Handler signature, each wrapper picking its field out of the
 * Gesture, and reads a binding value as display text, as a truth value or as text for comparing
 * trees.
 */
#include "decl/engine/value.hpp"

#include <cmath>

#include "content/kdl/kdl.hpp"

namespace jamboree::decl {

Handler handler(std::function<void()> fn) {
  return std::make_shared<const std::function<void(const Gesture&)>>([fn = std::move(fn)](const Gesture&) { fn(); });
}
Handler hoverHandler(std::function<void(bool)> fn) {
  return std::make_shared<const std::function<void(const Gesture&)>>(
      [fn = std::move(fn)](const Gesture& g) { fn(g.on); });
}
Handler slideHandler(std::function<void(double)> fn) {
  return std::make_shared<const std::function<void(const Gesture&)>>(
      [fn = std::move(fn)](const Gesture& g) { fn(g.fraction); });
}
Handler swipeHandler(std::function<void(const std::string&)> fn) {
  return std::make_shared<const std::function<void(const Gesture&)>>(
      [fn = std::move(fn)](const Gesture& g) { fn(g.direction); });
}

std::string Value::str() const {
  if (isText()) return text();
  // NaN is spelled out here and never reaches formatNumber.
  if (isNumber()) return std::isnan(number()) ? "NaN" : kdl::formatNumber(number());
  if (isFlag()) return flag() ? "true" : "false";
  return {};
}

bool Value::truthy() const {
  if (isNone()) return false;
  if (isFlag()) return flag();
  if (isNumber()) return number() != 0 && !std::isnan(number());
  if (isText()) return !text().empty();
  // Only handlers get this far, and even a null one counts as true.
  return true;
}

// Each kind has its own mark, so the text "1" (quoted) differs from the number 1, and the flag T
// from the text "T".
void Value::serialise(std::string& out) const {
  if (isNone()) out += '~';
  else if (isText()) {
    out += '"';
    for (char c : text()) {
      // Escaped so that a quote inside the text can't pass for its end.
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  } else if (isNumber()) out += str();
  else if (isFlag()) out += flag() ? 'T' : 'F';
  else out += 'H';
}

bool truthy(const Bindings& b, std::string_view name) {
  auto it = b.find(name);
  return it != b.end() && it->second.truthy();
}

}  // namespace jamboree::decl
