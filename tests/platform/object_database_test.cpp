// The headless object database the run archive's tests stand on: records in
// key order, answers that always come later, databases that outlive their
// connections, and switches that make opening and later work fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/headless/headless.hpp"

namespace jamboree::platform::headless {

namespace {

// Copies every char as it stands, so UTF-8 text goes in and comes out of the database unchanged.
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string textOf(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Order counts as well as the names: the batch test compares this list with DbBatch::stores() for
// a batch that touches "runs" first and "summaries" second.
const std::vector<std::string> kStores = {"runs", "summaries"};

// Each test gets its own platform, so the databases start empty and switches set by one test never
// reach the next. Connections made inside a test body are locals and die before the platform does.
struct Db : ::testing::Test {
  HeadlessPlatform p;

  // Calls fn with a callback that keeps the answer, lets the answers come,
  // and hands the answer back (failing the test if it came inside the call).
  template <class R, class Call>
  R answer(Call call) {
    // The callback writes here by reference, so the answer has to arrive during the advance below;
    // the variable is gone once this helper returns.
    std::optional<R> got;
    call([&](R r) { got = std::move(r); });
    EXPECT_FALSE(got) << "answered inside the call";
    // Answers wait on the scheduler, and advancing by 0 delivers what is already due without
    // moving time on.
    p.scheduler_.advance(0);
    EXPECT_TRUE(got) << "never answered";
    // An EXPECT does not stop the helper, so something must come back even when no answer arrived.
    // That is why R has to be default constructible.
    return got ? std::move(*got) : R{};
  }

  DbOpened open(ObjectDatabase& db, int version = 1, std::vector<std::string> stores = kStores) {
    // The generic lambda lets answer() pass in its own callback, whose type has no name that could
    // be written here.
    return answer<DbOpened>([&](auto fn) { db.open("gallowmere-archive", version, stores, fn); });
  }
  DbStatus write(ObjectDatabase& db, DbBatch batch) {
    // Moving out of the captured parameter works because answer() runs the call exactly once.
    return answer<DbStatus>([&](auto fn) { db.write(std::move(batch), fn); });
  }
  DbStatus put(ObjectDatabase& db, const std::string& store, const std::string& key, const std::string& value) {
    // Goes through a batch of one rather than db.put(), so only the tests that call db->put()
    // themselves exercise that method.
    return write(db, DbBatch{}.put(store, key, bytesOf(value)));
  }
  // Three outcomes have to be told apart: an error, ok with an empty optional for a key that is
  // not there, and ok with the bytes.
  DbResult<std::optional<Bytes>> get(ObjectDatabase& db, const std::string& store, const std::string& key) {
    return answer<DbResult<std::optional<Bytes>>>([&](auto fn) { db.get(store, key, fn); });
  }
  DbResult<std::vector<std::string>> keys(ObjectDatabase& db, const std::string& store) {
    return answer<DbResult<std::vector<std::string>>>([&](auto fn) { db.keys(store, fn); });
  }
  DbResult<std::size_t> count(ObjectDatabase& db, const std::string& store) {
    return answer<DbResult<std::size_t>>([&](auto fn) { db.count(store, fn); });
  }
  // Returns bare records so tests can compare them with a literal list. An error fails the test
  // here, with its text, instead of passing for an empty store.
  std::vector<DbRecord> all(ObjectDatabase& db, const std::string& store) {
    auto r = answer<DbResult<std::vector<DbRecord>>>([&](auto fn) { db.getAll(store, fn); });
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value;
  }
};

}  // namespace

TEST_F(Db, StoresReadsAndRemovesRecordsInKeyOrder) {
  auto db = p.objectDatabase();
  ASSERT_TRUE(open(*db).ok());
  EXPECT_TRUE(db->isOpen());
  // Put in neither text nor number order. Keys compare as text, so "1000-seed" comes before
  // "20-seed" and "300-seed" although 1000 is the largest number.
  for (auto key : {"300-seed", "1000-seed", "20-seed"}) ASSERT_TRUE(put(*db, "runs", key, std::string("run ") + key).ok());
  // A put under a key that is there replaces the value.
  ASSERT_TRUE(put(*db, "runs", "20-seed", "newer").ok());
  EXPECT_EQ(keys(*db, "runs").value, (std::vector<std::string>{"1000-seed", "20-seed", "300-seed"}));
  EXPECT_EQ(all(*db, "runs"), (std::vector<DbRecord>{{"1000-seed", bytesOf("run 1000-seed")},
                                                      {"20-seed", bytesOf("newer")},
                                                      {"300-seed", bytesOf("run 300-seed")}}));
  auto got = get(*db, "runs", "20-seed");
  // Both halves are needed before the dereference below: ok() alone also holds for a key that is
  // not there.
  ASSERT_TRUE(got.ok() && got.value);
  EXPECT_EQ(textOf(*got.value), "newer");
  auto missing = get(*db, "runs", "nope");
  EXPECT_TRUE(missing.ok());
  EXPECT_FALSE(missing.value);
  // Four puts were made, but the second one for "20-seed" replaced a record, so three remain.
  EXPECT_EQ(count(*db, "runs").value, 3u);
  EXPECT_EQ(count(*db, "summaries").value, 0u);  // stores are separate

  auto removed = answer<DbStatus>([&](auto fn) { db->remove("runs", "1000-seed", fn); });
  EXPECT_TRUE(removed.ok());
  EXPECT_EQ(count(*db, "runs").value, 2u);
  // Removing a key that does not exist counts as success, so callers need not look first.
  EXPECT_TRUE(answer<DbStatus>([&](auto fn) { db->remove("runs", "never-there", fn); }).ok());
  EXPECT_TRUE(answer<DbStatus>([&](auto fn) { db->clear("runs", fn); }).ok());
  EXPECT_EQ(count(*db, "runs").value, 0u);

  // Binary values come back byte for byte.
  Bytes every(256);
  // Covers each byte value once. Zero would show up a store that stops at a terminator, and values
  // from 128 up one that treats the bytes as text or as signed chars.
  for (int i = 0; i < 256; i++) every[i] = static_cast<std::uint8_t>(i);
  ASSERT_TRUE(answer<DbStatus>([&](auto fn) { db->put("runs", "bytes", every, fn); }).ok());
  EXPECT_EQ(*get(*db, "runs", "bytes").value, every);
}

TEST(KeyOrder, SortsAsTheBrowserComparesStrings) {
  // Code units of UTF-16: a character above U+FFFF (a surrogate pair) sorts
  // before U+E000..U+FFFF but after everything below U+D800.
  struct Case {
    // Each row gives the expected answer of less(a, b). Several pairs appear in both directions
    // and one pair is equal, because std::sort needs a strict order: never true both ways, and
    // false for equal strings.
    std::string a, b;
    bool less;
  } cases[] = {
      {"", "a", true},          {"a", "", false},        {"a", "b", true},       {"ab", "abc", true},
      {"Z", "a", true},         {"é", "z", false},        {"\xF0\x9F\xA4\xA0", "\xEF\xBC\xA1", true},
      {"\xEF\xBC\xA1", "\xF0\x9F\xA4\xA0", false},       {"\xE4\xB8\x80", "\xF0\x9F\xA4\xA0", true},
      {"x\xF0\x9F\x90\x8E", "x\xEE\x80\x80", true},      {"same", "same", false},
  };
  KeyOrder less;
  // Comparing raw UTF-8 bytes would get some rows wrong. U+1F920 starts with byte F0 and U+FF21
  // with EF, so bytes put U+FF21 first; in UTF-16 the first units are D83E and FF21, which puts
  // U+1F920 first.
  for (auto& c : cases) EXPECT_EQ(less(c.a, c.b), c.less) << c.a << " < " << c.b;

  // The order Chromium gives these keys (the browser test checks the same list).
  std::vector<std::string> keys = {"\U0001F920", "\uFF21", "z", "\u00E9", "Z", "\u4E00", "a\U0001F40E", "a\uE000"};
  // The two keys that start with "a" share their first unit, so the second decides: D83D from the
  // surrogate pair comes before E000. Both stay between "Z" (5A) and "z" (7A).
  std::sort(keys.begin(), keys.end(), less);
  EXPECT_EQ(keys, (std::vector<std::string>{"Z", "a\U0001F40E", "a\uE000", "z", "\u00E9", "\u4E00", "\U0001F920",
                                            "\uFF21"}));
}

TEST_F(Db, ANewConnectionSeesEarlierWritesAndUpgradesAddStores) {
  {
    // The inner scope destroys this connection before the next one opens, so the record can only
    // come from the platform's databases and not from the connection object.
    auto first = p.objectDatabase();
    ASSERT_TRUE(open(*first).ok());
    ASSERT_TRUE(put(*first, "summaries", "1-a", "{}").ok());
  }
  auto again = p.objectDatabase();
  ASSERT_TRUE(open(*again).ok());
  EXPECT_EQ(keys(*again, "summaries").value, std::vector<std::string>{"1-a"});

  // A newer version adds its stores, keeps the data, and the older connection steps aside.
  std::string closedWith;
  // This connection is left open on purpose: the upgrade below has to close it, and the callback
  // records the reason it is given.
  again->onClosed([&](const std::string& why) { closedWith = why; });
  auto newer = p.objectDatabase();
  ASSERT_TRUE(open(*newer, 2, {"runs", "summaries", "notes"}).ok());
  // The notice has arrived by the time the newer connection's open is answered, so the two never
  // count as open together afterwards.
  EXPECT_EQ(closedWith, "versionchange");
  EXPECT_FALSE(again->isOpen());
  EXPECT_EQ(keys(*newer, "summaries").value, std::vector<std::string>{"1-a"});
  EXPECT_EQ(count(*newer, "notes").value, 0u);
  // Read straight from the backing databases, to show that the upgrade was recorded there and not
  // just on the connection.
  EXPECT_EQ(p.databases_.databases["gallowmere-archive"].version, 2);
  // The error carries the same reason onClosed was given. A connection that never opened gives a
  // different message, "the database is not open".
  auto refused = put(*again, "runs", "x", "y");
  EXPECT_EQ(refused.error, "InvalidStateError: the database connection is closed (versionchange)");

  // Going back to an older version is refused.
  auto older = p.objectDatabase();
  // Version 2 is now the stored one, so asking for 1 must fail, and the reason names both numbers.
  auto r = open(*older, 1);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.reason, "VersionError: The requested version (1) is less than the existing version (2).");
  EXPECT_FALSE(older->isOpen());
}

TEST_F(Db, AFailedOpenSaysWhyAndLeavesEveryCallFailing) {
  for (std::string why : {kDbAbsent, kDbBlocked, "UnknownError: Internal error opening backing store"}) {
    SCOPED_TRACE(why);
    // The switch stays on until it is cleared and is set before the connection is asked to open.
    // Its text comes back unchanged as the reason.
    p.databases_.openFailure = why;
    auto db = p.objectDatabase();
    auto opened = open(*db);
    EXPECT_FALSE(opened.ok());
    EXPECT_EQ(opened.reason, why);
    EXPECT_FALSE(db->isOpen());
    // Calls on a connection that failed to open are still answered, with an error, so callers
    // never wait for nothing.
    EXPECT_EQ(put(*db, "runs", "a", "b").error, "InvalidStateError: the database is not open");
    EXPECT_FALSE(get(*db, "runs", "a").ok());
  }
  // Three failed opens have left no empty database behind.
  EXPECT_TRUE(p.databases_.databases.empty());
  p.databases_.openFailure.clear();
  auto db = p.objectDatabase();
  EXPECT_TRUE(open(*db).ok());
  EXPECT_FALSE(open(*db, 0).ok());  // versions start at 1
}

// An open that is overtaken is answered with an AbortError rather than dropped. The three opens
// here give exactly three answers: one aborted by close(), one aborted by a second open, and one
// that succeeds.
TEST_F(Db, EveryOpenIsAnsweredEvenWhenClosedOrReplacedBeforeItOpens) {
  auto db = p.objectDatabase();
  std::vector<std::string> answers;
  auto keep = [&](DbOpened o) { answers.push_back(o.ok() ? "opened" : o.reason); };
  db->open("gallowmere-archive", 1, kStores, keep);
  // Nothing has advanced since open(), so the open is still pending when it is closed.
  db->close();
  p.scheduler_.advance(0);
  db->open("gallowmere-archive", 1, kStores, keep);
  // A second open on the same connection takes the place of the one still waiting, whose abort is
  // reported before this one's success.
  db->open("gallowmere-archive", 1, kStores, keep);
  p.scheduler_.advance(0);
  EXPECT_EQ(answers, (std::vector<std::string>{"AbortError: the connection was closed before it opened",
                                               "AbortError: the connection was closed before it opened", "opened"}));
  EXPECT_TRUE(db->isOpen());
  db->close();
  // A connection closed by its owner gives "closed" as its reason, where a browser or an upgrade
  // would put its own word.
  EXPECT_EQ(put(*db, "runs", "a", "b").error, "InvalidStateError: the database connection is closed (closed)");
}

TEST_F(Db, FailingOperationsChangeNothingUntilTheyRecover) {
  auto db = p.objectDatabase();
  ASSERT_TRUE(open(*db).ok());
  ASSERT_TRUE(put(*db, "runs", "kept", "1").ok());
  // Set after the open and the first put, so what fails from here on is work on a healthy, open
  // connection. Reads fail as well as writes.
  p.databases_.operationFailure = "UnknownError: the disk is gone";
  EXPECT_EQ(put(*db, "runs", "lost", "2").error, "UnknownError: the disk is gone");
  EXPECT_EQ(answer<DbStatus>([&](auto fn) { db->clear("runs", fn); }).error, "UnknownError: the disk is gone");
  EXPECT_EQ(keys(*db, "runs").error, "UnknownError: the disk is gone");
  EXPECT_FALSE(count(*db, "runs").ok());
  p.databases_.operationFailure.clear();
  // Shows both halves at once: the failed put added no "lost", and the failed clear did not remove
  // "kept".
  EXPECT_EQ(keys(*db, "runs").value, std::vector<std::string>{"kept"});
}

TEST_F(Db, ABatchWritesAllOrNothing) {
  auto db = p.objectDatabase();
  ASSERT_TRUE(open(*db).ok());
  ASSERT_TRUE(put(*db, "runs", "old", "x").ok());

  // One write to a store that is not there fails the whole batch.
  auto bad = write(*db, DbBatch{}.put("runs", "a", bytesOf("1")).put("summaries", "a", bytesOf("s")).put("nowhere", "a", {}));
  EXPECT_EQ(bad.error, "NotFoundError: no object store named \"nowhere\"");
  EXPECT_EQ(keys(*db, "runs").value, std::vector<std::string>{"old"});
  EXPECT_EQ(count(*db, "summaries").value, 0u);

  // Over the quota: nothing of the batch is kept, whatever it replaced, removed or cleared.
  ASSERT_TRUE(put(*db, "summaries", "s", "summary").ok());
  p.databases_.quotaBytes = p.databases_.storedBytes() + 100;
  // The 200-byte value at the end cannot fit in 100 bytes of room, since the records already
  // stored are only a few bytes long. The steps before it change "old" three times and clear and
  // refill "summaries", so undoing them must bring back "x" and not "replaced" or "twice".
  auto full = write(*db, DbBatch{}
                             .put("runs", "old", bytesOf("replaced"))
                             .put("runs", "old", bytesOf("twice"))
                             .clear("summaries")
                             .put("summaries", "b", bytesOf("small"))
                             .remove("runs", "old")
                             .put("runs", "b", Bytes(200, 7)));
  EXPECT_EQ(full.error, "QuotaExceededError: the quota has been exceeded");
  EXPECT_EQ(all(*db, "summaries"), (std::vector<DbRecord>{{"s", bytesOf("summary")}}));
  EXPECT_EQ(all(*db, "runs"), (std::vector<DbRecord>{{"old", bytesOf("x")}}));
  // A batch that frees room passes even when the total is over the quota.
  p.databases_.quotaBytes = 0;
  // The record "old" is still stored after this, so the total stays above a quota of 0 and the
  // batch passes all the same.
  EXPECT_TRUE(write(*db, DbBatch{}.remove("summaries", "s")).ok());

  // Clearing then refilling both stores in one batch replaces them (a restore).
  p.databases_.quotaBytes = SIZE_MAX;
  DbBatch restore;
  // The clears have to come before the puts, since a batch applies in order and a later clear
  // would drop the new records.
  restore.clear("runs").clear("summaries");
  for (auto id : {"2-b", "1-a"}) restore.put("runs", id, bytesOf("run")).put("summaries", id, bytesOf("sum"));
  // Two clears and four puts touch two stores, and each store is named once, in the order it was
  // first used.
  EXPECT_EQ(restore.stores(), kStores);
  ASSERT_TRUE(write(*db, std::move(restore)).ok());
  EXPECT_EQ(keys(*db, "runs").value, (std::vector<std::string>{"1-a", "2-b"}));
  EXPECT_EQ(keys(*db, "summaries").value, (std::vector<std::string>{"1-a", "2-b"}));
  // An empty batch is still answered, and succeeds.
  EXPECT_TRUE(write(*db, DbBatch{}).ok());
}

TEST_F(Db, ABrowserCloseIsReportedAndLosesTheWorkInFlight) {
  auto db = p.objectDatabase();
  ASSERT_TRUE(open(*db).ok());
  std::vector<std::string> seen;
  db->onClosed([&](const std::string& why) { seen.push_back("closed " + why); });
  // Left unanswered on purpose, with no advance before the close, so this write is still in flight
  // when the connection goes.
  db->put("runs", "a", bytesOf("1"), [&](DbStatus s) { seen.push_back(s.error); });
  p.databases_.closeConnections("gallowmere-archive", "close");
  EXPECT_TRUE(seen.empty());  // the news comes later too
  // isOpen() changes at once while the callbacks wait for the scheduler, so code can find the
  // connection closed before it has been told why.
  EXPECT_FALSE(db->isOpen());
  p.scheduler_.advance(0);
  // The work in flight is answered before the close is announced, so an onClosed handler may take
  // it that no earlier operation is still waiting.
  EXPECT_EQ(seen, (std::vector<std::string>{"AbortError: the connection was closed (close)", "closed close"}));
  EXPECT_EQ(p.databases_.openConnections("gallowmere-archive"), 0u);
  // Opening again works and shows the write never landed.
  ASSERT_TRUE(open(*db).ok());
  EXPECT_EQ(count(*db, "runs").value, 0u);
}

TEST_F(Db, AnswersComeInCallOrderAndNotAfterTheConnectionIsGone) {
  auto db = p.objectDatabase();
  ASSERT_TRUE(open(*db).ok());
  std::vector<std::string> order;
  db->put("runs", "a", bytesOf("1"), [&](DbStatus) { order.push_back("put"); });
  // The count of 1 shows that operations take effect in call order too: it sees the put made
  // before it and not the remove made after it.
  db->count("runs", [&](DbResult<std::size_t> r) { order.push_back("count " + std::to_string(r.value)); });
  db->remove("runs", "a", [&](DbStatus) { order.push_back("remove"); });
  p.scheduler_.advance(0);
  EXPECT_EQ(order, (std::vector<std::string>{"put", "count 1", "remove"}));

  bool answered = false;
  db->put("runs", "b", bytesOf("2"), [&](DbStatus) { answered = true; });
  // Destroying the connection drops its pending callbacks. They often refer to things owned by
  // whoever held the connection, so calling them later would touch dead objects.
  db.reset();
  p.scheduler_.advance(0);
  EXPECT_FALSE(answered);
  // The destructor also takes the connection off the platform's list, so a later upgrade or close
  // does not reach for it.
  EXPECT_EQ(p.databases_.openConnections("gallowmere-archive"), 0u);
}

}  // namespace jamboree::platform::headless
