// The window-and-web-view shell behind a small interface: the host gives it
// the window's settings, a way to serve requests and a way to answer bridge
// messages, and the shell does the rest with the platform's toolkit.
#pragma once

#include "commands.hpp"
#include "serving.hpp"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace jamboree::host {

struct Rgba { unsigned char red = 0, green = 0, blue = 0, alpha = 255; };

struct WindowSettings {
  std::string label = "main";
  std::string title;
  int width = 1024, height = 768;         // initial inner size, logical pixels
  int minWidth = 390, minHeight = 720;    // a phone-shaped portrait minimum
  Rgba background{43, 42, 41, 255};       // the boot cover's dark: no white flash
  bool developerTools = false;
  std::string iconImage;                  // PNG bytes, or empty for the system's default
};

struct ShellConfig {
  WindowSettings window;
  std::string scheme;      // served by `serve`
  std::string entryUri;    // what the window opens
  std::string bridgeScript;
  std::string messageHandler;
  std::function<ServedFile(std::string_view path)> serve;
  // A bridge message (as JSON) and the address of the page that sent it.
  std::function<CommandResult(const nlohmann::json& message, std::string_view pageUri)> onMessage;

  // For the window tests only: a script added at document start next to the
  // bridge, and async function bodies run in the page once it has loaded,
  // one after another, each result handed to onProbeResult.
  std::string probeStartScript;
  std::vector<std::string> probeScripts;
  std::function<void(std::size_t index, const std::string& result)> onProbeResult;
};

// The window or web view could not be made or run.
class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class WebViewShell {
 public:
  virtual ~WebViewShell() = default;
  // Opens the window and runs its event loop until the window closes or quit()
  // is called. Throws ShellError when the window cannot be run.
  virtual void run() = 0;
  // Asks the event loop to end; safe to call from any thread.
  virtual void quit() = 0;
  // The shell's own rows for the diagnostics: [name, version], ["Webview", version].
  virtual DiagnosticRows versionRows() = 0;
};

// GTK 3 with WebKitGTK 4.1.
std::unique_ptr<WebViewShell> makeGtkWebViewShell(ShellConfig config, int& argc, char**& argv);

}  // namespace jamboree::host
