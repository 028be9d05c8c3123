// The shared sheet's :root as the game's palette, and the tuning blocks views
// keep in sheets of their own.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "decl/css/sheet.hpp"
#include "decl/css/value.hpp"

namespace jamboree::css {

// The shared sheet (src/screens/shared.css) compiled into the game.
std::string_view sharedSheetText();
// Its :root variables, read once.
const Variables& sharedVariables();

// The colour of a :root variable of `vars`: "--gold", "var(--gold)" or a
// literal "#ffcf3a" all read through here. Throws SheetError
// "tokens: no `{name}` in shared.css :root; add it there" or "bad colour: …".
Value colorToken(const Variables& vars, std::string_view nameOrColor);
// token(--name) on the shared sheet.
Value token(std::string_view nameOrColor);

// One block of a view's own sheet, read by simple block matching: a selector
// of word characters, dots and dashes, a body without nested braces
// (`arrival.css`: `.arrival { --first-at-s: 0.45; --cheer: "yeehaw"; }`).
class TuningBlock {
 public:
  // Throws SheetError "{sheet}: no block `{block}`; add {block} { ... }".
  static TuningBlock read(std::string_view sheetName, std::string_view text, std::string_view block);

  // Every variable of the block ("--first-at-s" -> "0.45").
  const Variables& variables() const { return vars_; }
  // A number, with an optional px or s (ms is read as seconds): throws
  // "{sheet}: {name} in {block} is not a number" or "{sheet}: no {name} in {block}".
  double number(std::string_view name) const;
  // A word, surrounding double quotes removed; throws "{sheet}: no {name} in {block}".
  std::string word(std::string_view name) const;
  // A colour, through the shared tokens (`var(--gold)` or a literal).
  Value color(std::string_view name) const;
  // Plays the named sound unless the word is `none` or empty.
  void playSound(std::string_view name, const std::function<void(const std::string&)>& play) const;

 private:
  const std::string& raw(std::string_view name) const;
  std::string sheet_, block_;
  Variables vars_;
};

}  // namespace jamboree::css
