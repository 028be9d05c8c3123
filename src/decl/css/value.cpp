/*
 * Turns property text into Value records, then compares them, blends them and writes them back as
 * text. parseValue picks a reader by type, and the numeric readers rest on leadingNumber, which
 * answers NaN where there is no number, while a bad colour throws SheetError. That NaN travels on
 * through the rest: it is `auto` for a plain number, equal to itself in operator==, a reason to
 * switch rather than blend for single numbers, and "auto" again in shortNumber. No function keeps
 * state between calls, so they can be called in any order.
 */
#include "decl/css/value.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include "decl/css/error.hpp"
#include "decl/css/text.hpp"

namespace jamboree::css {

namespace {
// Stands both for `auto` and for text without a number, so test it with std::isnan; comparing with
// == is false even against itself.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Whitespace-separated words of a value.
std::vector<std::string_view> words(std::string_view text) {
  // The views point into the caller's text, which has to outlive them.
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isSpace(text[i])) i++;
    std::size_t start = i;
    while (i < text.size() && !isSpace(text[i])) i++;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Accepts `none`, `transparent`, #rgb and #rrggbb; anything else ends in the throw, including an
// empty value and eight-digit hex.
Value parseColor(std::string_view raw) {
  std::string_view text = trim(raw);
  if (text == "none" || text == "transparent") return Value::noColor();
  if (!text.empty() && text[0] == '#' && (text.size() == 4 || text.size() == 7)) {
    std::uint32_t rgb = 0;
    bool ok = true;
    for (std::size_t i = 1; i < text.size(); i++) {
      int d = hexDigit(text[i]);
      if (d < 0) ok = false;
      // A short digit is doubled by multiplying by 17 and fills a whole byte: "#fc3" gives 255,
      // 204, 51, so 0xffcc33. Six-digit colours shift by one hex digit at a time instead.
      rgb = rgb * (text.size() == 4 ? 256 : 16) + static_cast<std::uint32_t>(d < 0 ? 0 : (text.size() == 4 ? d * 17 : d));
    }
    if (ok) return Value::makeColor(rgb);
  }
  throw SheetError("bad colour: " + std::string(raw));
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

// A length carries `auto` in its unit, so a length whose text had no number holds NaN and still
// isn't auto. The other types are judged by v[0] alone.
bool Value::isAuto() const {
  if (type == ValueType::Length) return unit == LengthUnit::Auto;
  return std::isnan(v[0]);
}

Value Value::makeNumber(double n) {
  Value out;
  out.v[0] = n;
  return out;
}
Value Value::makeLength(double n, LengthUnit unit) {
  Value out;
  out.type = ValueType::Length;
  out.unit = unit;
  // Whatever number comes with Auto is dropped, so auto lengths hold the same 0.
  out.v[0] = unit == LengthUnit::Auto ? 0 : n;
  return out;
}
Value Value::makeTime(double seconds) {
  Value out = makeNumber(seconds);
  out.type = ValueType::Time;
  return out;
}
Value Value::makeDegrees(double degrees) {
  Value out = makeNumber(degrees);
  out.type = ValueType::Degrees;
  return out;
}
Value Value::makeColor(std::uint32_t rgb) {
  Value out;
  out.type = ValueType::Color;
  // Keeps to 24 bits, because operator== compares the whole integer and stray high bits would make
  // equal colours differ.
  out.rgb = rgb & 0xffffff;
  return out;
}
Value Value::noColor() {
  Value out;
  out.type = ValueType::Color;
  out.none = true;
  return out;
}
Value Value::makeKeyword(std::string_view text) {
  Value out;
  out.type = ValueType::Keyword;
  out.text = std::string(text);
  return out;
}
Value Value::makeBox(double top, double right, double bottom, double left) {
  Value out;
  out.type = ValueType::Box;
  out.v[0] = top;
  out.v[1] = right;
  out.v[2] = bottom;
  out.v[3] = left;
  return out;
}
Value Value::makePair(double x, double y) {
  Value out;
  out.type = ValueType::Pair;
  out.v[0] = x;
  out.v[1] = y;
  return out;
}

// Compares just the fields the type uses. NaN counts as equal to NaN here; with plain ==, an
// `auto` number would differ from itself on each comparison. Two "no colour" values are equal
// whatever their rgb, and so are two auto lengths whatever their number.
bool operator==(const Value& a, const Value& b) {
  if (a.type != b.type) return false;
  auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
  switch (a.type) {
    case ValueType::Keyword: return a.text == b.text;
    case ValueType::Color: return a.none == b.none && (a.none || a.rgb == b.rgb);
    case ValueType::Length: return a.unit == b.unit && (a.unit == LengthUnit::Auto || same(a.v[0], b.v[0]));
    case ValueType::Box: return same(a.v[0], b.v[0]) && same(a.v[1], b.v[1]) && same(a.v[2], b.v[2]) && same(a.v[3], b.v[3]);
    case ValueType::Pair: return same(a.v[0], b.v[0]) && same(a.v[1], b.v[1]);
    default: return same(a.v[0], b.v[0]);
  }
}

// Reads a sign, digits, a fraction and an exponent, and ignores what follows: "12px" gives 12,
// "-.5s" gives -0.5. The span is measured by hand first so that strtod sees nothing but a decimal
// number, not the "inf" or "0x10" forms it would also take.
double leadingNumber(std::string_view raw) {
  std::string_view text = trim(raw);
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::size_t start = i;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++, digits = true;
  if (i < text.size() && text[i] == '.') {
    i++;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') i++, digits = true;
  }
  // A lone sign or dot gets here without digits, while "5." and ".5" both pass.
  if (!digits) return kNaN;
  // An exponent counts only when digits follow it ("1e3", not "1em").
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) j++;
    if (j < text.size() && text[j] >= '0' && text[j] <= '9') {
      while (j < text.size() && text[j] >= '0' && text[j] <= '9') j++;
      i = j;
    }
  }
  std::string number(text.substr(start, i - start));
  double n = std::strtod(number.c_str(), nullptr);
  return negative ? -n : n;
}

// Tells a time from other words of a value. The whole token must fit: an optional sign, digits
// with at most one dot, then `s` or `ms`. The suffix may be missing only when plainNumbersToo is
// set, so "0.3" depends on the flag and "1e3s" is refused either way.
bool looksLikeTime(std::string_view token, bool plainNumbersToo) {
  std::string_view body = token;
  bool suffix = false;
  // `ms` has to be tried before `s`: "300ms" also ends in s, and stripping just that would leave
  // "300m", which fails the digit check.
  if (body.size() > 2 && body.substr(body.size() - 2) == "ms") {
    body.remove_suffix(2);
    suffix = true;
  } else if (body.size() > 1 && body.back() == 's') {
    body.remove_suffix(1);
    suffix = true;
  }
  if (!suffix && !plainNumbersToo) return false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) body.remove_prefix(1);
  bool digits = false, dot = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') digits = true;
    else if (c == '.' && !dot) dot = true;
    else return false;
  }
  return digits;
}

double parseTime(std::string_view raw) {
  std::string_view text = trim(raw);
  if (!looksLikeTime(text, true)) return kNaN;
  double n = leadingNumber(text);
  // leadingNumber stops at the suffix, so only the scale is left to settle: "300ms" gives 300 /
  // 1000 = 0.3, while "0.3s" and "0.3" stay 0.3.
  return text.size() > 2 && text.substr(text.size() - 2) == "ms" ? n / 1000 : n;
}

// Trims once, then reads by the property's type. Only the colour branch can throw a SheetError; it
// gets the untrimmed text so the message quotes the value as written.
Value parseValue(ValueType type, std::string_view raw) {
  std::string_view text = trim(raw);
  switch (type) {
    case ValueType::Number: return Value::makeNumber(text == "auto" ? kNaN : leadingNumber(text));
    case ValueType::Degrees: return Value::makeDegrees(leadingNumber(text));
    case ValueType::Time: return Value::makeTime(parseTime(text));
    case ValueType::Keyword: return Value::makeKeyword(text);
    case ValueType::Color: return parseColor(raw);
    case ValueType::Length:
      if (text == "auto") return Value::makeLength(0, LengthUnit::Auto);
      if (!text.empty() && text.back() == '%') return Value::makeLength(leadingNumber(text), LengthUnit::Percent);
      return Value::makeLength(leadingNumber(text));
    case ValueType::Pair: {
      auto w = words(text);
      double x = w.empty() ? kNaN : leadingNumber(w[0]);
      // One word serves both axes: "2" gives 2 2. Empty text gives NaN for both.
      return Value::makePair(x, w.size() > 1 ? leadingNumber(w[1]) : x);
    }
    case ValueType::Box: {
      auto w = words(text);
      double n[4];
      for (std::size_t i = 0; i < 4; i++) n[i] = i < w.size() ? leadingNumber(w[i]) : kNaN;
      // The usual shorthand: right defaults to top, bottom to top, left to right.
      if (w.size() < 2) n[1] = n[0];
      // The order matters, since left copies a right that may itself have just been filled in. "4
      // 8" becomes 4 8 4 8, and "6" takes right and bottom from top, then left from right.
      if (w.size() < 3) n[2] = n[0];
      if (w.size() < 4) n[3] = n[1];
      return Value::makeBox(n[0], n[1], n[2], n[3]);
    }
  }
  return Value();
}

// Where blending isn't possible the result is a before half-way and b from exactly 0.5 on. That
// covers blend = false, differing types, keywords, NaN numbers, lengths in different units and a
// colour beside "no colour".
Value blendValues(const Value& a, const Value& b, double t, bool blend) {
  const Value& half = t < 0.5 ? a : b;
  if (!blend || a.type != b.type) return half;
  switch (a.type) {
    case ValueType::Number:
    case ValueType::Time:
    case ValueType::Degrees:
      if (std::isnan(a.v[0]) || std::isnan(b.v[0])) return half;
      {
        // Copying a keeps its type, so this one branch serves numbers, times and degrees.
        Value out = a;
        out.v[0] = lerp(a.v[0], b.v[0], t);
        return out;
      }
    case ValueType::Length:
      // Pixels and percentages share no scale without the parent's size, which isn't known here,
      // so 10px to 50% switches.
      if (a.unit != b.unit || a.unit == LengthUnit::Auto) return half;
      return Value::makeLength(lerp(a.v[0], b.v[0], t), a.unit);
    case ValueType::Color: {
      if (a.none || b.none) return half;
      std::uint32_t rgb = 0;
      // Each channel is blended by itself, since blending the packed integer would carry from one
      // channel into the next. Black to white at 0.5 gives 127.5 per channel, rounded to 128:
      // #808080.
      for (int shift = 16; shift >= 0; shift -= 8) {
        double ca = (a.rgb >> shift) & 0xff, cb = (b.rgb >> shift) & 0xff;
        auto c = static_cast<std::uint32_t>(std::lround(lerp(ca, cb, t)));
        rgb |= (c > 255 ? 255 : c) << shift;
      }
      return Value::makeColor(rgb);
    }
    case ValueType::Pair: return Value::makePair(lerp(a.v[0], b.v[0], t), lerp(a.v[1], b.v[1], t));
    case ValueType::Box:
      return Value::makeBox(lerp(a.v[0], b.v[0], t), lerp(a.v[1], b.v[1], t), lerp(a.v[2], b.v[2], t),
                            lerp(a.v[3], b.v[3], t));
    case ValueType::Keyword: return half;
  }
  return half;
}

// Tries 0, 1, 2 and more decimals until the text reads back as exactly n: 0.07 fails as "0" and
// "0.1", then passes as "0.07". Negative zero is written "0".
std::string shortNumber(double n) {
  if (std::isnan(n)) return "auto";
  if (n == 0) return "0";
  // The fewest decimals that read back as the same number (no exponents:
  // sheets and logs read "50", not "5e+01").
  char buffer[64];
  if (std::fabs(n) < 1e21) {
    for (int decimals = 0; decimals <= 20; decimals++) {
      std::snprintf(buffer, sizeof buffer, "%.*f", decimals, n);
      if (std::strtod(buffer, nullptr) == n) return buffer;
    }
  }
  // Reached by magnitudes of 1e21 and up, and by tiny ones that 20 decimals can't hold; these may
  // carry an exponent.
  std::snprintf(buffer, sizeof buffer, "%.17g", n);
  return buffer;
}

std::string formatValue(const Value& v) {
  switch (v.type) {
    case ValueType::Keyword: return v.text;
    case ValueType::Color: {
      if (v.none) return "none";
      static const char* hex = "0123456789abcdef";
      std::string out = "#";
      // Walks six hex digits from the top, so leading zeros stay: 0x0000ff is written "#0000ff".
      for (int shift = 20; shift >= 0; shift -= 4) out += hex[(v.rgb >> shift) & 0xf];
      return out;
    }
    case ValueType::Length:
      if (v.unit == LengthUnit::Auto) return "auto";
      return shortNumber(v.v[0]) + (v.unit == LengthUnit::Percent ? "%" : "");
    case ValueType::Pair: return shortNumber(v.v[0]) + " " + shortNumber(v.v[1]);
    case ValueType::Box:
      return shortNumber(v.v[0]) + " " + shortNumber(v.v[1]) + " " + shortNumber(v.v[2]) + " " + shortNumber(v.v[3]);
    case ValueType::Time: return shortNumber(v.v[0]) + "s";
    default: return shortNumber(v.v[0]);
  }
}

}  // namespace jamboree::css
