// The diagnostics report: its sections in order, the desktop and web
// variants, the browser naming rules, registered sections and the text form.
#include "facts_json.hpp"
#include "report.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace jamboree::diagnostics;

namespace {

// Builds facts in two ways, by parsing JSON through factsFromJson or by setting fields on a Facts
// directly, and compares the report that buildReport makes from them row by row. The naming
// helpers, number formatting and text form are also called on their own, so a failure there points
// at the helper and not at the report. Several tests read sections and rows by index, which makes
// section order part of what is checked. One test uses the process-wide section registry and has
// to leave it empty again.
const char* kChromeAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Safari/537.36";
const char* kWebKitGtkAgent =
    "Mozilla/5.0 (X11; Ubuntu; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";

// A full set of facts for a release build in an ordinary browser tab. The user agent in the JSON
// has to stay equal to kChromeAgent, because the expected "User agent" row is compared with that
// constant.
Facts browserTab() {
  return factsFromJson(nlohmann::json::parse(R"({
    "desktop": false, "standalone": false, "coarsePointer": false, "maxTouchPoints": 0,
    "userAgent": "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Safari/537.36",
    "hints": {"fullVersionList": [{"brand": "Not)A;Brand", "version": "8.0.0.0"},
                                  {"brand": "Chromium", "version": "156.0.8078.149"},
                                  {"brand": "Google Chrome", "version": "156.0.8078.149"}],
              "platform": "Linux", "platformVersion": "6.1.0", "model": ""},
    "language": "en-US",
    "graphics": [["WebGL", "2"], ["GPU", "SwiftShader"]],
    "screen": {"innerWidth": 1024, "innerHeight": 768, "devicePixelRatio": 1.5, "width": 1920, "height": 1080,
               "displayMode": "browser"},
    "storage": {"usage": 12345678, "quota": 2000000000, "persisted": false},
    "offline": {"copyState": "downloading", "copyPercent": 40, "copyDone": 2000000, "copyTotal": 5000000,
                "serviceWorker": "in control", "keptBuilds": ["1.0.1", "1.0.2"], "online": true}
  })"), BuildFacts{"1.0.2", "abc123", "2026-12-13", true});
}

// The result refers into the report passed in, so that report must outlive it. A missing heading
// throws, which fails the test with the heading's name instead of comparing against empty rows.
const Rows& rowsOf(const Report& report, const std::string& heading) {
  for (const auto& section : report)
    if (section.heading == heading) return section.rows;
  throw std::runtime_error("no section " + heading);
}

}  // namespace

TEST(DiagnosticsReport, BrowserTabHasEverySectionButDesktop) {
  const Report report = buildReport(browserTab(), {});
  // The comparison covers order as well as content. Megabytes are decimal: 12345678 bytes give
  // "12.3 MB" and a quota of 2000000000 gives "2000.0 MB". "Google Chrome" is chosen although
  // "Chromium" stands before it in the hints, and the placeholder brand is passed over.
  const Report expected = {
      {"BUILD", {{"Version", "1.0.2"}, {"Commit", "abc123"}, {"Built", "2026-12-13"}, {"Mode", "release"}}},
      {"RUNNING AS", {{"App", "web, browser tab"}, {"Device", "computer"}}},
      {"BROWSER", {{"Browser", "Google Chrome 156.0.8078.149"}, {"Engine", "Blink"}, {"System", "Linux 6.1.0"},
                   {"Language", "en-US"}, {"User agent", kChromeAgent}}},
      {"GRAPHICS", {{"WebGL", "2"}, {"GPU", "SwiftShader"}}},
      {"SCREEN", {{"Window", "1024 \u00d7 768 at 1.5x"}, {"Screen", "1920 \u00d7 1080"}, {"Display mode", "browser"},
                  {"Touch", "no"}}},
      {"STORAGE", {{"Used", "12.3 MB"}, {"Allowed", "2000.0 MB"}, {"Kept for good", "no (the browser may clear it)"}}},
      {"OFFLINE", {{"Offline copy", "downloading, 40%"}, {"Copy size", "2.0 of 5.0 MB"}, {"Service worker", "in control"},
                   {"Kept build", "1.0.1, 1.0.2"}, {"Online", "yes"}}},
  };
  EXPECT_EQ(report, expected);
}

TEST(DiagnosticsReport, DesktopHasTheHostRowsAndNoOfflineSection) {
  // With just these keys given, everything else keeps its default, which is where "dev", "unknown"
  // and the missing GRAPHICS section come from.
  Facts facts = factsFromJson(nlohmann::json::parse(R"({
    "desktop": true, "userAgent": "Mozilla/5.0 (X11; Ubuntu; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15",
    "hostRows": [["GTK", "3.24.38"], ["Webview", "2.50.6"], ["OS", "linux x86_64"]]
  })"), BuildFacts{});
  const Report report = buildReport(facts, {});
  std::vector<std::string> headings;
  for (const auto& section : report) headings.push_back(section.heading);
  // The index checks below rely on this order: DESKTOP is 3 and STORAGE is 5.
  EXPECT_EQ(headings, (std::vector<std::string>{"BUILD", "RUNNING AS", "BROWSER", "DESKTOP", "SCREEN", "STORAGE"}));
  EXPECT_EQ(report[0].rows[0], Row("Version", "dev"));
  EXPECT_EQ(report[0].rows[1], Row("Commit", "unknown"));
  EXPECT_EQ(report[1].rows[0], Row("App", "desktop app"));
  // The desktop labels this row "Webview" instead of "Browser". The version comes from
  // "Version/18.0", since the number after "Safari/" is the engine's build.
  EXPECT_EQ(report[2].rows[0], Row("Webview", "Safari 18.0"));
  EXPECT_EQ(report[2].rows[1], Row("Engine", "WebKit 605.1.15"));
  // Without hints the system is the text inside the agent's first parentheses.
  EXPECT_EQ(report[2].rows[2], Row("System", "X11; Ubuntu; Linux x86_64"));
  EXPECT_EQ(report[3].rows, (Rows{{"GTK", "3.24.38"}, {"Webview", "2.50.6"}, {"OS", "linux x86_64"}}));
  EXPECT_EQ(report[5].rows, (Rows{{"Storage", "unknown"}}));

  // A host that could not be asked leaves one row.
  facts.hostRows = {{"Desktop", "couldn't ask (no answer)"}};
  EXPECT_EQ(buildReport(facts, {})[3].rows, (Rows{{"Desktop", "couldn't ask (no answer)"}}));
}

TEST(DiagnosticsReport, BrowserNames) {
  struct Case { std::optional<ClientHints> hints; std::string agent; std::string name; };
  // Chromium is the answer when the other brand is a placeholder.
  const ClientHints placeholderOnly{{{"Not A(Brand", "99"}, {"Chromium", "156.1"}}, "", "", ""};
  // The placeholder is recognised in lower case and with other separators, and a real brand wins
  // over Chromium even when listed later.
  const ClientHints namesBrand{{{"Chromium", "156.1"}, {"not_a brand", "1"}, {"Microsoft Edge", "155.2"}}, "", "", ""};
  // A list with nothing but a placeholder counts as no answer, so the name falls back to the user
  // agent.
  const ClientHints nothingUseful{{{"NotABrand", "1"}}, "", "", ""};
  // Agents name several browsers at once, so the order of the tests matters: the Edge agent also
  // contains "Chrome/" and "Safari/", and the Chrome agent also contains "Safari/".
  const Case cases[] = {
      {placeholderOnly, kChromeAgent, "Chromium 156.1"},
      {namesBrand, kChromeAgent, "Microsoft Edge 155.2"},
      {nothingUseful, kChromeAgent, "Chrome 156.0.0.0"},
      {std::nullopt, "Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 Chrome/120.0 Safari/537.36 Edg/120.0.2210", "Edge 120.0.2210"},
      {std::nullopt, "Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0", "Firefox 128.0"},
      {std::nullopt, kChromeAgent, "Chrome 156.0.0.0"},
      {std::nullopt, kWebKitGtkAgent, "Safari 18.0"},
      {std::nullopt, "curl/8.0", "unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(browserName(c.hints, c.agent), c.name) << c.agent;

  // The word "Gecko" alone can't decide this, because the Chrome and WebKit agents both say "like
  // Gecko". Likewise "AppleWebKit/" appears in the Blink agent.
  EXPECT_EQ(engineName("Mozilla/5.0 (X11; rv:128.0) Gecko/20100101 Firefox/128.0"), "Gecko");
  EXPECT_EQ(engineName(kChromeAgent), "Blink");
  EXPECT_EQ(engineName(kWebKitGtkAgent), "WebKit 605.1.15");
  EXPECT_EQ(engineName("curl/8.0"), "unknown");
  // The hinted platform beats the agent's Linux, and an empty platform version leaves no trailing
  // space.
  EXPECT_EQ(systemName(ClientHints{{}, "Windows", "", ""}, kChromeAgent), "Windows");
  EXPECT_EQ(systemName(std::nullopt, "curl/8.0"), "unknown");
}

TEST(DiagnosticsReport, DevicesAndApps) {
  // The same facts are changed step by step, so flags set earlier still hold in later checks.
  Facts facts;
  facts.smallTouch = true;
  facts.coarsePointer = true;
  facts.maxTouchPoints = 5;
  Report report = buildReport(facts, {});
  EXPECT_EQ(rowsOf(report, "RUNNING AS")[1], Row("Device", "phone"));
  EXPECT_EQ(rowsOf(report, "SCREEN")[3], Row("Touch", "yes (5 points)"));
  // A coarse pointer without the small screen flag means tablet, not phone.
  facts.smallTouch = false;
  EXPECT_EQ(buildReport(facts, {})[1].rows[1], Row("Device", "tablet"));
  facts.coarsePointer = false;
  // The pointer is now fine, but maxTouchPoints is still 5, so an Apple device with touch still
  // counts as a tablet.
  facts.appleDevice = true;
  EXPECT_EQ(buildReport(facts, {})[1].rows[1], Row("Device", "tablet"));
  facts.standalone = true;
  EXPECT_EQ(buildReport(facts, {})[1].rows[0], Row("App", "web, installed app"));
}

TEST(DiagnosticsReport, RegisteredSectionsMergeByHeadingAndFailuresBecomeRows) {
  Facts facts;
  facts.graphicsProbe = {{"WebGL", "2"}};
  // GRAPHICS is registered twice, around the others, to show that both sets of rows join the
  // probe's section in registration order.
  const std::vector<RegisteredSection> registered = {
      {"GRAPHICS", [] { return Rows{{"Renderer", "webgl2 at 2x"}, {"Art set", "2x, 9 pages"}}; }},
      {"AUDIO", [] { return Rows{{"Context", "running"}}; }},
      {"BROKEN", []() -> Rows { throw std::runtime_error("no mixer yet"); }},
      {"GRAPHICS", [] { return Rows{{"Extra", "yes"}}; }},
  };
  const Report report = buildReport(facts, registered);
  EXPECT_EQ(rowsOf(report, "GRAPHICS"), (Rows{{"WebGL", "2"}, {"Renderer", "webgl2 at 2x"}, {"Art set", "2x, 9 pages"}, {"Extra", "yes"}}));
  // Headings the report doesn't have yet go at the end, in registration order.
  EXPECT_EQ(report[report.size() - 2], (Section{"AUDIO", {{"Context", "running"}}}));
  // A throwing callback costs its own section alone; the exception's text becomes the "Error" row.
  EXPECT_EQ(report.back(), (Section{"BROKEN", {{"Error", "no mixer yet"}}}));

  // The global registry gives its sections until they are removed.
  const auto remove = registerSection("LATE", [] { return Rows{{"a", "b"}}; });
  // This count holds only if nothing else in the process has left a section registered.
  ASSERT_EQ(registeredSections().size(), 1u);
  EXPECT_EQ(buildReport(facts, registeredSections()).back().heading, "LATE");
  remove();
  EXPECT_TRUE(registeredSections().empty());
}

TEST(DiagnosticsReport, TextForm) {
  const Report report = {{"BUILD", {{"Version", "1.0.2"}, {"Mode", "release"}}}, {"SCREEN", {{"Touch", "no"}}}};
  // A blank line separates sections but doesn't follow the last one.
  EXPECT_EQ(reportText(report), "BUILD\n  Version: 1.0.2\n  Mode: release\n\nSCREEN\n  Touch: no\n");
  EXPECT_EQ(reportText({}), "");
}

TEST(DiagnosticsReport, NumbersAndBadFacts) {
  EXPECT_EQ(megabytes(12345678), "12.3 MB");
  EXPECT_EQ(megabytes(0), "0.0 MB");
  EXPECT_EQ(shortestDecimal(1), "1");
  // The result is the shortest text that reads back as the same double, so 1 has no ".0" and the
  // next value, 1.1 widened from a float, keeps its long tail.
  EXPECT_EQ(shortestDecimal(2.625), "2.625");
  EXPECT_EQ(shortestDecimal(1.100000023841858), "1.100000023841858");
  // Wrong types keep the defaults instead of failing the report.
  const Facts facts = factsFromJson(nlohmann::json::parse(R"({"desktop": "yes", "screen": [], "storage": 5,
      "hostRows": [["a"], ["b", 2], "c"], "offline": {"keptBuilds": [1, "x"]}})"), BuildFacts{});
  EXPECT_FALSE(facts.desktop);
  EXPECT_FALSE(facts.storage);
  // A pair needs two elements, so ["a"] and "c" are dropped, while the number in ["b", 2] becomes
  // text.
  EXPECT_EQ(facts.hostRows, (Rows{{"b", "2"}}));
  // Here a number is dropped and not turned into text, unlike in hostRows.
  EXPECT_EQ(facts.offline.keptBuilds, std::vector<std::string>{"x"});
  EXPECT_EQ(factsFromJson(nlohmann::json(), BuildFacts{}).displayMode, "unknown");
}
