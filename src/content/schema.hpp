// Record schemas: how a top-level node becomes a checked, read-only record.
//
// The loader hands each node to its kind's build function as a `Fields`
// reader. The build function asks for each declared field by name and type;
// every problem is collected as an issue (a field path and a message) rather
// than thrown, so one load reports everything wrong with a document:
//
//   KindSchema symbolKind = recordKind<Symbol>("symbol", [](Fields& f) {
//     Symbol s;
//     s.id = f.id();
//     s.name = f.string("name");
//     s.start = f.integer("start", Default{0}, AtLeast{0});
//     s.words = parseWords(f, symbolWords(), "symbol word", WordText::None);
//     return s;
//   });
//
// When the build function returns, any property it did not ask for is
// reported as unknown (unless the kind is not strict).
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/kdl/kdl.hpp"

namespace jamboree::content {

// One problem with a record: where (a field path such as "start" or
// "children.2") and what.
struct Issue {
  std::string path;
  std::string message;
};

// A child node as the schema sees it.
struct ChildDescriptor {
  std::string name;
  std::vector<kdl::Value> args;
  std::vector<kdl::Property> props;
};

// Field options.
struct Default {
  kdl::Value value;
  Default(double n) : value(kdl::Value::of(n)) {}
  Default(int n) : value(kdl::Value::of(static_cast<double>(n))) {}
  Default(const char* s) : value(kdl::Value::of(std::string(s))) {}
  Default(std::string s) : value(kdl::Value::of(std::move(s))) {}
  Default(bool b) : value(kdl::Value::ofBool(b)) {}
};
struct AtLeast { double min; };
struct Above { double min; };
struct AtMost { double max; };
struct Below { double max; };

// A pattern check with its own message, e.g. the palette-token pattern.
struct Pattern {
  std::function<bool(std::string_view)> matches;
  std::string message;
};

// Bounds for number fields, in any combination.
struct Bounds {
  std::optional<double> min, max;
  bool minExclusive = false, maxExclusive = false;
  std::string message;  // a kind's own wording; empty for the generic one
  Bounds() = default;
  Bounds(AtLeast a) : min(a.min) {}
  Bounds(Above a) : min(a.min), minExclusive(true) {}
  Bounds(AtMost a) : max(a.max) {}
  Bounds(Below b) : max(b.max), maxExclusive(true) {}
  static Bounds range(double lo, double hi) {
    Bounds b;
    b.min = lo;
    b.max = hi;
    return b;
  }
  Bounds withMessage(std::string m) const {
    Bounds b = *this;
    b.message = std::move(m);
    return b;
  }
};

class Fields {
 public:
  Fields(std::string kind, std::string id, std::vector<kdl::Property> properties,
         std::vector<ChildDescriptor> children, bool strict = true);

  const std::string& kind() const { return kind_; }
  const std::string& id() const { return id_; }

  // Required fields: a missing one is an issue and reads as empty or 0.
  std::string string(std::string_view name);
  double number(std::string_view name, Bounds bounds = {});
  long integer(std::string_view name, Bounds bounds = {});
  bool boolean(std::string_view name);

  // Fields with a default.
  std::string string(std::string_view name, Default fallback);
  double number(std::string_view name, Default fallback, Bounds bounds = {});
  long integer(std::string_view name, Default fallback, Bounds bounds = {});
  bool boolean(std::string_view name, Default fallback);

  // Optional fields: absent when not written.
  std::optional<std::string> optionalString(std::string_view name);
  std::optional<double> optionalNumber(std::string_view name, Bounds bounds = {});
  std::optional<long> optionalInteger(std::string_view name, Bounds bounds = {});
  std::optional<bool> optionalBoolean(std::string_view name);

  // A string that must be one of `allowed` (required, or with a default).
  std::string oneOf(std::string_view name, std::initializer_list<std::string_view> allowed);
  std::string oneOf(std::string_view name, std::initializer_list<std::string_view> allowed, Default fallback);
  std::optional<std::string> optionalOneOf(std::string_view name, std::initializer_list<std::string_view> allowed);

  // A string checked against a pattern (required, default or optional).
  std::string matching(std::string_view name, const Pattern& pattern);
  std::string matching(std::string_view name, const Pattern& pattern, Default fallback);
  std::optional<std::string> optionalMatching(std::string_view name, const Pattern& pattern);

  // Whether a property was written at all (marks it as known).
  bool has(std::string_view name);

  // The raw value of a property, marking it known (nullptr when absent).
  const kdl::Value* raw(std::string_view name);

  // Child nodes.
  const std::vector<ChildDescriptor>& children() const { return children_; }
  void noChildren();  // "takes no children" when there are any

  // Records an issue at a path ("" is the record itself).
  void issue(std::string path, std::string message);
  const std::vector<Issue>& issues() const { return issues_; }

  // Reports properties nobody asked for (strict kinds); called by the loader.
  void finish();

 private:
  const kdl::Value* take(std::string_view name);
  void typeIssue(std::string_view name, std::string_view expected, const kdl::Value& found);
  bool checkBounds(std::string_view name, double value, const Bounds& bounds);

  std::string kind_, id_;
  std::vector<kdl::Property> properties_;
  std::vector<ChildDescriptor> children_;
  std::set<std::string, std::less<>> asked_;
  std::vector<Issue> issues_;
  bool strict_;
};

// One record kind: its node name, whether unknown properties are errors,
// and how a node becomes its record. `build` returns the record, type-erased.
struct KindSchema {
  std::string name;
  std::function<std::shared_ptr<const void>(Fields&)> build;
  bool strict = true;
};

template <class Record, class Build>
KindSchema recordKind(std::string name, Build build, bool strict = true) {
  return KindSchema{std::move(name),
                    [build](Fields& f) -> std::shared_ptr<const void> {
                      return std::make_shared<const Record>(build(f));
                    },
                    strict};
}

// Describes a value for messages: "the string "x"", "the number 3", "#true".
std::string describeValue(const kdl::Value& v);

// Joins strings with a separator.
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// The palette-token pattern: "--" then word characters or hyphens.
const Pattern& paletteTokenPattern();

}  // namespace jamboree::content
