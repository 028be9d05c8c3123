/*
 * Checks that registered KDL text loads into typed records, or fails with one ContentError listing
 * the problems found. A test clears the registry, parses a text, registers it under one key and
 * calls loadRecords with the two kinds built here. The registry is shared state, so clearing has
 * to come before registering. Most tests of bad input go through a helper that turns the exception
 * into text, while tests of good input read the tables back.
 */
#include <gtest/gtest.h>

#include "content/errors.hpp"
#include "content/loader.hpp"
#include "content/registry.hpp"

using namespace jamboree::content;

namespace {

// Two small kinds that exercise every kind of field.
struct Suit {
  std::string id, name, paint, shape;
  std::optional<std::string> stat;
};
struct Rarity {
  std::string id;
  double weight = 0;
  long rank = 0;
  bool fixed = false;
};

// The order counts: messages name the kinds as "suit" or "rarity", and a syntax error is prefixed
// with suit/rarity. Within a reader, problems and the list of known properties follow the order of
// the reads, so moving a read changes the expected texts below.
std::vector<KindSchema> kinds() {
  return {
      recordKind<Suit>("suit",
                       [](Fields& f) {
                         Suit s;
                         s.id = f.id();
                         s.name = f.string("name");
                         s.paint = f.matching("paint", paletteTokenPattern());
                         s.shape = f.oneOf("shape", {"round", "star"}, Default{"round"});
                         s.stat = f.optionalOneOf("stat", {"shoot", "guard", "pays"});
                         f.noChildren();
                         return s;
                       }),
      recordKind<Rarity>("rarity",
                         [](Fields& f) {
                           Rarity r;
                           r.id = f.id();
                           r.weight = f.number("weight", AtLeast{0});
                           // Left out, the rank is 1. A given rank must be a whole number within
                           // the bounds, so 1.5 is refused.
                           r.rank = f.integer("rank", Default{1}, Bounds::range(1, 9));
                           r.fixed = f.boolean("fixed", Default{false});
                           f.noChildren();
                           return r;
                         }),
  };
}

// Returns the error text of a load, or an empty string when nothing was thrown, so one EXPECT_EQ
// covers both outcomes. Parse errors are registered along with the output instead of being checked
// here, which leaves it to the loader to report them.
std::string problemsOf(std::string_view text) {
  clearRegistry();
  kdl::Document d = kdl::parse(text);
  registerDocument("kdl:content\\suits.kdl", {d.output, d.errors});
  try {
    loadRecords("kdl:content\\suits.kdl", kinds());
  } catch (const ContentError& e) {
    return e.what();
  }
  return "";
}

TEST(Loader, BuildsRecordsPerKindInDocumentOrder) {
  clearRegistry();
  // The rarity stands between the two suits to show that records are sorted into a table per kind
  // and keep document order within it.
  kdl::Document d = kdl::parse(R"(
suit cowboy name=Cowboy paint=--suit-cowboy stat=shoot
rarity common weight=10
suit desert name=Desert paint=--suit-desert shape=star
)");
  registerDocument("kdl:content\\suits.kdl", {d.output, d.errors});
  LoadedRecords r = loadRecords("kdl:content\\suits.kdl", kinds());
  Table<Suit> suits = r.table<Suit>("suit");
  ASSERT_EQ(suits.ids(), (std::vector<std::string>{"cowboy", "desert"}));
  EXPECT_EQ(suits.find("cowboy")->shape, "round");  // the default
  EXPECT_EQ(suits.find("cowboy")->stat, "shoot");
  EXPECT_EQ(suits.find("desert")->shape, "star");
  EXPECT_FALSE(suits.find("desert")->stat.has_value());
  const Rarity* common = r.table<Rarity>("rarity").find("common");
  ASSERT_NE(common, nullptr);
  EXPECT_EQ(common->rank, 1);
  EXPECT_FALSE(common->fixed);
}

TEST(Loader, KindWithNoNodesGivesAnEmptyTable) {
  clearRegistry();
  registerDocument("kdl:content\\suits.kdl", {kdl::parse("rarity r weight=1").output, {}});
  LoadedRecords r = loadRecords("kdl:content\\suits.kdl", kinds());
  EXPECT_TRUE(r.table<Suit>("suit").empty());
}

TEST(Loader, ReportsEveryProblemOfTheDocumentInOrder) {
  // The number 7 is no string id, so that suit is reported without a name. The id cowboy is first
  // a suit and then a rarity, and still counts as a duplicate. The unknown property extra comes
  // after the problems of the reads and of the children.
  std::string problems = problemsOf(R"(
suit cowboy name=Cowboy paint=--suit-cowboy
charm lucky
suit 7 name=x paint=--x
rarity cowboy weight=1
suit desert name=Desert paint=red shape=hexagon extra=1 { child }
rarity rare weight=-1 rank=1.5 fixed="yes"
)");
  EXPECT_EQ(problems,
            "expected node \"suit\" or \"rarity\", found \"charm\"\n"
            "suit: missing string id\n"
            "rarity \"cowboy\": duplicate id\n"
            "suit \"desert\": paint: a palette token like \"--suit-fruit\"\n"
            "suit \"desert\": shape: expected one of \"round\", \"star\", found \"hexagon\"\n"
            "suit \"desert\": children: takes no children\n"
            "suit \"desert\": extra: unknown property (known: name, paint, shape, stat)\n"
            "rarity \"rare\": weight: must be at least 0, found -1\n"
            "rarity \"rare\": rank: expected a whole number, found the number 1.5\n"
            "rarity \"rare\": fixed: expected #true or #false, found the string \"yes\"");
}

TEST(Loader, MissingRequiredFieldsAreNamed) {
  EXPECT_EQ(problemsOf("suit cowboy paint=--p\nrarity common"),
            "suit \"cowboy\": name: missing (a string is required)\n"
            "rarity \"common\": weight: missing (a number is required)");
}

TEST(Loader, IdAndChildrenPropertiesAreOverriddenNotUnknown) {
  EXPECT_EQ(problemsOf("suit cowboy id=other children=1 name=C paint=--p"), "");
}

TEST(Loader, SyntaxErrorStopsWithItsPosition) {
  // Column 18 is the quote that opens the string: the words before it, with their spaces and the
  // equals sign, fill the first 17.
  EXPECT_EQ(problemsOf("suit cowboy name=\"Cowboy paint=--p"),
            "suit/rarity: KDL syntax error at 1:18: a string is never closed with \"");
  // At the end of the text the previous token gives the position.
  EXPECT_EQ(problemsOf("suit cowboy {\n  x 1"), "suit/rarity: KDL syntax error at 2:5: a { block is never closed with }");
}

TEST(Loader, SyntaxErrorWithoutPositionOrMessage) {
  clearRegistry();
  kdl::ParseError e;  // no message, no tokens
  registerDocument("kdl:content\\suits.kdl", {{}, {e}});
  try {
    loadRecords("kdl:content\\suits.kdl", kinds());
    // Reached when nothing was thrown; without it a successful load would pass the test.
    FAIL();
  } catch (const ContentError& err) {
    EXPECT_STREQ(err.what(), "suit/rarity: KDL syntax error at ?:?: parse failed");
  }
}

}  // namespace
