// Style values: what a property holds once its text is parsed.
//
// One plain record for every kind of value, so a node's style is a flat array
// that copies and compares cheaply. Sizes are design pixels, times seconds,
// angles degrees, colours 24-bit RGB (with "none" apart).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace jamboree::css {

// How a property's text is read; also picks its blend.
enum class ValueType : std::uint8_t {
  Number,   // leading number; `auto` is not-a-number
  Length,   // number, `auto`, or a percentage of the parent
  Time,     // seconds: `0.3`, `.3s`, `300ms`
  Keyword,  // the text as it is
  Color,    // #rgb, #rrggbb, `none`/`transparent`
  Box,      // one to four numbers: top right bottom left
  Pair,     // one or two numbers (one means both)
  Degrees,  // a number of degrees
};

enum class LengthUnit : std::uint8_t { Px, Percent, Auto };

struct Value {
  ValueType type = ValueType::Number;
  LengthUnit unit = LengthUnit::Px;  // lengths only
  bool none = false;                 // colours only: "no colour"
  std::uint32_t rgb = 0;             // colours only: 0xRRGGBB
  double v[4] = {0, 0, 0, 0};        // number/length/time/degrees: v[0]; pair: x y; box: top right bottom left
  std::string text;                  // keywords only

  // Typed reads (no checks: the property's type says which applies).
  double number() const { return v[0]; }
  bool isAuto() const;  // a number that is NaN, or a length `auto`
  bool isPercent() const { return type == ValueType::Length && unit == LengthUnit::Percent; }
  const std::string& keyword() const { return text; }

  static Value makeNumber(double n);
  static Value makeLength(double n, LengthUnit unit = LengthUnit::Px);
  static Value makeTime(double seconds);
  static Value makeDegrees(double degrees);
  static Value makeColor(std::uint32_t rgb);
  static Value noColor();
  static Value makeKeyword(std::string_view text);
  static Value makeBox(double top, double right, double bottom, double left);
  static Value makePair(double x, double y);
};

bool operator==(const Value& a, const Value& b);
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }

// The parsers. Numbers never fail (garbage is not-a-number); a colour that is
// not hexadecimal throws SheetError "bad colour: {value}".
double leadingNumber(std::string_view text);  // parseFloat-like; NaN when none
Value parseValue(ValueType type, std::string_view text);
double parseTime(std::string_view text);  // NaN when it doesn't look like a time
bool looksLikeTime(std::string_view token, bool plainNumbersToo);

// Blends a to b at progress t in 0..1 (blend = the type's own; switching at
// half-way where the values can't blend). `blend` false always switches.
Value blendValues(const Value& a, const Value& b, double t, bool blend);

// A value written back as sheet text ("#ffcf3a", "12", "50%", "1 1").
std::string formatValue(const Value& v);
// The shortest decimal form of a number ("0.5", "48", "0.07").
std::string shortNumber(double n);

}  // namespace jamboree::css
