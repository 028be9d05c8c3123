// The property registry: every style property a sheet may set, with how its
// text is read, its initial value, whether it blends and whether it inherits.
//
// The built-in table (PROPS) comes first, in a fixed order, so its ids are the
// constants of `Prop`; properties added with define() take the next ids. Every
// definition bumps the registry's version, which retires every cached cascade
// and compiled block made against the older table.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decl/css/value.hpp"

namespace jamboree::css {

using PropId = std::uint16_t;

// Ids of the built-in properties (their order in the table).
enum Prop : PropId {
  Display, Position, Left, Top, Width, Height, MaxWidth, Padding, Gap, FlexDirection,
  JustifyContent, AlignItems, FlexGrow, FlexWrap, FlexShrink, FlexBasis, Overflow,
  OverflowClipMargin, RenderCull, RenderCache, ScrollbarColor, ScrollbarTrackColor, ScrollHome,
  ScrollReach, ScrollGlide, PointerEvents, HoldDelay, TapSound, BackgroundColor, BorderColor,
  BorderWidth, PanelArt, ImageScale, FontFamily, FontSize, FontWeight, FontColor, TextAlign,
  TextWrap, LetterSpacing, LineHeight, TextRender, TextStrokeColor, TextStrokeWidth,
  MarkStrokeColor, MarkStrokeWidth, Opacity, Scale, Translate, Rotate, Transition, Animation,
  kBuiltInCount
};

// How a property draws (the engine reads these; the sheet language doesn't).
enum class Drawing : std::uint8_t {
  None,           // layout, input or text style: read directly by the engine
  Apply,          // apply() runs on every repaint of the node
  Paint,          // belongs to the panel background: a change redraws it
  PaintAndApply,  // both
};

struct PropDef {
  std::string name;
  ValueType type = ValueType::Number;
  std::string initial;                // initial value as sheet text ("none", "1 1", "auto")
  bool blend = false;                 // false: the value switches at the half-way point
  bool inherit = false;               // an undeclared value comes from the parent
  std::vector<std::string> allowed;   // keywords accepted (checked when a sheet is read); empty: any text
  Drawing drawing = Drawing::None;
  // The drawing effect, called by the engine with its own node.
  std::function<void(void* node, const Value& value)> apply;
  // Optional reader replacing the type's own parser.
  std::function<Value(std::string_view text)> parse;

  // Filled in by the registry.
  Value initialValue;
};

class Registry {
 public:
  // A registry holding the built-in table only.
  Registry();

  // Adds (or replaces) a property; throws SheetError for a bad initial value.
  PropId define(PropDef def);

  std::size_t size() const { return props_.size(); }
  const PropDef& operator[](PropId id) const { return props_[id]; }
  // -1 when the name isn't registered.
  int find(std::string_view name) const;
  const std::vector<std::string>& names() const { return names_; }
  std::uint64_t version() const { return version_; }
  // A number no other registry shares, so caches can tell registries apart.
  std::uint64_t identity() const { return identity_; }

  // Reads a value of property `id` (its own parser, else its type's).
  Value parse(PropId id, std::string_view text) const;

 private:
  std::vector<PropDef> props_;
  std::vector<std::string> names_;
  std::unordered_map<std::string, PropId> index_;
  std::uint64_t version_ = 0;
  std::uint64_t identity_;
};

// The game's registry: built-ins plus what the screen code defines.
Registry& registry();
// defineProp(name, definition) on the game's registry.
PropId defineProp(std::string name, PropDef def);

// The properties the shared screen code registers (tint, glows, fades,
// corner radius, filters...), as definitions without drawing functions.
std::vector<PropDef> sharedPropDefs();
// Defines them on `into` unless already there.
void defineSharedProps(Registry& into);

// Whether a change of this property needs the screen laid out again.
bool isLayoutProp(PropId id);

}  // namespace jamboree::css
