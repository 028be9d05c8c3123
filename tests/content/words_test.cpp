/*
 * Checks how word lines in a document become typed records, using a made-up vocabulary of five
 * words and a made-up kind, "thing", instead of shipped content. Each test hands KDL text to
 * `load`, which registers it, runs the real loader over it and returns either the words or the
 * error text. The loader's registry is global, so `load` empties it first and every call stands
 * alone.
 */
#include <gtest/gtest.h>

#include "content/errors.hpp"
#include "content/loader.hpp"
#include "content/registry.hpp"
#include "content/words.hpp"

using namespace jamboree::content;

namespace {

// A word record as a kind might build it.
struct TestWord {
  std::string name;
  std::vector<double> args;
  std::string text;
};

Vocabulary<TestWord> vocabulary() {
  // Makes one spec from a name and the number of arguments it takes. The builder captures the name
  // by copy because it is called after this lambda has returned, and it copies the arguments
  // because a span doesn't own them.
  auto word = [](std::string name, int count) {
    return WordSpec<TestWord>{name, count, [name](std::span<const double> a) {
                                return TestWord{name, std::vector<double>(a.begin(), a.end()), ""};
                              }};
  };
  // The order matters: error messages list the known words in it.
  return {word("shoot", 1), word("turn-coins", 1), word("spin-cost-x", 1), word("wild", 0), word("pays", 2)};
}

struct Holder {
  std::vector<TestWord> words;
};

// Text rule and label are captured by value, since the schema is used after this function returns.
std::vector<KindSchema> kindsWith(WordText text, std::string label) {
  return {recordKind<Holder>("thing", [text, label](Fields& f) {
    return Holder{parseWords(f, vocabulary(), label, text)};
  })};
}

// After a load only one side is filled: `words` on success, `problems` on failure.
struct Result {
  std::vector<TestWord> words;
  std::string problems;
};

Result load(std::string_view text, WordText withText, std::string label = "charm word") {
  clearRegistry();
  kdl::Document d = kdl::parse(text);
  // The text must be valid KDL, so that any problem reported later comes from the words and not
  // from the syntax.
  EXPECT_TRUE(d.errors.empty());
  registerDocument("kdl:t.kdl", {d.output, d.errors});
  try {
    LoadedRecords r = loadRecords("kdl:t.kdl", kindsWith(withText, label));
    // Only the first record is returned, so a test should put its words into a single thing.
    return {r.table<Holder>("thing").at(0).words, ""};
  } catch (const ContentError& e) {
    return {{}, e.what()};
  }
}

// {0} is the first argument and {1} the second, so pays 0.5 2 reads "2 then 0.5". Names that
// aren't numbers, like {suit}, are left in place.
TEST(Words, TextPlaceholdersTakeTheArgumentsInShortestForm) {
  Result r = load(R"(thing a {
    turn-coins 3 text="Gain {0} coins"
    spin-cost-x 1.3 text="Spins cost x{0}"
    pays 0.5 2 text="{1} then {0}, {suit} and {pair} stay"
})",
                  WordText::Required);
  ASSERT_EQ(r.problems, "");
  ASSERT_EQ(r.words.size(), 3u);
  EXPECT_EQ(r.words[0].text, "Gain 3 coins");
  EXPECT_EQ(r.words[1].text, "Spins cost x1.3");
  EXPECT_EQ(r.words[2].text, "2 then 0.5, {suit} and {pair} stay");
}

// Messages are compared whole, so a bad word must give exactly one problem. In the first case {1}
// fails because turn-coins has a single argument, {0}.
TEST(Words, EveryWordProblemIsReportedWithItsIndex) {
  struct Case {
    const char* child;
    WordText text;
    const char* label;
    const char* problem;
  } cases[] = {
      {"turn-coins 3 text=\"Gain {1} coins\"", WordText::Required, "charm word",
       "thing \"a\": children.0: unknown argument placeholder \"{1}\""},
      {"turn-coins 3", WordText::Required, "charm word",
       "thing \"a\": children.0: charm word \"turn-coins\": needs text=\"...\" (a non-empty string) and no other property"},
      {"turn-coins 3 text=\"\"", WordText::Required, "charm word",
       "thing \"a\": children.0: charm word \"turn-coins\": needs text=\"...\" (a non-empty string) and no other property"},
      {"shoot 4 text=\"Shoot\"", WordText::None, "symbol word",
       "thing \"a\": children.0: symbol word \"shoot\": takes no properties (found text=)"},
      {"shoot 4 2", WordText::None, "symbol word",
       "thing \"a\": children.0: symbol word \"shoot\": expected 1 number argument(s)"},
      {"shoot \"4\"", WordText::None, "symbol word",
       "thing \"a\": children.0: symbol word \"shoot\": expected 1 number argument(s)"},
      {"lasso 1", WordText::None, "symbol word",
       "thing \"a\": children.0: unknown symbol word \"lasso\" (known: shoot, turn-coins, spin-cost-x, wild, pays)"},
  };
  for (const Case& c : cases) {
    // The word is the only child of its thing, hence children.0 in the expected messages.
    Result r = load(std::string("thing a {\n  ") + c.child + "\n}", c.text, c.label);
    EXPECT_EQ(r.problems, c.problem) << c.child;
  }
}

// One exception carries all the problems, a line for each. The index counts valid words too: wild
// is child 1, so the faulty shoot is child 2.
TEST(Words, LaterWordsAreStillCheckedAfterABadOne) {
  Result r = load("thing a {\n  lasso 1\n  wild\n  shoot\n}", WordText::None, "symbol word");
  EXPECT_EQ(r.problems,
            "thing \"a\": children.0: unknown symbol word \"lasso\" (known: shoot, turn-coins, spin-cost-x, wild, pays)\n"
            "thing \"a\": children.2: symbol word \"shoot\": expected 1 number argument(s)");
}

}  // namespace
