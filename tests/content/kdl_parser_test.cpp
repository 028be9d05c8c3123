/*
 * Checks the KDL parser and writer on small texts. The parser tests cover values, strings,
 * comments, type annotations and line joining, then the positions and number of errors for bad
 * input. Parsing does not throw in these cases: it returns a document holding either nodes or
 * errors, so the tests look at the errors before they touch the output. The writer tests check
 * number formatting and that written text parses back to an equal tree.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "content/kdl/kdl.hpp"

namespace {

using kdl::Value;

// Parses text that should hold exactly one node. A failed check is recorded without stopping, and
// an empty node is returned if there is none, so callers check sizes before they index.
kdl::Node only(std::string_view text) {
  kdl::Document d = kdl::parse(text);
  EXPECT_TRUE(d.errors.empty()) << text << "\n -> " << (d.errors.empty() ? "" : d.errors[0].message);
  EXPECT_EQ(d.output.size(), 1u) << text;
  return d.output.empty() ? kdl::Node{} : d.output[0];
}

TEST(KdlParser, NodesWithValuesPropertiesAndChildren) {
  kdl::Document d = kdl::parse(R"(
symbol "prickly-pear" name="Prickly Pear" start=2 {
    shoot 4
    guard 1; pays 2 1
}
// a comment
suit cowboy paint=--suit-cowboy
)");
  // The message after the check is built only on failure, so reading the first error is fine when
  // the list is empty.
  ASSERT_TRUE(d.errors.empty()) << d.errors[0].message;
  ASSERT_EQ(d.output.size(), 2u);
  const kdl::Node& s = d.output[0];
  EXPECT_EQ(s.name, "symbol");
  ASSERT_EQ(s.values.size(), 1u);
  EXPECT_EQ(s.values[0], Value::of(std::string("prickly-pear")));
  ASSERT_EQ(s.properties.size(), 2u);
  EXPECT_EQ(s.properties[0].key, "name");
  EXPECT_EQ(s.properties[1].value, Value::of(2.0));
  // The semicolon ends a node just as a line break does, so guard and pays are separate children.
  ASSERT_EQ(s.children.size(), 3u);
  EXPECT_EQ(s.children[1].name, "guard");
  EXPECT_EQ(s.children[2].values.size(), 2u);
  EXPECT_EQ(d.output[1].property("paint")->string, "--suit-cowboy");
}

TEST(KdlParser, ScalarKindsAreKept) {
  kdl::Node n = only("n #true #false #null 1.5 -3 0xff 0o17 0b101 1_000 2e3 +7 #inf #-inf #nan");
  ASSERT_EQ(n.values.size(), 14u);
  EXPECT_TRUE(n.values[0].isBoolean() && n.values[0].boolean);
  EXPECT_TRUE(n.values[1].isBoolean() && !n.values[1].boolean);
  EXPECT_TRUE(n.values[2].isNull());
  // The plain numbers sit at indexes 3 to 10, after the two booleans and the null. For example,
  // 0xff is 255, 0o17 is 15 and 1_000 is 1000.
  const double numbers[] = {1.5, -3, 255, 15, 5, 1000, 2000, 7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(n.values[3 + i].number, numbers[i]) << i;
  EXPECT_TRUE(std::isinf(n.values[11].number) && n.values[11].number > 0);
  EXPECT_TRUE(std::isinf(n.values[12].number) && n.values[12].number < 0);
  // NaN is not equal to itself, so it cannot be compared like the others.
  EXPECT_TRUE(std::isnan(n.values[13].number));
}

TEST(KdlParser, StringForms) {
  // In the triple-quoted cases the closing line's indent is removed from each line. With four
  // spaces there, the line indented by six keeps two, and the blank line needs no indent. A
  // backslash at a line's end drops the break and the indent that follows.
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {R"(n "tab\there \"q\" \\ \u{1F920}")", "tab\there \"q\" \\ \xF0\x9F\xA4\xA0"},
      {R"(n "one \
            two")", "one two"},
      {R"(n #"raw \n "quoted""#)", "raw \\n \"quoted\""},
      {R"(n ##"has "# inside"##)", "has \"# inside"},
      {"n \"\"\"\n    first\n      second\n\n    third\n    \"\"\"", "first\n  second\n\nthird"},
      {"n #\"\"\"\n  raw \\n\n  \"\"\"#", "raw \\n"},
      {"n bare-word.ok", "bare-word.ok"},
      {"n \xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) {
    kdl::Node n = only(c.text);
    ASSERT_EQ(n.values.size(), 1u) << c.text;
    EXPECT_EQ(n.values[0].string, c.expected) << c.text;
  }
}

// What follows each /- must still parse but leaves no trace, so 1, y=4 and inner remain. A dropped
// child block does not stop a real one from following it.
TEST(KdlParser, SlashdashCommentsOutNodesValuesPropertiesAndChildren) {
  kdl::Document d = kdl::parse("/-gone 1\nkept 1 /-2 /-x=3 y=4 /-{ child } {\n  /- also-gone\n  inner\n}\n");
  ASSERT_TRUE(d.errors.empty()) << d.errors[0].message;
  ASSERT_EQ(d.output.size(), 1u);
  const kdl::Node& n = d.output[0];
  EXPECT_EQ(n.values.size(), 1u);
  ASSERT_EQ(n.properties.size(), 1u);
  EXPECT_EQ(n.properties[0].key, "y");
  ASSERT_EQ(n.children.size(), 1u);
  EXPECT_EQ(n.children[0].name, "inner");
}

// An annotation on a property goes after the equals sign and belongs to the value, not the key.
TEST(KdlParser, TypeAnnotationsAreCarried) {
  kdl::Node n = only("(money)coin (u8)12 amount=(usd)\"3\"");
  EXPECT_EQ(n.type, "money");
  EXPECT_EQ(n.values[0].type, "u8");
  EXPECT_EQ(n.properties[0].value.type, "usd");
}

// The key keeps its first place but takes the last value, so a stays ahead of b and holds 3.
TEST(KdlParser, RepeatedPropertyKeepsItsLastValue) {
  kdl::Node n = only("n a=1 b=2 a=3");
  ASSERT_EQ(n.properties.size(), 2u);
  EXPECT_EQ(n.properties[0].key, "a");
  EXPECT_EQ(n.properties[0].value.number, 3);
}

// The backslash joins lines even with a comment after it, and the inner comment must close before
// the outer one does, so 3 is still a value of the first node.
TEST(KdlParser, LineContinuationsBlockCommentsAndBom) {
  kdl::Document d = kdl::parse("\xEF\xBB\xBFnode 1 \\ // more\n  2 /* inline /* nested */ */ 3\r\nnext");
  ASSERT_TRUE(d.errors.empty()) << d.errors[0].message;
  ASSERT_EQ(d.output.size(), 2u);
  EXPECT_EQ(d.output[0].values.size(), 3u);
}

TEST(KdlParser, ErrorsCarryPositionsOfTheTokenAndThePreviousToken) {
  // Lines and columns count from 1. An unclosed string is reported at its opening quote, but a bad
  // escape at its backslash, column 8.
  struct Case {
    const char* text;
    int line, column;  // where the error token starts; 0 when it is the end of the text
    int prevLine, prevColumn;
  } cases[] = {
      {"node true", 1, 6, 1, 1},                    // bare keyword needs #
      {"a 1\nb \"unterminated", 2, 3, 2, 1},        // string never closed
      {"a {\n  b\n", 0, 0, 2, 3},                   // block never closed: at the end
      {"a 12abc", 1, 3, 1, 1},                      // text glued to a number
      {"a x=", 0, 0, 1, 4},                         // property without a value
      {"a }", 1, 3, 1, 1},                          // stray brace
      {"a \"bad \\q escape\"", 1, 8, 1, 1},         // unknown escape
      {"a 1 {}\nb {} 2", 2, 6, 2, 4},               // value after children
  };
  for (const Case& c : cases) {
    kdl::Document d = kdl::parse(c.text);
    ASSERT_EQ(d.errors.size(), 1u) << c.text;
    // One error empties the whole output, even when earlier nodes were sound.
    EXPECT_TRUE(d.output.empty());
    const kdl::ParseError& e = d.errors[0];
    EXPECT_FALSE(e.message.empty());
    if (c.line) {
      EXPECT_EQ(e.token.startLine, c.line) << c.text << ": " << e.message;
      EXPECT_EQ(e.token.startColumn, c.column) << c.text << ": " << e.message;
    } else {
      // An error at the end of the text has no start position, so only the previous token shows
      // where it happened. Trailing line breaks do not count as that token.
      EXPECT_FALSE(e.token.startLine.has_value()) << c.text << ": " << e.message;
    }
    EXPECT_EQ(e.previousToken.startLine, c.prevLine) << c.text << ": " << e.message;
    EXPECT_EQ(e.previousToken.startColumn, c.prevColumn) << c.text << ": " << e.message;
  }
}

TEST(KdlParser, RejectsMalformedText) {
  // Among these are a lone surrogate, a byte that is not UTF-8, a line break in an ordinary
  // string, and a triple-quoted line indented less than its closing line.
  const char* bad[] = {
      "n .5",           "n 1.",          "n 0x",          "n #maybe",     "n \"a\nb\"",
      "(t",             "n \"\\u{D800}\"", "n \xFF",        "n a=1=2",      "\"\"\"\nno close",
      "n \"\"\"\n  x\n y\n  \"\"\"", "n nan",  "n (type) ",     "n \\ x",        "n /*",
  };
  for (const char* text : bad) {
    kdl::Document d = kdl::parse(text);
    EXPECT_EQ(d.errors.size(), 1u) << text;
  }
}

// Writes the fewest digits that read back as the same double, so 0.1 + 0.2 shows its rounding
// error. Whole numbers get no decimal point, and very large or small ones use an exponent.
TEST(KdlWriter, ShortestNumbers) {
  EXPECT_EQ(kdl::formatNumber(3), "3");
  EXPECT_EQ(kdl::formatNumber(1.3), "1.3");
  EXPECT_EQ(kdl::formatNumber(0.5), "0.5");
  EXPECT_EQ(kdl::formatNumber(-12), "-12");
  EXPECT_EQ(kdl::formatNumber(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(kdl::formatNumber(1e21), "1e+21");
  EXPECT_EQ(kdl::formatNumber(1e-7), "1e-7");
}

TEST(KdlWriter, SerializedTextParsesBackToTheSameTree) {
  // Strings such as "true", "1abc" and the empty one would be errors or change meaning without
  // quotes, so the writer has to quote them.
  const char* text = R"(
(t)a "x y" 1.25 #true #null key="needs \"quotes\"" bare=word {
    child -1 "#hash" "true" "1abc" "" { grand }
}
b
)";
  kdl::Document first = kdl::parse(text);
  ASSERT_TRUE(first.errors.empty());
  kdl::Document again = kdl::parse(kdl::serialize(first.output));
  ASSERT_TRUE(again.errors.empty()) << again.errors[0].message << "\n" << kdl::serialize(first.output);
  // Compares trees, not text, which leaves the writer free to choose its own layout.
  EXPECT_EQ(first.output, again.output);
}

}  // namespace
