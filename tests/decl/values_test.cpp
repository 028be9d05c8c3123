// Values, units, blends and easing curves.
#include <cmath>

#include "css_fixture.hpp"
#include "decl/css/easing.hpp"

namespace jamboree::css::testing {
namespace {

// Reads text with parseValue and writes the result with formatValue, so one expected string pins
// down both the number and its unit. The blend tests mix two parsed values at a point t and write
// the result the same way, and the easing tests turn t into progress along a curve. Input that
// must fail goes through errorOf, which hands back the message to compare. The registry tests tie
// property ids to their names and initial values.
TEST(Values, EachTypeReadsItsText) {
  struct Case {
    ValueType type;
    const char* text;
    const char* written;
  } cases[] = {
      {ValueType::Number, "16px", "16"},
      {ValueType::Number, ".45", "0.45"},
      {ValueType::Number, "-6", "-6"},
      {ValueType::Number, "auto", "auto"},
      {ValueType::Length, "50%", "50%"},
      {ValueType::Length, "auto", "auto"},
      {ValueType::Length, "160px", "160"},
      {ValueType::Time, "0.3", "0.3s"},
      {ValueType::Time, ".3s", "0.3s"},
      {ValueType::Time, "300ms", "0.3s"},
      {ValueType::Color, "#ffcf3a", "#ffcf3a"},
      {ValueType::Color, "#FA0", "#ffaa00"},
      {ValueType::Color, "none", "none"},
      {ValueType::Color, "transparent", "none"},
      {ValueType::Box, "4px 0 6px 0", "4 0 6 0"},
      {ValueType::Box, "0 44px 0 0", "0 44 0 0"},
      {ValueType::Box, "12px 16px", "12 16 12 16"},
      {ValueType::Box, "8", "8 8 8 8"},
      {ValueType::Box, "1 2 3", "1 2 3 2"},
      {ValueType::Pair, ".93", "0.93 0.93"},
      {ValueType::Pair, "0 30px", "0 30"},
      {ValueType::Degrees, "-6", "-6"},
      {ValueType::Keyword, " ui-plaque 13 ", "ui-plaque 13"},
  };
  // Pixels lose their unit and percentages keep it; a time without a unit counts as seconds, and
  // 300ms becomes 0.3s. A box is filled out to four sides, so 1 2 3 takes its left side from the
  // right one and reads 1 2 3 2.
  for (auto& c : cases) EXPECT_EQ(formatValue(parseValue(c.type, c.text)), c.written) << c.text;
}

// The text has just enough digits to name the same double, 16 of them for a third, and small
// numbers are written out without an exponent.
TEST(Values, NumbersAreWrittenInTheirShortestDecimalForm) {
  struct Case {
    double n;
    const char* text;
  } cases[] = {{50, "50"}, {.07, "0.07"}, {1.0 / 3, "0.3333333333333333"}, {-6, "-6"}, {1e-9, "0.000000001"},
               {160, "160"}, {0.45, "0.45"}};
  for (auto& c : cases) EXPECT_EQ(shortNumber(c.n), c.text) << c.n;
}

// A wrong digit count fails like a wrong digit does: five and seven are refused. The message
// repeats the text as given, so for an empty one it ends after the colon and space.
TEST(Values, ColoursThatAreNotHexadecimalFail) {
  for (const char* bad : {"red", "#ggg", "#12345", "rgb(1,2,3)", "", "#fffffff"})
    EXPECT_EQ(errorOf([&] { parseValue(ValueType::Color, bad); }), std::string("bad colour: ") + bad) << bad;
}

// The result is NaN, which is unequal even to itself, so it needs isnan. In 1e2px the exponent is
// part of the number, while in 2em no digit follows the e and reading stops after the 2.
TEST(Values, NumbersWithoutALeadingNumberAreNotNumbers) {
  EXPECT_TRUE(std::isnan(leadingNumber("px")));
  EXPECT_TRUE(std::isnan(leadingNumber(".")));
  EXPECT_DOUBLE_EQ(leadingNumber("1e2px"), 100);
  EXPECT_DOUBLE_EQ(leadingNumber("2em"), 2);
}

// Two values of the same kind are mixed: #ff0000 to #0000ff at .25 leaves red at 191.25, rounded
// to bf, and raises blue to 63.75, rounded to 40. Pairs with no common scale, such as 10 and 50%
// or none and a colour, keep the first value below .5 and take the second from .5 on.
TEST(Blends, EachTypeBlendsOrSwitchesHalfWay) {
  struct Case {
    ValueType type;
    const char *from, *to;
    double t;
    const char* result;
  } cases[] = {
      {ValueType::Number, "0", "10", .25, "2.5"},
      {ValueType::Number, "auto", "10", .25, "auto"},
      {ValueType::Number, "auto", "10", .5, "10"},
      {ValueType::Length, "0", "100", .5, "50"},
      {ValueType::Length, "0%", "100%", .3, "30%"},
      {ValueType::Length, "10", "50%", .49, "10"},
      {ValueType::Length, "10", "50%", .5, "50%"},
      {ValueType::Length, "auto", "40", .7, "40"},
      {ValueType::Color, "#000000", "#ffffff", .5, "#808080"},
      {ValueType::Color, "#ff0000", "#0000ff", .25, "#bf0040"},
      {ValueType::Color, "none", "#ffffff", .4, "none"},
      {ValueType::Color, "#ffffff", "none", .6, "none"},
      {ValueType::Pair, "1 1", "2 3", .5, "1.5 2"},
      {ValueType::Keyword, "a", "b", .49, "a"},
  };
  for (auto& c : cases) {
    Value v = blendValues(parseValue(c.type, c.from), parseValue(c.type, c.to), c.t, true);
    EXPECT_EQ(formatValue(v), c.result) << c.from << " -> " << c.to << " at " << c.t;
  }
  // Without a blend every type switches at half-way.
  EXPECT_EQ(formatValue(blendValues(Value::makeNumber(0), Value::makeNumber(10), .4, false)), "0");
  // Exactly half-way already gives the second value.
  EXPECT_EQ(formatValue(blendValues(Value::makeNumber(0), Value::makeNumber(10), .5, false)), "10");
}

// Steps count whole intervals: steps(4) at .3 is floor(1.2) / 4 = .25, and start adds one step,
// giving .5. At t = 1 that extra step would give 5/4, so the result is held at 1. Bezier curves
// are not held there, as the 1.14 shows. The ends of ease must be exact, hence their tolerance of
// 0.
TEST(Easing, NamedCurvesAndStepsGiveTheirValues) {
  struct Case {
    const char* easing;
    double t, expected, tolerance;
  } cases[] = {
      {"linear", .3, .3, 1e-12},
      {"ease", .5, .8024033876, 1e-6},
      {"ease-in", .5, .3153568126, 1e-6},
      {"ease-out", .5, .6846431874, 1e-6},
      {"ease-in-out", .5, .5, 1e-6},
      {"ease", 0, 0, 0},
      {"ease", 1, 1, 0},
      {"cubic-bezier(.3, 1.7, .5, 1)", .5, 1.1406527, 1e-6},  // the overshoot of --pop
      {"cubic-bezier(0, 0, 1, 1)", .37, .37, 1e-6},
      {"steps(4)", .3, .25, 0},
      {"steps(4, end)", .99, .75, 0},
      {"steps(4, start)", .3, .5, 0},
      {"steps(4, start)", 1, 1, 0},
      {"steps(3, start)", .01, 1.0 / 3, 1e-12},
  };
  for (auto& c : cases) EXPECT_NEAR(ease(parseEasing(c.easing), c.t), c.expected, c.tolerance) << c.easing << " at " << c.t;
}

// Refused are near misses of a name, too few arguments, zero steps, an unknown step position and a
// control point whose x, here 2, lies outside 0 to 1.
TEST(Easing, UnknownNamesFail) {
  for (const char* bad : {"bounce", "ease-inn", "cubic-bezier(1, 2)", "steps(0)", "steps(2, middle)", "cubic-bezier(2, 0, 1, 1)"})
    EXPECT_EQ(errorOf([&] { parseEasing(bad); }), std::string("unknown easing: ") + bad) << bad;
}

// The ids index the registry directly, so an entry out of order would give a property another
// one's name and initial value.
TEST(Registry, BuiltInsComeInOrderWithTheirInitialValues) {
  Registry r;
  EXPECT_EQ(r[Display].name, "display");
  EXPECT_EQ(r[Animation].name, "animation");
  EXPECT_EQ(r.size(), static_cast<std::size_t>(kBuiltInCount));
  struct Case {
    PropId id;
    const char* initial;
  } cases[] = {
      {FlexShrink, "0"}, {Padding, "0 0 0 0"}, {Width, "auto"}, {LineHeight, "auto"}, {Scale, "1 1"},
      {HoldDelay, "0.6s"}, {FontColor, "#ffffff"}, {ScrollbarTrackColor, "#1e0f0a"}, {BackgroundColor, "none"},
      {ScrollHome, "-1"}, {FontSize, "18"}, {ImageScale, "2"},
  };
  for (auto& c : cases) EXPECT_EQ(formatValue(r[c.id].initialValue), c.initial) << r[c.id].name;
}

// Built-in ids run from 0, so the first property defined afterwards gets kBuiltInCount as its id.
// The initial value is parsed when the property is defined, and the error names the property
// around the parser's own message.
TEST(Registry, DefiningBumpsTheVersionAndBadInitialValuesFail) {
  Registry r;
  auto before = r.version();
  PropDef d;
  d.name = "wobble";
  d.type = ValueType::Number;
  d.initial = "0";
  PropId id = r.define(d);
  EXPECT_EQ(id, kBuiltInCount);
  EXPECT_GT(r.version(), before);
  EXPECT_EQ(r.find("wobble"), id);
  d.name = "halo";
  d.type = ValueType::Color;
  d.initial = "gold";
  EXPECT_EQ(errorOf([&] { r.define(d); }),
            "defineProp(\"halo\"): initial value: bad colour: gold; give a valid initial value");
}

}  // namespace
}  // namespace jamboree::css::testing
