/*
 * Compiles sheet text into a Sheet and tests selector chains against element paths. compileSheet()
 * strips comments, cuts the text into blocks and gathers the variables of every :root block plus
 * the host's before it compiles the other blocks, since declarations are stored with variables
 * already substituted. Compiled blocks sit in one process-wide cache and are shared between sheets
 * by pointer. A refused selector or declaration ends the compile with a SheetError. The rules are
 * sorted first and indexed by key afterwards.
 */
#include "decl/css/sheet.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/cascade.hpp"
#include "decl/css/error.hpp"
#include "decl/css/text.hpp"

namespace jamboree::css {

namespace {

const char* const kSupported = "supported: descendant chains, `.class`, `type`, `:pressed` and `:hover`";

// Both views point into the text given to splitBlocks(), so that text has to outlive the blocks;
// compileSheet() keeps its stripped copy in a local for this.
struct Block {
  std::string_view prelude, body;
};

// Splits text into blocks; braces nest. Text after the last block is ignored.
std::vector<Block> splitBlocks(std::string_view text) {
  std::vector<Block> out;
  std::size_t at = 0;
  while (at < text.size()) {
    auto open = text.find('{', at);
    if (open == std::string_view::npos) break;
    int depth = 1;
    std::size_t i = open + 1;
    // Ends one past the matching brace, which is why the body is cut at `i - 1`: in `x{ab}` open
    // is 1 and i ends at 5, so the body is the 2 characters from index 2.
    for (; i < text.size() && depth > 0; i++) {
      if (text[i] == '{') depth++;
      else if (text[i] == '}') depth--;
    }
    std::string_view prelude = trim(text.substr(at, open - at));
    if (depth > 0)
      throw SheetError("sheet: the block `" + std::string(prelude.substr(0, 60)) +
                       "` is never closed; close it with }");
    out.push_back({prelude, text.substr(open + 1, i - 1 - open - 1)});
    at = i;
  }
  return out;
}

// `name: value` pieces of a body; a piece without a colon is skipped.
std::vector<std::pair<std::string_view, std::string_view>> declarations(std::string_view body) {
  std::vector<std::pair<std::string_view, std::string_view>> out;
  std::size_t i = 0;
  while (i <= body.size()) {
    auto semi = body.find(';', i);
    std::string_view piece = body.substr(i, semi == std::string_view::npos ? std::string_view::npos : semi - i);
    auto colon = piece.find(':');
    if (colon != std::string_view::npos) out.emplace_back(trim(piece.substr(0, colon)), trim(piece.substr(colon + 1)));
    if (semi == std::string_view::npos) break;
    i = semi + 1;
  }
  return out;
}

// The variables in force, and their names in the order they were defined.
struct Scope {
  Variables vars;
  std::vector<std::string> order;
  void set(const std::string& name, const std::string& value) {
    if (vars.insert_or_assign(name, value).second) order.push_back(name);
  }
};

// Replaces each `var(name)` with the variable's text. Everything up to the first `)` counts as the
// name, so there is no fallback form, and inserted text isn't scanned again. A `var(` without a
// `)` stays as written.
std::string substituteVars(std::string_view value, const Scope& scope, const std::string& where) {
  std::string out;
  std::size_t i = 0;
  while (true) {
    auto at = value.find("var(", i);
    if (at == std::string_view::npos) break;
    auto close = value.find(')', at);
    if (close == std::string_view::npos) break;
    std::string name(trim(value.substr(at + 4, close - at - 4)));
    auto it = scope.vars.find(name);
    if (it == scope.vars.end()) {
      std::string near = nearName(name, scope.order);
      throw SheetError(where + ": undefined `" + name + "`; " +
                       (near.empty() ? "define it in :root" : "did you mean `" + near + "`?"));
    }
    out.append(value.substr(i, at - i));
    out += it->second;
    i = close + 1;
  }
  out.append(value.substr(i));
  return out;
}

// The whole text has to fit: an optional sign, digits with at most one dot, an optional `px`. So
// `12`, `-.5px` and `+3px` pass, while `px`, `.` and `1e3` don't.
bool isPxNumber(std::string_view arg) {
  std::string_view body = arg;
  if (body.size() > 2 && body.substr(body.size() - 2) == "px") body.remove_suffix(2);
  if (!body.empty() && (body[0] == '-' || body[0] == '+')) body.remove_prefix(1);
  bool digits = false, dot = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') digits = true;
    else if (c == '.' && !dot) dot = true;
    else return false;
  }
  return digits;
}

// Has to run after substituteVars(), because the arguments must already be numbers: `max(12px,
// var(--touch-size))` with the variable at 44px arrives here as `max(12px, 44px)` and leaves as
// `44px`.
std::string substituteMax(const std::string& value, const std::string& where) {
  std::string out;
  std::size_t i = 0;
  while (true) {
    auto at = value.find("max(", i);
    if (at == std::string::npos) break;
    auto close = value.find(')', at);
    if (close == std::string::npos) close = value.size();
    // Lets a list of negative numbers work. It can't reach the output: splitTopLevel() returns at
    // least one piece, and an empty piece is refused.
    double best = -INFINITY;
    for (auto arg : splitTopLevel(std::string_view(value).substr(at + 4, close - at - 4), ',')) {
      // Nested parentheses are not allowed, so a "(" makes the argument bad.
      std::string_view a = trim(arg);
      if (!isPxNumber(a))
        throw SheetError(where + ": `max()` argument `" + std::string(a) +
                         "` isn't a px number; use px values or var()s that resolve to px");
      best = std::max(best, leadingNumber(a));
    }
    out.append(value, i, at - i);
    out += shortNumber(best) + "px";
    i = close + 1;
  }
  // After an unclosed `max(`, i is one past the end, where append() would throw out_of_range.
  if (i < value.size()) out.append(value, i);
  return out;
}

[[noreturn]] void unknownProperty(const std::string& where, std::string_view name, const Registry& props) {
  if (name == "color")
    throw SheetError(where + ": `color` isn't a property; use `font-color` (text) or `background-color` (fills)");
  std::string near = nearName(name, props.names());
  throw SheetError(where + ": `" + std::string(name) + "` isn't a property; " +
                   (near.empty() ? "register it with defineProp before createUi" : "did you mean `" + near + "`?"));
}

// Reads a body's declarations: substitute, then check against the registry.
std::vector<Decl> readDecls(std::string_view body, const Scope& scope, const Registry& props,
                            const std::string& where) {
  std::vector<Decl> out;
  for (auto [name, raw] : declarations(body)) {
    // Substitution comes first so that the keyword check and the stored text see the final value.
    // An undefined variable is therefore reported ahead of an unknown property name.
    std::string value = substituteMax(substituteVars(raw, scope, where), where);
    int id = props.find(name);
    if (id < 0) unknownProperty(where, name, props);
    const PropDef& def = props[static_cast<PropId>(id)];
    std::string_view v = trim(value);
    // `inherit` passes for every property, even when its keyword list doesn't name it. With an
    // empty list the value isn't checked here and is just kept as text.
    if (!def.allowed.empty() && v != "inherit" &&
        std::find(def.allowed.begin(), def.allowed.end(), v) == def.allowed.end()) {
      std::string near = nearName(v, def.allowed);
      std::string list;
      for (auto& k : def.allowed) list += (list.empty() ? "" : ", ") + k;
      throw SheetError(where + ": `" + std::string(v) + "` isn't a `" + def.name + "` value; " +
                       (near.empty() ? "use one of: " + list : "did you mean `" + near + "`?"));
    }
    // Each part has to start with `all` or a registered property. `opacity 1s cubic-bezier(0, 0,
    // 1, 1), scale 2s` splits into two parts, and `opacity` and `scale` are looked up; times and
    // easings aren't checked here.
    if (id == Transition && v != "none" && v != "inherit") {
      for (auto part : splitTopLevel(v, ',')) {
        auto words = tokens(part);
        if (words.empty()) continue;
        if (words[0] != "all" && props.find(words[0]) < 0) unknownProperty(where + " transition", words[0], props);
      }
    }
    out.push_back({static_cast<PropId>(id), std::string(v)});
  }
  return out;
}

bool isNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Reads one step without whitespace: `button.big:pressed` becomes type `button` with classes `big`
// and `:pressed`. The searches at the top exist for their specific messages, and `:not(` has to be
// tested before the plain parenthesis, which would catch it too.
Compound parseCompound(std::string_view text, const std::string& where) {
  auto refuse = [&](const std::string& what) { throw SheetError(where + ": " + what + "; " + kSupported); };
  if (text.find(":not(") != std::string_view::npos)
    throw SheetError(where + ": `:not(...)` isn't supported; style the default and override on the class; " +
                     kSupported);
  if (text.find('(') != std::string_view::npos || text.find(')') != std::string_view::npos)
    refuse("a functional pseudo-class isn't supported");
  if (text.find_first_of(">+~") != std::string_view::npos)
    refuse("a child or sibling combinator (`>` `+` `~`) isn't supported");
  if (text.find('#') != std::string_view::npos) refuse("an `#id` selector isn't supported");
  if (text.find('[') != std::string_view::npos || text.find(']') != std::string_view::npos)
    refuse("an `[attr]` selector isn't supported");
  auto unsupported = [&]() { refuse("unsupported selector `" + std::string(text) + "`"); };

  Compound c;
  std::size_t i = 0;
  if (i < text.size() && text[i] == '*') {
    c.type = "*";
    i++;
  } else {
    while (i < text.size() && isNameChar(text[i])) i++;
    c.type = std::string(text.substr(0, i));
  }
  while (i < text.size()) {
    char mark = text[i++];
    std::size_t start = i;
    while (i < text.size() && isNameChar(text[i])) i++;
    std::string name(text.substr(start, i - start));
    if (name.empty() || (mark != '.' && mark != ':')) unsupported();
    if (mark == '.') {
      c.classes.push_back(name);
      continue;
    }
    if (name != "pressed" && name != "hover") {
      static const std::vector<std::string> pseudo = {"pressed", "hover"};
      std::string near = nearName(name, pseudo);
      throw SheetError(where + ": unknown pseudo-class `:" + name + "`; " +
                       (near.empty() ? "" : "did you mean `:" + near + "`? ") + kSupported);
    }
    // The colon keeps `:pressed` apart from a class written `.pressed`, while compoundMatches()
    // can still look both up in the same list of element classes.
    c.classes.push_back(":" + name);
  }
  if (c.type.empty() && c.classes.empty()) unsupported();
  return c;
}

bool compoundMatches(const Compound& c, const Element& e) {
  if (!c.type.empty() && c.type != "*" && c.type != e.type) return false;
  for (auto& cls : c.classes)
    if (std::find(e.classes.begin(), e.classes.end(), cls) == e.classes.end()) return false;
  return true;
}

// One block compiled, shared by every sheet that holds the same block text
// under the same variables.
struct CompiledBlock {
  std::vector<std::shared_ptr<const Rule>> rules;
  std::shared_ptr<const Keyframes> keyframes;
};

// Gives the position as a fraction, so `50%` is 0.5; `120%` would be 1.2 and is refused like an
// unknown word.
double framePosition(std::string_view sel, const std::string& where) {
  if (sel == "from") return 0;
  if (sel == "to") return 1;
  if (!sel.empty() && sel.back() == '%' && isPxNumber(sel.substr(0, sel.size() - 1))) {
    double p = leadingNumber(sel) / 100;
    if (p >= 0 && p <= 1) return p;
  }
  throw SheetError(where + ": unknown frame `" + std::string(sel) + "`; use from, to or a percentage from 0% to 100%");
}

CompiledBlock compileBlock(const Block& block, const Scope& scope, const Registry& props) {
  CompiledBlock out;
  // The prefix is 10 characters long, which the substr(10) below relies on. Other at-rules fall
  // through to the selector path, where the `@` is refused.
  if (block.prelude.rfind("@keyframes", 0) == 0) {
    auto kf = std::make_shared<Keyframes>();
    kf->name = std::string(trim(block.prelude.substr(10)));
    std::string where = "@keyframes " + kf->name;
    if (kf->name.empty()) throw SheetError("@keyframes: a keyframes block has no name; write @keyframes name { ... }");
    for (auto& frame : splitBlocks(block.body)) {
      auto decls = readDecls(frame.body, scope, props, where);
      for (auto sel : splitTopLevel(frame.prelude, ',')) kf->frames.push_back({framePosition(trim(sel), where), decls});
    }
    // Stable, so frames at the same position keep their written order.
    std::stable_sort(kf->frames.begin(), kf->frames.end(), [](const Frame& a, const Frame& b) { return a.at < b.at; });
    out.keyframes = std::move(kf);
    return out;
  }
  std::vector<Decl> decls;
  bool first = true;
  for (auto sel : splitTopLevel(block.prelude, ',')) {
    std::string text(trim(sel));
    std::string where = "rule \"" + text + "\"";
    auto rule = std::make_shared<Rule>(parseSelector(text, where));
    // The body is read once, with the first selector named in any error, and the result is copied
    // to the rules of the other selectors.
    if (first) decls = readDecls(block.body, scope, props, where);
    first = false;
    rule->decls = decls;
    out.rules.push_back(std::move(rule));
  }
  return out;
}

// Compiled blocks by (registry, its version, every variable) and block text.
struct BlockCache {
  std::map<std::string, std::unordered_map<std::string, CompiledBlock>> byScope;
};

BlockCache& blockCache() {
  static BlockCache cache;
  return cache;
}

// Holds all that a block's compiled form depends on besides its own text. Variables is an ordered
// map, so equal sets give equal keys whatever order they were defined in.
std::string scopeKey(const Scope& scope, const Registry& props) {
  std::string key = std::to_string(props.identity()) + ":" + std::to_string(props.version()) + "\n";
  for (auto& [name, value] : scope.vars) key += name + ":" + value + "\n";
  return key;
}

}  // namespace

std::string stripComments(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto at = text.find("/*", i);
    if (at == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, at - i));
    auto end = text.find("*/", at + 2);
    i = end == std::string_view::npos ? text.size() : end + 2;
  }
  return out;
}

Variables rootVariables(std::string_view text) {
  Variables vars;
  std::string clean = stripComments(text);
  for (auto& block : splitBlocks(clean)) {
    if (block.prelude != ":root") continue;
    for (auto [name, value] : declarations(block.body))
      if (name.substr(0, 2) == "--") vars[std::string(name)] = std::string(value);
  }
  return vars;
}

Rule parseSelector(std::string_view selector, const std::string& where) {
  Rule rule;
  rule.sel = std::string(trim(selector));
  std::size_t i = 0;
  std::string_view s = rule.sel;
  while (i < s.size()) {
    while (i < s.size() && isSpace(s[i])) i++;
    std::size_t start = i;
    while (i < s.size() && !isSpace(s[i])) i++;
    if (i > start) rule.chain.push_back(parseCompound(s.substr(start, i - start), where));
  }
  if (rule.chain.empty()) throw SheetError(where + ": unsupported selector ``; " + std::string(kSupported));
  // `.panel button:pressed` scores 10 + 10 + 1 = 21.
  for (auto& c : rule.chain) rule.spec += static_cast<int>(c.classes.size()) * 10 + (c.type.empty() || c.type == "*" ? 0 : 1);
  return rule;
}

// Walks from the node outward. Taking the nearest fitting ancestor for each step is enough because
// descendant is the only relation: a nearer pick leaves more ancestors for the outer steps. With
// the chain panel, row, label on the path panel, row, row, label, the inner row is taken and the
// search goes on outward to panel.
bool matches(const std::vector<Compound>& chain, std::span<const Element> path) {
  if (chain.empty() || path.empty()) return false;
  if (!compoundMatches(chain.back(), path.back())) return false;
  std::size_t at = path.size() - 1;  // the next ancestor to look at is at - 1
  for (std::size_t k = chain.size() - 1; k-- > 0;) {
    bool found = false;
    while (at > 0) {
      at--;
      if (compoundMatches(chain[k], path[at])) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// Null when no rule is filed under the key. A rule found here is only a candidate for matches(),
// since the key covers just one part of its last compound.
const std::vector<int>* Sheet::rulesKeyedBy(std::string_view key) const {
  auto it = keyed_.find(key);
  return it == keyed_.end() ? nullptr : &it->second;
}

const Keyframes* Sheet::keyframes(std::string_view name) const {
  auto it = keyframes_.find(name);
  return it == keyframes_.end() ? nullptr : it->second.get();
}

SheetPtr compileSheet(std::string_view text, const Variables& host, const Registry& props) {
  std::string clean = stripComments(text);
  auto blocks = splitBlocks(clean);

  Scope scope;
  // A pass of its own, so a rule may use a variable from a :root block further down.
  for (auto& block : blocks) {
    if (block.prelude != ":root") continue;
    for (auto [name, value] : declarations(block.body)) scope.set(std::string(name), std::string(value));
  }
  for (auto& [name, value] : host) scope.set(name, value);

  auto sheet = std::make_shared<Sheet>();
  // A plain pointer, so the registry has to outlive the sheet.
  sheet->registry_ = &props;
  sheet->registryVersion_ = props.version();
  sheet->variables_ = scope.vars;

  // Scopes pile up as the touch size or host variables change; a handful is
  // all a game session uses, so past that the cache starts over.
  auto& byScope = blockCache().byScope;
  std::string scopeName = scopeKey(scope, props);
  // Clearing has to come before `cached` is taken, or that reference would dangle. Sheets compiled
  // earlier keep their rules, which they hold by shared pointer.
  if (byScope.size() >= 32 && byScope.find(scopeName) == byScope.end()) byScope.clear();
  auto& cached = byScope[scopeName];
  int order = 0;
  for (auto& block : blocks) {
    if (block.prelude == ":root") continue;
    std::string key = std::string(block.prelude) + "{" + std::string(block.body);
    auto it = cached.find(key);
    // compileBlock() runs before the insertion, so a block that throws isn't cached.
    if (it == cached.end()) it = cached.emplace(std::move(key), compileBlock(block, scope, props)).first;
    const CompiledBlock& compiled = it->second;
    if (compiled.keyframes) sheet->keyframes_.insert_or_assign(compiled.keyframes->name, compiled.keyframes);
    for (auto& rule : compiled.rules) {
      sheet->rules_.push_back({rule, order++});
      for (auto& c : rule->chain)
        if (!c.type.empty() && c.type != "*" &&
            std::find(sheet->elementTypes_.begin(), sheet->elementTypes_.end(), c.type) == sheet->elementTypes_.end())
          sheet->elementTypes_.push_back(c.type);
    }
  }
  std::stable_sort(sheet->rules_.begin(), sheet->rules_.end(), [](const SheetRule& a, const SheetRule& b) {
    return a.rule->spec != b.rule->spec ? a.rule->spec < b.rule->spec : a.order < b.order;
  });
  // Runs after the sort because the stored indices are sorted positions. Each rule is filed once:
  // `button.big:pressed` under `big`, its first class, `button` under `<button`, and `*` with the
  // universal rules. The `<` keeps type keys apart from class names.
  for (std::size_t i = 0; i < sheet->rules_.size(); i++) {
    const Compound& last = sheet->rules_[i].rule->chain.back();
    int index = static_cast<int>(i);
    if (!last.classes.empty()) sheet->keyed_[last.classes.front()].push_back(index);
    else if (!last.type.empty() && last.type != "*") sheet->keyed_["<" + last.type].push_back(index);
    else sheet->universal_.push_back(index);
  }
  return sheet;
}

void clearBlockCache() { blockCache().byScope.clear(); }

}  // namespace jamboree::css
