// KDL 2.0 documents as plain node trees.
//
//   kdl::Document doc = kdl::parse(text);
//   if (!doc.errors.empty()) { report doc.errors[0].message ... }
//   for (const kdl::Node& node : doc.output) { node.name, node.values, ... }
//
// Numbers are doubles; booleans and null keep their kind; type annotations
// such as (u8)12 or (name)node are kept on the value or node but nothing in
// the game reads them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kdl {

struct Value {
  enum class Kind { String, Number, Boolean, Null };
  Kind kind = Kind::Null;
  std::string string;     // Kind::String
  double number = 0;      // Kind::Number
  bool boolean = false;   // Kind::Boolean
  std::optional<std::string> type;  // the (annotation), when written

  static Value of(std::string s) { Value v; v.kind = Kind::String; v.string = std::move(s); return v; }
  static Value of(double n) { Value v; v.kind = Kind::Number; v.number = n; return v; }
  static Value ofBool(bool b) { Value v; v.kind = Kind::Boolean; v.boolean = b; return v; }
  static Value null() { return Value{}; }

  bool isString() const { return kind == Kind::String; }
  bool isNumber() const { return kind == Kind::Number; }
  bool isBoolean() const { return kind == Kind::Boolean; }
  bool isNull() const { return kind == Kind::Null; }
  bool operator==(const Value& o) const;
};

struct Property {
  std::string key;
  Value value;
  bool operator==(const Property&) const = default;
};

struct Node {
  std::string name;
  std::optional<std::string> type;
  std::vector<Value> values;         // positional arguments
  std::vector<Property> properties;  // key=value, in document order; a repeated key keeps its last value
  std::vector<Node> children;

  const Value* property(std::string_view key) const;
  bool operator==(const Node&) const = default;
};

struct Token {
  std::string text;                // the token as written (cut to a readable length)
  std::optional<int> startLine;    // 1-based; empty when there is no such token
  std::optional<int> startColumn;  // 1-based, in code points
};

struct ParseError {
  std::string message;
  Token token;          // where the parser stood
  Token previousToken;  // the last complete token before it
};

struct Document {
  std::vector<Node> output;
  std::vector<ParseError> errors;  // the parser stops at the first error
};

// Parses KDL 2.0 text. Never throws; a failure is reported in `errors` and
// `output` holds nothing.
Document parse(std::string_view text);

// Shortest decimal text that reads back as the same double: 3, 1.3, 0.5, 1e+21.
std::string formatNumber(double n);

// Writes nodes back as KDL 2.0 text (used by tools and round-trip tests).
std::string serialize(const std::vector<Node>& nodes);

}  // namespace kdl
