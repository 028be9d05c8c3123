// The three commands the client may send through the bridge ("quit",
// "open_link", "diagnostics") and the guard in front of them. Pure apart from
// the effects behind HostServices, so the rules are testable without a window.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jamboree::host {

using DiagnosticRows = std::vector<std::pair<std::string, std::string>>;

// What the commands do to the world; the window shell provides them.
class HostServices {
 public:
  virtual ~HostServices() = default;
  // Asks the event loop to end the process with status 0.
  virtual void quit() = 0;
  // Starts the system's link opener with the address as its only argument,
  // without waiting; gives the system's error text, or "" when it started.
  virtual std::string startLinkOpener(const std::string& url) = 0;
  virtual DiagnosticRows diagnostics() = 0;
};

struct CommandResult {
  bool ok = false;
  nlohmann::json value;  // null for "no value"
  std::string error;

  static CommandResult success(nlohmann::json value = nullptr) { return {true, std::move(value), {}}; }
  static CommandResult failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

inline constexpr std::string_view kNotAnInvite = "not a Discord invite";
inline constexpr std::string_view kRefusedKey = "refused: the call did not come from the game's own page";

// Runs one command by name with its argument record.
CommandResult runCommand(std::string_view command, const nlohmann::json& args, HostServices& services);

// A message from the page's bridge: {key, command, args}. Refused unless the
// key is this launch's key; then the command runs.
CommandResult handleBridgeMessage(const nlohmann::json& message, std::string_view launchKey,
                                  HostServices& services);

}  // namespace jamboree::host
