/*
 * Turns gathered facts into the diagnostics report, and that into text for copying. buildReport
 * fills the fixed sections through small helpers, calls the registered row functions, merges their
 * rows and drops headings left empty. Browser and system names prefer the client hints and fall
 * back to searching the user agent, which is the engine's only source. The one shared state is the
 * registry, which registerSection and its remover change without a lock, so they need a single
 * thread.
 */
#include "report.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace jamboree::diagnostics {
namespace {

// Built on first use, so registration works even while other globals are being set up. Shared
// pointers let a remover know its entry by address, even when headings repeat.
std::vector<std::shared_ptr<RegisteredSection>>& registry() {
  static std::vector<std::shared_ptr<RegisteredSection>> sections;
  return sections;
}

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The version that follows a token such as "Chrome/": digits and dots.
std::string versionAfter(const std::string& text, const std::string& token) {
  const auto at = text.find(token);
  if (at == std::string::npos) return {};
  std::string version;
  for (std::size_t i = at + token.size(); i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'); ++i)
    version.push_back(text[i]);
  return version;
}

// "Not A Brand", "Not)A;Brand", "not.a/brand": placeholder brands browsers add.
bool placeholderBrand(const std::string& brand) {
  std::string lower;
  for (char c : brand) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (lower.rfind("not", 0) != 0) return false;
  // "not a brand" skips the space at 3, takes the a at 4, skips the space at 5 and compares
  // "brand" from 6.
  std::size_t i = 3;
  if (i < lower.size() && lower[i] != 'a') ++i;  // at most one character between the words
  if (i >= lower.size() || lower[i] != 'a') return false;
  ++i;
  if (i < lower.size() && lower.compare(i, 5, "brand") != 0) ++i;
  return lower.compare(i, std::string::npos, "brand") == 0;
}

std::string appKind(const Facts& facts) {
  if (facts.desktop) return "desktop app";
  if (facts.standalone) return "web, installed app";
  return "web, browser tab";
}

std::string deviceKind(const Facts& facts) {
  if (facts.smallTouch) return "phone";
  // An iPad can present itself as a Mac, so several touch points on an Apple device also mean a
  // tablet.
  if (facts.coarsePointer || (facts.appleDevice && facts.maxTouchPoints > 1)) return "tablet";
  return "computer";
}

Rows browserRows(const Facts& facts) {
  Rows rows{{facts.desktop ? "Webview" : "Browser", browserName(facts.hints, facts.userAgent)},
            {"Engine", engineName(facts.userAgent)},
            {"System", systemName(facts.hints, facts.userAgent)}};
  if (facts.hints && !facts.hints->model.empty()) rows.emplace_back("Model", facts.hints->model);
  rows.emplace_back("Language", facts.language.empty() ? "unknown" : facts.language);
  rows.emplace_back("User agent", facts.userAgent.empty() ? "unknown" : facts.userAgent);
  return rows;
}

Rows screenRows(const Facts& facts) {
  return {{"Window", std::to_string(facts.innerWidth) + " \u00d7 " + std::to_string(facts.innerHeight) + " at " +
                         shortestDecimal(facts.devicePixelRatio) + "x"},
          {"Screen", std::to_string(facts.screenWidth) + " \u00d7 " + std::to_string(facts.screenHeight)},
          {"Display mode", facts.displayMode.empty() ? "unknown" : facts.displayMode},
          {"Touch", facts.coarsePointer ? "yes (" + std::to_string(facts.maxTouchPoints) + " points)" : "no"}};
}

Rows storageRows(const Facts& facts) {
  if (!facts.storage) return {{"Storage", "unknown"}};
  return {{"Used", megabytes(facts.storage->usage)},
          {"Allowed", megabytes(facts.storage->quota)},
          {"Kept for good", facts.storage->persisted ? "yes" : "no (the browser may clear it)"}};
}

// Decimal megabytes without the unit, so the copy size row can name it once: 3,100,000 of
// 12,345,678 bytes reads "3.1 of 12.3 MB".
std::string oneDecimal(double bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", bytes / 1e6);
  return text;
}

Rows offlineRows(const OfflineFacts& offline) {
  Rows rows;
  rows.emplace_back("Offline copy", offline.copyState == "downloading"
                                        ? "downloading, " + std::to_string(offline.copyPercent) + "%"
                                        : offline.copyState);
  // Asks whether a total is known, not whether it is above zero; a missing done count shows as
  // 0.0.
  if (offline.copyTotal)
    rows.emplace_back("Copy size", oneDecimal(offline.copyDone.value_or(0)) + " of " + megabytes(*offline.copyTotal));
  rows.emplace_back("Service worker", offline.serviceWorker);
  if (!offline.keptBuilds.empty()) {
    std::string joined;
    for (const auto& build : offline.keptBuilds) joined += (joined.empty() ? "" : ", ") + build;
    rows.emplace_back("Kept build", joined);
  }
  rows.emplace_back("Online", offline.online ? "yes" : "no");
  return rows;
}

}  // namespace

std::function<void()> registerSection(std::string heading, std::function<Rows()> rows) {
  auto entry = std::make_shared<RegisteredSection>(RegisteredSection{std::move(heading), std::move(rows)});
  registry().push_back(entry);
  // Holding a weak pointer, the remover does not keep the row function alive. Once the entry is
  // gone lock() gives null, which matches no entry, so a second call does nothing.
  return [weak = std::weak_ptr<RegisteredSection>(entry)] {
    auto& sections = registry();
    for (auto it = sections.begin(); it != sections.end(); ++it)
      if (*it == weak.lock()) {
        sections.erase(it);
        return;
      }
  };
}

std::vector<RegisteredSection> registeredSections() {
  std::vector<RegisteredSection> out;
  // Copies, so a row function may add or remove sections without disturbing the loop that calls
  // it.
  for (const auto& entry : registry()) out.push_back(*entry);
  return out;
}

std::string browserName(const std::optional<ClientHints>& hints, const std::string& userAgent) {
  if (hints) {
    // Chromium is only a fallback: with "Chromium" and "Google Chrome" both listed, the latter
    // wins in either order. A list of placeholders alone falls through to the user agent.
    const Brand* chromium = nullptr;
    for (const auto& brand : hints->fullVersionList) {
      if (brand.brand == "Chromium") {
        if (!chromium) chromium = &brand;
        continue;
      }
      if (!placeholderBrand(brand.brand)) return brand.brand + " " + brand.version;
    }
    if (chromium) return chromium->brand + " " + chromium->version;
  }
  // Edge's user agent also holds "Chrome/" and Chrome's also holds "Safari", so the order of these
  // tests matters.
  if (contains(userAgent, "Edg/")) return "Edge " + versionAfter(userAgent, "Edg/");
  if (contains(userAgent, "Firefox/")) return "Firefox " + versionAfter(userAgent, "Firefox/");
  if (contains(userAgent, "Chrome/")) return "Chrome " + versionAfter(userAgent, "Chrome/");
  if (contains(userAgent, "Version/") && contains(userAgent, "Safari")) return "Safari " + versionAfter(userAgent, "Version/");
  return "unknown";
}

std::string engineName(const std::string& userAgent) {
  // The slash matters, because Chrome and Safari say "like Gecko" without one. Blink comes before
  // WebKit since Chrome also sends "AppleWebKit/".
  if (contains(userAgent, "Gecko/") && contains(userAgent, "Firefox")) return "Gecko";
  if (contains(userAgent, "Chrome/")) return "Blink";
  if (contains(userAgent, "AppleWebKit/")) return "WebKit " + versionAfter(userAgent, "AppleWebKit/");
  return "unknown";
}

std::string systemName(const std::optional<ClientHints>& hints, const std::string& userAgent) {
  if (hints && !hints->platform.empty())
    return hints->platformVersion.empty() ? hints->platform : hints->platform + " " + hints->platformVersion;
  // Takes the first bracketed part: "Mozilla/5.0 (X11; Linux x86_64)" gives "X11; Linux x86_64".
  // Empty or unclosed brackets give "unknown".
  const auto open = userAgent.find('(');
  const auto close = open == std::string::npos ? std::string::npos : userAgent.find(')', open);
  if (close != std::string::npos && close > open + 1) return userAgent.substr(open + 1, close - open - 1);
  return "unknown";
}

std::string megabytes(double bytes) { return oneDecimal(bytes) + " MB"; }

std::string shortestDecimal(double value) {
  char text[40];
  // Adds digits until the text reads back equal: 2.625 needs four. Seventeen are enough for a
  // finite double; NaN never equals itself and simply runs out the loop.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

Report buildReport(const Facts& facts, const std::vector<RegisteredSection>& registered) {
  Report report;
  report.push_back({"BUILD",
                    {{"Version", facts.build.version.value_or("dev")},
                     {"Commit", facts.build.commit.value_or("unknown")},
                     {"Built", facts.build.built.value_or("unknown")},
                     {"Mode", facts.build.release ? "release" : "development"}}});
  report.push_back({"RUNNING AS", {{"App", appKind(facts)}, {"Device", deviceKind(facts)}}});
  report.push_back({"BROWSER", browserRows(facts)});
  if (facts.desktop) report.push_back({"DESKTOP", facts.hostRows});
  // Added even when the probe gave no rows, so a registered section with this heading still merges
  // here and not at the end.
  report.push_back({"GRAPHICS", facts.graphicsProbe});
  report.push_back({"SCREEN", screenRows(facts)});
  report.push_back({"STORAGE", storageRows(facts)});
  if (!facts.desktop) report.push_back({"OFFLINE", offlineRows(facts.offline)});

  for (const auto& section : registered) {
    Rows rows;
    try {
      // An empty function gives no rows instead of throwing. Catching around each call keeps one
      // failing section from losing the whole report.
      rows = section.rows ? section.rows() : Rows{};
    } catch (const std::exception& failure) {
      rows = {{"Error", failure.what()}};
    } catch (...) {
      rows = {{"Error", "unknown failure"}};
    }
    // The search covers registered sections already added, so two with the same new heading become
    // one. The pointer must be used before the report grows, since growth can move the sections.
    Section* target = nullptr;
    for (auto& existing : report)
      if (existing.heading == section.heading) target = &existing;
    if (target) target->rows.insert(target->rows.end(), rows.begin(), rows.end());
    else report.push_back({section.heading, std::move(rows)});
  }
  // A heading with nothing under it tells the reader nothing.
  std::erase_if(report, [](const Section& section) { return section.rows.empty(); });
  return report;
}

std::string reportText(const Report& report) {
  std::string text;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (i > 0) text += "\n";
    text += report[i].heading + "\n";
    for (const auto& [label, value] : report[i].rows) text += "  " + label + ": " + value + "\n";
  }
  return text;
}

}  // namespace jamboree::diagnostics
