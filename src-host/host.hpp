// The host's start: build the context on its own thread, open the window with
// the web view on the file table, answer the bridge, run until the window
// closes or the page asks to quit. Gives the process's exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace jamboree::host {

struct HostOptions {
  // Window tests only (see ShellConfig).
  std::string probeStartScript;
  std::vector<std::string> probeScripts;
  std::function<void(std::size_t index, const std::string& result)> onProbeResult;
  // Run on the context thread before the context is built.
  std::function<void()> beforeContext;
};

// Exit statuses of a failed start.
inline constexpr int kStartFailureStatus = 101;

int runHost(int argc, char** argv, const HostOptions& options = {});

}  // namespace jamboree::host
