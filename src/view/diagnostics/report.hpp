// The diagnostics report that the settings menu shows and copies: sections of
// [label, value] rows about the build, where the game runs, the browser or
// web view, the desktop host, graphics, the screen, storage and the offline
// copy. Building it from gathered facts is pure; gathering the facts is the
// platform's job (gather.hpp).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace jamboree::diagnostics {

using Row = std::pair<std::string, std::string>;  // [label, value]
using Rows = std::vector<Row>;

struct Section {
  std::string heading;
  Rows rows;
  bool operator==(const Section&) const = default;
};
using Report = std::vector<Section>;

struct Brand {
  std::string brand;
  std::string version;
};

// What the browser's client hints told (absent where the browser has none).
struct ClientHints {
  std::vector<Brand> fullVersionList;
  std::string platform;
  std::string platformVersion;
  std::string model;
};

struct StorageEstimate {
  double usage = 0;  // bytes
  double quota = 0;  // bytes
  bool persisted = false;
};

struct OfflineFacts {
  std::string copyState = "off";  // "off", "downloading", "ready"...
  int copyPercent = 0;            // while downloading
  std::optional<double> copyDone, copyTotal;  // bytes
  std::string serviceWorker = "not in this browser";  // "in control", "not in control"
  std::vector<std::string> keptBuilds;
  bool online = true;
};

struct BuildFacts {
  std::optional<std::string> version, commit, built;
  bool release = true;
};

// Everything the report needs, gathered before it is built.
struct Facts {
  BuildFacts build;
  bool desktop = false;
  bool standalone = false;
  bool appleDevice = false;
  bool smallTouch = false;
  bool coarsePointer = false;
  int maxTouchPoints = 0;
  std::string userAgent;
  std::optional<ClientHints> hints;
  std::string language;
  Rows hostRows;      // the desktop host's answer, or its failure row
  Rows graphicsProbe; // the WebGL probe's rows
  int innerWidth = 0, innerHeight = 0;
  double devicePixelRatio = 1;
  int screenWidth = 0, screenHeight = 0;
  std::string displayMode = "unknown";
  std::optional<StorageEstimate> storage;
  OfflineFacts offline;
};

// A section other parts add: its rows are computed at report time.
struct RegisteredSection {
  std::string heading;
  std::function<Rows()> rows;
};

// Registers a section for every later report; gives the remover.
std::function<void()> registerSection(std::string heading, std::function<Rows()> rows);
std::vector<RegisteredSection> registeredSections();

// Builds the sections in their fixed order, then merges the registered ones:
// rows of a known heading are appended to it, a new heading goes at the end,
// and a row function that throws gives the row ["Error", message].
Report buildReport(const Facts& facts, const std::vector<RegisteredSection>& registered);

// The copied text: each section's heading, then "  {label}: {value}" per row;
// a blank line between sections.
std::string reportText(const Report& report);

// Parts of the BROWSER section, exposed for their tests.
std::string browserName(const std::optional<ClientHints>& hints, const std::string& userAgent);
std::string engineName(const std::string& userAgent);
std::string systemName(const std::optional<ClientHints>& hints, const std::string& userAgent);

// "12.3 MB" for 12,345,678 bytes.
std::string megabytes(double bytes);
// The shortest decimal that reads back as the same number: 1, 1.5, 2.625.
std::string shortestDecimal(double value);

}  // namespace jamboree::diagnostics
