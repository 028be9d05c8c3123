// Word lists: behaviour written as child nodes, one word per child.
//
//   shoot 4
//   turn-coins 3 text="Gain {0} coins at the end of every turn"
//
// A vocabulary maps each word name to its argument count and a builder that
// makes the word record from the numbers. `parseWords` is the schema of a
// record's children for kinds that carry words.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/schema.hpp"

namespace jamboree::content {

template <class Word>
struct WordSpec {
  std::string name;
  int argCount;
  std::function<Word(std::span<const double> args)> build;
};

// Word names in the order they are listed in messages.
template <class Word>
using Vocabulary = std::vector<WordSpec<Word>>;

// Whether the words of a kind carry their own `text=` (required when they do).
enum class WordText { None, Required };

namespace detail {

// Checks a child's properties against the kind's text rule; false (with an
// issue) when they are wrong.
bool checkWordProperties(Fields& fields, const ChildDescriptor& child, size_t index,
                         std::string_view label, WordText withText);

// Checks the arguments are `count` numbers; false (with an issue) otherwise.
bool checkWordArguments(Fields& fields, const ChildDescriptor& child, size_t index,
                        std::string_view label, int count, std::vector<double>& numbers);

void unknownWord(Fields& fields, const ChildDescriptor& child, size_t index, std::string_view label,
                 const std::vector<std::string>& known);

}  // namespace detail

// Fills {N} placeholders with argument N in its shortest decimal form. A
// placeholder with no such argument stays as written and is reported as an
// issue at `path`. Other brace forms ({suit}, {pair}) are left alone.
std::string fillArgumentPlaceholders(std::string_view text, std::span<const double> args, Fields& fields,
                                     const std::string& path);

template <class Word>
std::vector<Word> parseWords(Fields& fields, const Vocabulary<Word>& vocabulary, std::string_view label,
                             WordText withText) {
  std::vector<Word> words;
  const std::vector<ChildDescriptor>& children = fields.children();
  for (size_t i = 0; i < children.size(); ++i) {
    const ChildDescriptor& child = children[i];
    if (!detail::checkWordProperties(fields, child, i, label, withText)) continue;
    const WordSpec<Word>* spec = nullptr;
    for (const WordSpec<Word>& s : vocabulary)
      if (s.name == child.name) spec = &s;
    if (!spec) {
      std::vector<std::string> known;
      for (const WordSpec<Word>& s : vocabulary) known.push_back(s.name);
      detail::unknownWord(fields, child, i, label, known);
      continue;
    }
    std::vector<double> args;
    if (!detail::checkWordArguments(fields, child, i, label, spec->argCount, args)) continue;
    Word word = spec->build(args);
    if (withText == WordText::Required) {
      if constexpr (requires { word.text = std::string(); }) {
        const std::string& text = child.props.front().value.string;
        word.text = fillArgumentPlaceholders(text, args, fields, "children." + std::to_string(i));
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

}  // namespace jamboree::content
