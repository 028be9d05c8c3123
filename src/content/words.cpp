/*
 * Holds the parts of word parsing that do not depend on the word type, called by the parseWords
 * template for each child. The checks report an issue at the child's path and return false, upon
 * which parseWords skips that child and goes on. Placeholder filling comes last, once the
 * arguments have proved to be numbers.
 */
#include "content/words.hpp"

#include "content/kdl/kdl.hpp"

namespace jamboree::content {
namespace detail {

static std::string childPath(size_t index) { return "children." + std::to_string(index); }

bool checkWordProperties(Fields& fields, const ChildDescriptor& child, size_t index, std::string_view label,
                         WordText withText) {
  const std::string word = std::string(label) + " \"" + child.name + "\"";
  // Kinds that build their own text refuse any property; just the first one found is named.
  if (withText == WordText::None) {
    if (!child.props.empty()) {
      fields.issue(childPath(index), word + ": takes no properties (found " + child.props.front().key + "=)");
      return false;
    }
    return true;
  }
  // The size test comes first because front() on an empty list is undefined. parseWords relies on
  // this check when it reads the first property's string.
  bool ok = child.props.size() == 1 && child.props.front().key == "text" &&
            child.props.front().value.isString() && !child.props.front().value.string.empty();
  if (!ok) {
    fields.issue(childPath(index), word + ": needs text=\"...\" (a non-empty string) and no other property");
    return false;
  }
  return true;
}

bool checkWordArguments(Fields& fields, const ChildDescriptor& child, size_t index, std::string_view label,
                        int count, std::vector<double>& numbers) {
  bool ok = child.args.size() == static_cast<size_t>(count);
  for (const kdl::Value& v : child.args) ok = ok && v.isNumber();
  if (!ok) {
    fields.issue(childPath(index), std::string(label) + " \"" + child.name + "\": expected " +
                                       std::to_string(count) + " number argument(s)");
    return false;
  }
  // Numbers are appended only after every argument has passed, so a failed check leaves the
  // caller's list as it was.
  for (const kdl::Value& v : child.args) numbers.push_back(v.number);
  return true;
}

void unknownWord(Fields& fields, const ChildDescriptor& child, size_t index, std::string_view label,
                 const std::vector<std::string>& known) {
  fields.issue(childPath(index),
               "unknown " + std::string(label) + " \"" + child.name + "\" (known: " + join(known, ", ") + ")");
}

}  // namespace detail

std::string fillArgumentPlaceholders(std::string_view text, std::span<const double> args, Fields& fields,
                                     const std::string& path) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '{') {
      size_t j = i + 1;
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      // Needs at least one digit and a closing brace right after. For "{12}" j stops at the brace,
      // while "{suit}" has no digit and is copied character by character.
      if (j > i + 1 && j < text.size() && text[j] == '}') {
        std::string_view digits = text.substr(i + 1, j - i - 1);
        size_t n = 0;
        // More than nine digits count as unknown, which keeps n from wrapping round to a valid
        // index.
        bool overflow = digits.size() > 9;
        if (!overflow)
          for (char c : digits) n = n * 10 + static_cast<size_t>(c - '0');
        if (!overflow && n < args.size()) {
          out += kdl::formatNumber(args[n]);
        } else {
          fields.issue(path, "unknown argument placeholder \"" + std::string(text.substr(i, j - i + 1)) + "\"");
          out += text.substr(i, j - i + 1);
        }
        // Continues behind the closing brace, so filled-in text is never scanned for placeholders
        // again.
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

}  // namespace jamboree::content
