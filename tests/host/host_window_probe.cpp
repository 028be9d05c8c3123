// The desktop host exactly as shipped (same shell, file table, bridge and
// commands) plus a probe: after the entry page loads, it runs the given
// scripts in the page one after another (each an async function body) and
// prints "PROBE {n} {result as JSON}" for each. The window tests drive it.
//
// With --hold-context MS, the context thread prints "CONTEXT" and waits that
// long before building, so a test can signal the host while it builds.
//
//   host_window_probe [--start START.js] [--hold-context MS] STEP.js...
#include "host.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "host_window_probe: cannot read " << path << "\n";
    std::exit(2);
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  jamboree::host::HostOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--start" && i + 1 < argc) {
      options.probeStartScript = readFile(argv[++i]);
    } else if (option == "--hold-context" && i + 1 < argc) {
      const int holdMs = std::stoi(argv[++i]);
      options.beforeContext = [holdMs] {
        std::printf("CONTEXT\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
      };
    } else {
      options.probeScripts.push_back(readFile(argv[i]));
    }
  }
  options.onProbeResult = [](std::size_t index, const std::string& result) {
    std::printf("PROBE %zu %s\n", index, result.c_str());
    std::fflush(stdout);
  };
  // GTK reads its own options; the probe's were taken above.
  int hostArgc = 1;
  return jamboree::host::runHost(hostArgc, argv, options);
}
