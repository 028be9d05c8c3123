/*
 * Reads typed, checked fields from a parsed node and gathers whatever is wrong as issues. Property
 * reads go through take, which marks the name as asked for; the optional readers then check type
 * and bounds, and most required and default forms build on them. A failed read gives nullopt, the
 * fallback, or an empty or zero value, so a bad record is told by issues() and not by what a
 * reader returns. finish must run after the build function, because it reports the properties
 * nobody asked for.
 */
#include "content/schema.hpp"

#include <cmath>

namespace jamboree::content {

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

std::string describeValue(const kdl::Value& v) {
  switch (v.kind) {
    case kdl::Value::Kind::String: return "the string \"" + v.string + "\"";
    case kdl::Value::Kind::Number: return "the number " + kdl::formatNumber(v.number);
    case kdl::Value::Kind::Boolean: return v.boolean ? "#true" : "#false";
    case kdl::Value::Kind::Null: return "#null";
  }
  // Reached only if kind holds none of the listed values; the switch has no default case, so
  // compilers can warn when a new kind is not handled.
  return "a value";
}

const Pattern& paletteTokenPattern() {
  static const Pattern pattern{[](std::string_view s) {
                                 // "--" alone is refused and "--a" is the shortest match. The
                                 // character ranges are written out, so the result does not depend
                                 // on the locale.
                                 if (s.size() < 3 || s.substr(0, 2) != "--") return false;
                                 for (char c : s.substr(2)) {
                                   bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                               (c >= '0' && c <= '9') || c == '_' || c == '-';
                                   if (!word) return false;
                                 }
                                 return true;
                               },
                               "a palette token like \"--suit-fruit\""};
  return pattern;
}

Fields::Fields(std::string kind, std::string id, std::vector<kdl::Property> properties,
               std::vector<ChildDescriptor> children, bool strict)
    : kind_(std::move(kind)),
      id_(std::move(id)),
      properties_(std::move(properties)),
      children_(std::move(children)),
      strict_(strict) {}

void Fields::issue(std::string path, std::string message) {
  issues_.push_back({std::move(path), std::move(message)});
}

const kdl::Value* Fields::take(std::string_view name) {
  // The name is marked even when the property is absent, so finish can list it as known. This is
  // also why calling has() is enough to make a property acceptable.
  asked_.insert(std::string(name));
  // If a key occurs twice, the first one is read. The pointer stays valid because properties_ is
  // not changed after construction.
  for (const kdl::Property& p : properties_)
    if (p.key == name) return &p.value;
  return nullptr;
}

bool Fields::has(std::string_view name) { return take(name) != nullptr; }

const kdl::Value* Fields::raw(std::string_view name) { return take(name); }

void Fields::typeIssue(std::string_view name, std::string_view expected, const kdl::Value& found) {
  issue(std::string(name), "expected " + std::string(expected) + ", found " + describeValue(found));
}

bool Fields::checkBounds(std::string_view name, double value, const Bounds& b) {
  // A kind's own message replaces the generic one for either bound. Returning at the first failure
  // keeps it to one issue per value.
  auto fail = [&](std::string generic) {
    issue(std::string(name), b.message.empty() ? generic : b.message);
    return false;
  };
  if (b.min) {
    // With Above{0}, a 0 fails as "must be above 0, found 0", while AtLeast{0} accepts it. The
    // negated comparison also makes NaN fail.
    if (b.minExclusive ? !(value > *b.min) : !(value >= *b.min))
      return fail((b.minExclusive ? "must be above " : "must be at least ") + kdl::formatNumber(*b.min) +
                  ", found " + kdl::formatNumber(value));
  }
  if (b.max) {
    if (b.maxExclusive ? !(value < *b.max) : !(value <= *b.max))
      return fail((b.maxExclusive ? "must be below " : "must be at most ") + kdl::formatNumber(*b.max) +
                  ", found " + kdl::formatNumber(value));
  }
  return true;
}

// ---- strings ------------------------------------------------------------------

std::optional<std::string> Fields::optionalString(std::string_view name) {
  const kdl::Value* v = take(name);
  // Absent and wrongly typed both end as nullopt, but only the wrong type leaves an issue.
  if (!v) return std::nullopt;
  if (!v->isString()) {
    typeIssue(name, "a string", *v);
    return std::nullopt;
  }
  return v->string;
}

std::string Fields::string(std::string_view name) {
  const kdl::Value* v = take(name);
  // The value is taken directly, since going through optionalString would hide whether it was
  // missing or of the wrong type.
  if (!v) {
    issue(std::string(name), "missing (a string is required)");
    return {};
  }
  if (!v->isString()) {
    typeIssue(name, "a string", *v);
    return {};
  }
  return v->string;
}

std::string Fields::string(std::string_view name, Default fallback) {
  // An empty string that was written counts as present and wins over the fallback.
  if (auto s = optionalString(name)) return *s;
  return fallback.value.string;
}

// ---- numbers ------------------------------------------------------------------

std::optional<double> Fields::optionalNumber(std::string_view name, Bounds bounds) {
  const kdl::Value* v = take(name);
  if (!v) return std::nullopt;
  // NaN is refused as a type problem, before the bounds are looked at.
  if (!v->isNumber() || std::isnan(v->number)) {
    typeIssue(name, "a number", *v);
    return std::nullopt;
  }
  if (!checkBounds(name, v->number, bounds)) return std::nullopt;
  return v->number;
}

double Fields::number(std::string_view name, Bounds bounds) {
  // Checking presence first gives a missing field its own message. A value that is present but
  // refused is reported by optionalNumber and reads as 0, even where the bounds exclude 0: -3
  // under Above{0} leaves one issue and returns 0.
  if (!has(name)) {
    issue(std::string(name), "missing (a number is required)");
    return 0;
  }
  return optionalNumber(name, bounds).value_or(0);
}

double Fields::number(std::string_view name, Default fallback, Bounds bounds) {
  // The fallback is not checked against the bounds, so a default outside them is returned without
  // an issue.
  if (!has(name)) return fallback.value.number;
  return optionalNumber(name, bounds).value_or(fallback.value.number);
}

std::optional<long> Fields::optionalInteger(std::string_view name, Bounds bounds) {
  const kdl::Value* v = take(name);
  if (!v) return std::nullopt;
  // 3.0 passes and 3.5 does not, since its floor is 3. isfinite is needed because an infinity
  // equals its own floor.
  if (!v->isNumber() || !std::isfinite(v->number) || std::floor(v->number) != v->number) {
    typeIssue(name, "a whole number", *v);
    return std::nullopt;
  }
  // The limit is 2^53 - 1; above it a double can no longer tell every whole number from its
  // neighbour, so the written number might not be the one read. fabs applies the same limit to
  // negative values.
  if (std::fabs(v->number) > 9007199254740991.0) {
    issue(std::string(name), "is too large");
    return std::nullopt;
  }
  if (!checkBounds(name, v->number, bounds)) return std::nullopt;
  return static_cast<long>(v->number);
}

long Fields::integer(std::string_view name, Bounds bounds) {
  if (!has(name)) {
    issue(std::string(name), "missing (a whole number is required)");
    return 0;
  }
  return optionalInteger(name, bounds).value_or(0);
}

long Fields::integer(std::string_view name, Default fallback, Bounds bounds) {
  // The default is held as a double, so a fraction in it would be cut off here.
  long def = static_cast<long>(fallback.value.number);
  if (!has(name)) return def;
  return optionalInteger(name, bounds).value_or(def);
}

// ---- booleans -----------------------------------------------------------------

std::optional<bool> Fields::optionalBoolean(std::string_view name) {
  const kdl::Value* v = take(name);
  if (!v) return std::nullopt;
  if (!v->isBoolean()) {
    typeIssue(name, "#true or #false", *v);
    return std::nullopt;
  }
  return v->boolean;
}

bool Fields::boolean(std::string_view name) {
  if (!has(name)) {
    issue(std::string(name), "missing (#true or #false is required)");
    return false;
  }
  return optionalBoolean(name).value_or(false);
}

bool Fields::boolean(std::string_view name, Default fallback) {
  // No presence check is needed, because absent and wrongly typed both arrive as nullopt and take
  // the fallback.
  return optionalBoolean(name).value_or(fallback.value.boolean);
}

// ---- enumerations and patterns --------------------------------------------------

std::optional<std::string> Fields::optionalOneOf(std::string_view name,
                                                 std::initializer_list<std::string_view> allowed) {
  std::optional<std::string> s = optionalString(name);
  if (!s) return std::nullopt;
  // The comparison is exact, so a difference in case is refused.
  for (std::string_view a : allowed)
    if (a == *s) return s;
  std::vector<std::string> quoted;
  for (std::string_view a : allowed) quoted.push_back("\"" + std::string(a) + "\"");
  issue(std::string(name), "expected one of " + join(quoted, ", ") + ", found \"" + *s + "\"");
  return std::nullopt;
}

std::string Fields::oneOf(std::string_view name, std::initializer_list<std::string_view> allowed) {
  if (!has(name)) {
    issue(std::string(name), "missing (a string is required)");
    return {};
  }
  // A refused value reads as empty, just as a missing one does. Callers such as buildStep test for
  // empty to skip rules that need a valid choice.
  return optionalOneOf(name, allowed).value_or("");
}

std::string Fields::oneOf(std::string_view name, std::initializer_list<std::string_view> allowed,
                          Default fallback) {
  // The fallback is not compared with the allowed list, so a kind can use a default that a
  // document may not write.
  if (!has(name)) return fallback.value.string;
  return optionalOneOf(name, allowed).value_or(fallback.value.string);
}

std::optional<std::string> Fields::optionalMatching(std::string_view name, const Pattern& pattern) {
  std::optional<std::string> s = optionalString(name);
  if (!s) return std::nullopt;
  if (!pattern.matches(*s)) {
    // Only the pattern's own message is reported, without the value found, so the message has to
    // explain the expected form by itself.
    issue(std::string(name), pattern.message);
    return std::nullopt;
  }
  return s;
}

std::string Fields::matching(std::string_view name, const Pattern& pattern) {
  if (!has(name)) {
    issue(std::string(name), "missing (a string is required)");
    return {};
  }
  return optionalMatching(name, pattern).value_or("");
}

std::string Fields::matching(std::string_view name, const Pattern& pattern, Default fallback) {
  if (!has(name)) return fallback.value.string;
  return optionalMatching(name, pattern).value_or(fallback.value.string);
}

// ---- children and the end of a record ---------------------------------------------

void Fields::noChildren() {
  // The issue goes to the path "children" once, however many there are.
  if (!children_.empty()) issue("children", "takes no children");
}

void Fields::finish() {
  // In a kind that is not strict, a misspelt optional property passes unnoticed and its field
  // keeps the default.
  if (!strict_) return;
  // asked_ is a sorted set, so the names are listed alphabetically. If a kind asked for "start"
  // and "name" and the node wrote "strat", the issue reads "unknown property (known: name,
  // start)".
  std::vector<std::string> known(asked_.begin(), asked_.end());
  for (const kdl::Property& p : properties_) {
    if (asked_.count(p.key)) continue;
    issue(p.key, known.empty() ? "unknown property (this kind takes none)"
                               : "unknown property (known: " + join(known, ", ") + ")");
  }
}

}  // namespace jamboree::content
