// Compiled style sheets.
//
// A sheet is a sequence of blocks `prelude { body }`: `:root` blocks of
// variables, `@keyframes name { from {…} 50% {…} to {…} }`, and rules whose
// prelude is a comma list of selectors. compileSheet() reads the text once
// (each block cached by the variables and its text), checks every
// declaration, and gives the rules sorted by specificity then position.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decl/css/registry.hpp"

namespace jamboree::css {

// Sheet variables by name ("--gold" -> "#ffcf3a"), in a fixed order.
using Variables = std::map<std::string, std::string>;

// One step of a selector chain: an element type ("" or "*" for any) and the
// classes it needs, pseudo-classes kept with their colon (":pressed").
struct Compound {
  std::string type;
  std::vector<std::string> classes;
};

struct Decl {
  PropId prop;
  std::string value;  // text with var() and max() already substituted
};

// A rule for one selector (a selector list gives one rule per selector).
struct Rule {
  std::string sel;              // the selector text
  std::vector<Compound> chain;  // descendant chain, outermost first
  int spec = 0;                 // 10 per class or pseudo-class, 1 per type
  std::vector<Decl> decls;      // in written order; a later one of a property wins
};

struct SheetRule {
  std::shared_ptr<const Rule> rule;
  int order = 0;  // position in the sheet
};

struct Frame {
  double at = 0;  // 0..1
  std::vector<Decl> decls;
};

// The frames of one property, its values parsed (built on first use).
struct Track {
  PropId prop;
  std::vector<std::pair<double, Value>> frames;
};

struct Keyframes {
  std::string name;
  std::vector<Frame> frames;  // sorted by position
  mutable std::vector<Track> tracks;
  mutable bool tracksBuilt = false;
};

// What matching needs to know of one node: its element type and classes
// (pseudo-classes included, with their colon). A node is styled from its path:
// the root's element first, the node's own last.
struct Element {
  std::string_view type;
  std::span<const std::string> classes;
};

struct OwnStyle;  // a node's cascaded part without inherited copies (cascade.hpp)

class Sheet {
 public:
  const Registry& registry() const { return *registry_; }
  std::uint64_t registryVersion() const { return registryVersion_; }
  // Sorted by specificity, then position.
  const std::vector<SheetRule>& rules() const { return rules_; }
  const Keyframes* keyframes(std::string_view name) const;
  const std::map<std::string, std::shared_ptr<const Keyframes>, std::less<>>& allKeyframes() const { return keyframes_; }
  // The variables in force: every :root (later wins), then the host's.
  const Variables& variables() const { return variables_; }
  // Element types named in selectors (the engine checks they exist).
  const std::vector<std::string>& elementTypes() const { return elementTypes_; }

  // Rule indices (into rules()) whose last compound names this class (with
  // its colon for a pseudo-class) or, written "<type", this element type;
  // and those whose last compound is only `*`. For matching.
  const std::vector<int>* rulesKeyedBy(std::string_view key) const;
  const std::vector<int>& universalRules() const { return universal_; }

  // Caches of the cascade: a node's own part by its path signature, and
  // parsed values by property and text.
  mutable std::unordered_map<std::string, Value> valueCache;
  mutable std::unordered_map<std::string, std::shared_ptr<const OwnStyle>> ownCache;

 private:
  friend std::shared_ptr<const Sheet> compileSheet(std::string_view, const Variables&, const Registry&);
  const Registry* registry_ = nullptr;
  std::uint64_t registryVersion_ = 0;
  std::vector<SheetRule> rules_;
  std::map<std::string, std::shared_ptr<const Keyframes>, std::less<>> keyframes_;
  Variables variables_;
  std::vector<std::string> elementTypes_;
  std::map<std::string, std::vector<int>, std::less<>> keyed_;
  std::vector<int> universal_;
};

using SheetPtr = std::shared_ptr<const Sheet>;

// Reads a sheet against a registry. `host` variables are laid over the
// sheet's :root ones (the engine passes its own and `--touch-size` there).
// Throws SheetError with a "{where}: {what}; {fix}" message on any fault.
SheetPtr compileSheet(std::string_view text, const Variables& host = {}, const Registry& props = registry());

// Only the :root variables of a sheet, raw (no var() substitution, no
// checks); the look table and tokens read the shared sheet through this.
Variables rootVariables(std::string_view text);

// Whether a rule's chain matches the last element of `path`.
bool matches(const std::vector<Compound>& chain, std::span<const Element> path);

// Parses one selector (no commas); throws SheetError naming `where`.
Rule parseSelector(std::string_view selector, const std::string& where);

// Removes /* comments */.
std::string stripComments(std::string_view text);

// Drops the block cache (tests and reloads that want a cold start).
void clearBlockCache();

}  // namespace jamboree::css
