/*
 * Keeps the table of style properties that the sheet language knows, giving each a numeric id, a
 * type, an initial value and flags for blending and inheritance. A registry fills itself with the
 * built-in rows on construction, and define() then adds or replaces entries, reading the initial
 * value at once so that a bad one fails there. Values are parsed by id through the entry's own
 * parser or its type's. Each registry's identity and version let caches elsewhere notice when ids
 * or definitions may have changed.
 */
#include "decl/css/registry.hpp"

#include <atomic>

#include "decl/css/error.hpp"

namespace jamboree::css {

namespace {

using T = ValueType;

// Builds one table row. It sets no custom parser, so values of these properties are read according
// to their type.
PropDef def(std::string name, T type, std::string initial, bool blend, bool inherit = false,
            std::vector<std::string> allowed = {}, Drawing drawing = Drawing::None) {
  PropDef d;
  d.name = std::move(name);
  d.type = type;
  d.initial = std::move(initial);
  d.blend = blend;
  d.inherit = inherit;
  d.allowed = std::move(allowed);
  d.drawing = drawing;
  return d;
}

// PROPS: the built-in table, in the order of `Prop`.
std::vector<PropDef> builtIns() {
  const bool blend = true, inherit = true;
  return {
      def("display", T::Keyword, "flex", false, false, {"flex", "none"}),
      def("position", T::Keyword, "static", false, false, {"static", "absolute"}),
      def("left", T::Length, "0", blend),
      def("top", T::Length, "0", blend),
      def("width", T::Length, "auto", blend),
      def("height", T::Length, "auto", blend),
      def("max-width", T::Length, "auto", blend),
      def("padding", T::Box, "0 0 0 0", false),
      def("gap", T::Number, "0", blend),
      def("flex-direction", T::Keyword, "column", false, false, {"row", "column"}),
      def("justify-content", T::Keyword, "flex-start", false, false,
          {"flex-start", "center", "flex-end", "space-between"}),
      def("align-items", T::Keyword, "stretch", false, false, {"stretch", "flex-start", "center", "flex-end"}),
      def("flex-grow", T::Number, "0", blend),
      def("flex-wrap", T::Keyword, "nowrap", false, false, {"nowrap", "wrap"}),
      def("flex-shrink", T::Number, "0", blend),
      def("flex-basis", T::Length, "auto", blend),
      def("overflow", T::Keyword, "visible", false, false, {"visible", "scroll", "hidden"}),
      def("overflow-clip-margin", T::Number, "0", blend),
      def("render-cull", T::Keyword, "none", false, false, {"none", "auto"}),
      def("render-cache", T::Keyword, "none", false, false, {"none", "auto"}),
      def("scrollbar-color", T::Color, "#ffffff", blend),
      def("scrollbar-track-color", T::Color, "#1e0f0a", blend),
      def("scroll-home", T::Number, "-1", blend),
      def("scroll-reach", T::Number, "-1", blend),
      def("scroll-glide", T::Keyword, "none", false),
      def("pointer-events", T::Keyword, "none", false, false, {"none", "auto"}),
      def("hold-delay", T::Time, "0.6", false),
      def("tap-sound", T::Keyword, "none", false),
      def("background-color", T::Color, "none", blend, false, {}, Drawing::Paint),
      def("border-color", T::Color, "none", blend, false, {}, Drawing::Paint),
      def("border-width", T::Number, "0", blend, false, {}, Drawing::Paint),
      def("panel-art", T::Keyword, "none", false, false, {}, Drawing::Paint),
      def("image-scale", T::Number, "2", blend),
      def("font-family", T::Keyword, "monospace", false, inherit),
      def("font-size", T::Number, "18", blend, inherit),
      def("font-weight", T::Keyword, "normal", false, inherit, {"normal", "bold"}),
      def("font-color", T::Color, "#ffffff", blend, inherit),
      def("text-align", T::Keyword, "left", false, inherit, {"left", "center", "right"}),
      def("text-wrap", T::Keyword, "nowrap", false, inherit, {"wrap", "nowrap"}),
      def("letter-spacing", T::Number, "0", blend, inherit),
      def("line-height", T::Number, "auto", blend, inherit),
      def("text-render", T::Keyword, "canvas", false, false, {"canvas", "bitmap"}),
      def("text-stroke-color", T::Color, "none", blend, inherit),
      def("text-stroke-width", T::Number, "0", blend, inherit),
      def("mark-stroke-color", T::Color, "none", blend, inherit),
      def("mark-stroke-width", T::Number, "0", blend, inherit),
      def("opacity", T::Number, "1", blend),
      def("scale", T::Pair, "1 1", blend),
      def("translate", T::Pair, "0 0", blend),
      def("rotate", T::Degrees, "0", blend),
      def("transition", T::Keyword, "none", false),
      def("animation", T::Keyword, "none", false),
  };
}

// Registries built the same way go through the same number of definitions, so a version can't tell
// them apart; this number can. The counter is atomic, so registries built on different threads
// still get different numbers.
std::uint64_t nextIdentity() {
  static std::atomic<std::uint64_t> counter{1};
  return counter++;
}

}  // namespace

Registry::Registry() : identity_(nextIdentity()) {
  // Ids are handed out in table order, starting with `display` at 0 and `position` at 1. The enum
  // constants used as ids elsewhere depend on this, so a row added or moved in the table needs the
  // same change in `Prop`. A repeated name would reuse its first id and shift the rows after it.
  for (auto& d : builtIns()) define(std::move(d));
}

PropId Registry::define(PropDef d) {
  if (d.name.empty()) throw SheetError("defineProp: a property needs a name; pass one");
  auto it = index_.find(d.name);
  // Redefining a known name keeps its id, so ids already stored in values, tracks and tweens still
  // point at the same property.
  PropId id = it != index_.end() ? it->second : static_cast<PropId>(props_.size());
  if (it == index_.end()) {
    props_.push_back(PropDef());
    names_.push_back(d.name);
    index_.emplace(d.name, id);
  }
  // Copied because `d` is moved from on the next line and the error message still needs the name.
  std::string name = d.name;
  // The entry must be in place before its initial value is read, since parse() takes the type and
  // custom parser from props_[id].
  props_[id] = std::move(d);
  try {
    props_[id].initialValue = parse(id, props_[id].initial);
  } catch (const SheetError& e) {
    throw SheetError("defineProp(\"" + name + "\"): initial value: " + e.what() + "; give a valid initial value");
  }
  // Moves on after redefinitions as well as additions, so lists cached under the old version are
  // no longer found.
  version_++;
  return id;
}

// Returns -1 for an unknown name, so callers must test the result before using it as an index.
int Registry::find(std::string_view name) const {
  auto it = index_.find(std::string(name));
  return it == index_.end() ? -1 : it->second;
}

// The id isn't range checked and must come from this registry. A custom parser replaces the type's
// parser entirely; there is no fallback from one to the other.
Value Registry::parse(PropId id, std::string_view text) const {
  const PropDef& d = props_[id];
  if (d.parse) return d.parse(text);
  return parseValue(d.type, text);
}

Registry& registry() {
  // Built at the first call, so code that runs during static initialisation in other files can
  // already use it.
  static Registry game;
  return game;
}

PropId defineProp(std::string name, PropDef d) {
  // The name argument replaces any name already set in the definition.
  d.name = std::move(name);
  return registry().define(std::move(d));
}

std::vector<PropDef> sharedPropDefs() {
  // These rows are only descriptions until they are passed to define(). Their ids then depend on
  // what was defined before them, unlike the fixed ids of the built-in table.
  const bool blend = true, inherit = true;
  return {
      def("tint", T::Color, "#ffffff", blend, false, {}, Drawing::Apply),
      def("background-fade", T::Color, "none", blend, false, {}, Drawing::Paint),
      def("background-opacity", T::Number, "1", blend, false, {}, Drawing::Paint),
      def("glow-color", T::Color, "none", blend),
      def("glow-size", T::Number, "0", blend, false, {}, Drawing::Apply),
      def("corner-radius", T::Number, "0", blend, false, {}, Drawing::PaintAndApply),
      def("text-glow-color", T::Color, "none", blend, inherit),
      def("text-glow-size", T::Number, "0", blend, inherit, {}, Drawing::Apply),
      def("text-fade", T::Color, "none", blend, inherit, {}, Drawing::Apply),
      def("silhouette-bake", T::Number, "0", false),
      def("silhouette", T::Color, "none", false, false, {}, Drawing::Apply),
      def("blur", T::Number, "0", blend, false, {}, Drawing::Apply),
      def("sepia", T::Number, "0", false, false, {}, Drawing::Apply),
      def("ink-outline", T::Color, "none", false, false, {}, Drawing::Apply),
      def("grayscale", T::Number, "0", false, false, {}, Drawing::Apply),
  };
}

void defineSharedProps(Registry& into) {
  for (auto& d : sharedPropDefs())
    if (into.find(d.name) < 0) into.define(std::move(d));
}

// Tells whether a property is in the fixed layout group, which holds built-in ids only. Properties
// added later fall to the default and give false, while a redefined built-in keeps its id and so
// its answer.
bool isLayoutProp(PropId id) {
  switch (id) {
    case Display: case Position: case Left: case Top: case Width: case MaxWidth: case Height:
    case Padding: case Gap: case FlexDirection: case JustifyContent: case AlignItems: case FlexGrow:
    case FlexWrap: case FlexShrink: case FlexBasis: case Overflow: case ImageScale: case FontFamily:
    case FontSize: case TextWrap: case LetterSpacing: case LineHeight: case TextStrokeWidth:
    case MarkStrokeWidth:
      return true;
    default:
      return false;
  }
}

}  // namespace jamboree::css
