// What the web build's distribution tells the screens: the offline copy, the
// update offer, the install offer and the last update check. The settings
// screen shows these from the UI store; the app root connects the publisher.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace jamboree::web {

// The offline copy: "off", "waiting", "downloading", "paused" or "ready"; bytes.
struct OfflineStatus {
  std::string state = "off";
  double done = 0, total = 0;
  bool operator==(const OfflineStatus&) const = default;
};

// An update on offer: "ready", "downloading", "restarting" or "failed"; the
// new build's game version and build id; bytes.
struct UpdateStatus {
  std::string state;
  std::string version, build;
  double done = 0, total = 0;
  bool operator==(const UpdateStatus&) const = default;
};

struct WebStatus {
  OfflineStatus offline;
  std::optional<UpdateStatus> update;
  std::optional<std::string> installable;  // "prompt", "apple", or none
  std::string updateCheck;                 // "", "checking", then "none", "offline" or "found"
  bool operator==(const WebStatus&) const = default;
};

using WebPublisher = std::function<void(const WebStatus&)>;

}  // namespace jamboree::web
