// The bridge guard and the three commands, with their refusals.
#include "bridge.hpp"
#include "commands.hpp"
#include "link_check.hpp"

#include <gtest/gtest.h>

using namespace jamboree::host;
using nlohmann::json;

namespace {

struct RecordingServices : HostServices {
  int quits = 0;
  std::vector<std::string> opened;
  std::string openerError;
  void quit() override { ++quits; }
  std::string startLinkOpener(const std::string& url) override {
    opened.push_back(url);
    // The link is recorded before the answer, so a failed start counts as an attempt too. An empty
    // string means that the opener started.
    return openerError;
  }
  DiagnosticRows diagnostics() override {
    return {{"GTK", "3.24.38"}, {"Webview", "2.50.6"}, {"OS", "linux x86_64"}};
  }
};

const std::string kKey = "0123456789abcdef0123456789abcdef";
const std::string kInvite = std::string(kInvitePrefix) + "gallowmere";

json call(const std::string& command, json args = json::object(), const std::string& key = kKey) {
  return {{"key", key}, {"command", command}, {"args", std::move(args)}};
}

}  // namespace

TEST(Commands, QuitAsksTheLoopToEnd) {
  RecordingServices services;
  const CommandResult result = handleBridgeMessage(call("quit"), kKey, services);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.value.is_null());
  EXPECT_EQ(services.quits, 1);
}

// The rows become an array of pairs. A JSON object would sort its keys here and lose the order.
TEST(Commands, DiagnosticsAnswersTheRowsInOrder) {
  RecordingServices services;
  const CommandResult result = handleBridgeMessage(call("diagnostics"), kKey, services);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.value, json::parse(R"([["GTK","3.24.38"],["Webview","2.50.6"],["OS","linux x86_64"]])"));
}

// Matching the prefix is not enough: the bare prefix has no code after it, and a query or a
// further path part is refused as well.
TEST(Commands, OpenLinkStartsTheOpenerOnlyForAnInvite) {
  RecordingServices services;
  EXPECT_TRUE(handleBridgeMessage(call("open_link", {{"url", kInvite}}), kKey, services).ok);
  for (const std::string& bad : {std::string(kInvitePrefix), kInvite + "?x", kInvite + "/x", std::string("https://example.com/")}) {
    const CommandResult result = handleBridgeMessage(call("open_link", {{"url", bad}}), kKey, services);
    EXPECT_FALSE(result.ok) << bad;
    EXPECT_EQ(result.error, "not a Discord invite") << bad;
  }
  // The four refused links never reached the opener.
  EXPECT_EQ(services.opened, std::vector<std::string>{kInvite});

  // When the opener itself fails, its message is passed on unchanged as the command's error.
  services.openerError = "Failed to execute child process \"xdg-open\" (No such file or directory)";
  const CommandResult failed = handleBridgeMessage(call("open_link", {{"url", kInvite}}), kKey, services);
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.error, services.openerError);
}

// A missing url and a null one give the same message, while a value of the wrong type is quoted in
// the error together with its type. Arguments that are not a record at all fail before url is
// looked up.
TEST(Commands, MalformedArgumentsAreRefused) {
  RecordingServices services;
  struct Case { json args; std::string error; };
  const Case cases[] = {
      {json::object(), "invalid args `url` for command `open_link`: command open_link missing required key url"},
      {{{"url", nullptr}}, "invalid args `url` for command `open_link`: command open_link missing required key url"},
      {{{"url", 5}}, "invalid args `url` for command `open_link`: invalid type: number `5`, expected a string"},
      {{{"url", json::array({kInvite})}}, "invalid args `url` for command `open_link`: invalid type: array `[\"" + kInvite + "\"]`, expected a string"},
      {json("text"), "invalid args for command `open_link`: expected a record of named arguments, got string `\"text\"`"},
  };
  for (const auto& c : cases) {
    const CommandResult result = handleBridgeMessage(call("open_link", c.args), kKey, services);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
  }
  EXPECT_TRUE(services.opened.empty());
}

// The key must match in full, so one extra character is refused. A missing key, a number as the
// key and a message that is no object get the same answer as a wrong key instead of throwing.
TEST(Commands, CallsWithoutTheLaunchKeyOrForUnknownCommandsAreRefused) {
  RecordingServices services;
  const json refusedCalls[] = {
      call("quit", json::object(), "wrong"),
      call("quit", json::object(), ""),
      call("quit", json::object(), kKey + "0"),
      json{{"command", "quit"}},
      json{{"key", 12}, {"command", "quit"}},
      json("quit"),
  };
  for (const auto& message : refusedCalls) {
    const CommandResult result = handleBridgeMessage(message, kKey, services);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, kRefusedKey);
  }
  // An empty launch key never matches, not even an empty key.
  EXPECT_FALSE(handleBridgeMessage(call("quit", json::object(), ""), "", services).ok);
  // Checked after all the refused calls, so it covers the one with the empty launch key too.
  EXPECT_EQ(services.quits, 0);

  // The key is right here, so the refusal comes from looking up the command.
  const CommandResult unknown = handleBridgeMessage(call("eval"), kKey, services);
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.error, "unknown command `eval`");
  EXPECT_FALSE(handleBridgeMessage(json{{"key", kKey}}, kKey, services).ok);

  // A call without args is a call with an empty record.
  EXPECT_TRUE(handleBridgeMessage(json{{"key", kKey}, {"command", "diagnostics"}}, kKey, services).ok);
}

// Two calls must give different keys of 64 characters. The hash covers the exact script text, key
// included, so it has to be computed after the key is put in and differs from one key to the next.
TEST(Bridge, KeyStaysInsideTheScriptAndTheHashMatches) {
  const std::string key = makeLaunchKey();
  EXPECT_EQ(key.size(), 64u);
  EXPECT_NE(key, makeLaunchKey());
  const Bridge bridge = makeBridge(key);
  // Looks for the whole quoted assignment, so a key that was cut short or altered on its way into
  // the script fails.
  EXPECT_NE(bridge.script.find("const key = '" + key + "'"), std::string::npos);
  EXPECT_EQ(bridge.scriptHash, sha256Source(bridge.script));
  // A well-known digest: SHA-256 of "abc".
  EXPECT_EQ(sha256Source("abc"), "sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}
