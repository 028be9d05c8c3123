/*
 * Starts the app and connects its parts. runHost builds the context from the embedded blob, fills
 * a ShellConfig with callbacks, and hands control to the shell until its loop ends. File requests
 * go to serveRequest; messages pass the page check and then handleBridgeMessage, which acts
 * through SystemServices. The callbacks refer to runHost's locals, so those must outlive the
 * shell.
 */
#include "host.hpp"

#include "app_identity.hpp"
#include "host_context.hpp"
#include "web_view_shell.hpp"

#include <glib.h>
#include <sys/utsname.h>

#include <cstdio>
#include <memory>
#include <optional>

#ifndef JAMBOREE_LINK_OPENER
#define JAMBOREE_LINK_OPENER "xdg-open"
#endif

namespace jamboree::host {
namespace {

constexpr const char* kOperatingSystem =
#if defined(__linux__)
    "linux";
#elif defined(__FreeBSD__)
    "freebsd";
#else
    "unix";
#endif

std::string architecture() {
  utsname name{};
  // A failed uname still leaves a readable "OS" row.
  if (uname(&name) != 0) return "unknown";
  return name.machine;
}

// The commands' effects, on this machine.
class SystemServices final : public HostServices {
 public:
  // Keeps a reference to the caller's pointer, not a copy, because the services are built while it
  // is still null and must see the shell once runHost sets it.
  explicit SystemServices(WebViewShell*& shell) : shell_(shell) {}

  void quit() override {
    if (shell_) shell_->quit();
    else std::_Exit(0);  // no loop to take the request: leave at once, as asked
  }

  std::string startLinkOpener(const std::string& url) override {
    // No shell: the opener gets the address as its only argument. GLib reaps
    // the child itself, so nothing waits for the browser.
    gchar* arguments[] = {const_cast<gchar*>(JAMBOREE_LINK_OPENER), const_cast<gchar*>(url.c_str()), nullptr};
    GError* error = nullptr;
    const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDIN_FROM_DEV_NULL);
    // Success means the opener started, not that it opened the link. An opener missing from the
    // search path fails here, with GLib's message in error.
    if (g_spawn_async(nullptr, arguments, nullptr, flags, nullptr, nullptr, nullptr, &error)) return {};
    std::string text = error ? error->message : "could not start " JAMBOREE_LINK_OPENER;
    if (error) g_error_free(error);
    return text;
  }

  DiagnosticRows diagnostics() override {
    // Without a shell the list holds just the "OS" row.
    DiagnosticRows rows = shell_ ? shell_->versionRows() : DiagnosticRows{};
    rows.emplace_back("OS", std::string(kOperatingSystem) + " " + architecture());
    return rows;
  }

 private:
  WebViewShell*& shell_;
};

// Tries the names in order; a missing or damaged image falls through to the next. Empty bytes make
// the shell skip the icon.
std::string windowIcon(const FileTable& table) {
  for (const char* key : {"/icon-192.png", "/favicon.png", "/icon-512.png"})
    if (auto entry = table.find(key))
      if (auto bytes = FileTable::decompress(*entry)) return *bytes;
  return {};
}

// The closing slash is part of the prefix, so a host that merely begins with "app", such as
// "apple", does not match.
bool fromOwnPage(std::string_view uri) {
  const std::string origin = std::string(kScheme) + "://app/";
  return uri.substr(0, origin.size()) == origin;
}

}  // namespace

int runHost(int argc, char** argv, const HostOptions& options) {
  std::optional<HostContext> context;
  std::string error;
  if (!runOnContextThread([&] { context = buildContext(embeddedFileTableBlob(), &error); })) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    return kStartFailureStatus;
  }
  // Here the thread ran but building the context failed, so error carries the reason.
  if (!context) {
    std::fprintf(stderr, "error: the generated context failed during creation: %s\n", error.c_str());
    return kStartFailureStatus;
  }

  WebViewShell* shell = nullptr;
  SystemServices services(shell);

  ShellConfig config;
  config.window.title = kProductName;
#ifdef NDEBUG
  config.window.developerTools = false;
#else
  config.window.developerTools = true;
#endif
  config.window.iconImage = windowIcon(context->table);
  config.scheme = kScheme;
  config.entryUri = kEntryUri;
  config.bridgeScript = context->bridge.script;
  config.messageHandler = kMessageHandlerName;
  config.serve = [&](std::string_view path) { return serveRequest(context->table, path, context->serving); };
  config.onMessage = [&](const nlohmann::json& message, std::string_view pageUri) {
    // Only the page the host itself loaded may call; anything else is refused
    // before the key is even looked at.
    if (!fromOwnPage(pageUri)) return CommandResult::failure(std::string(kRefusedKey));
    return handleBridgeMessage(message, context->bridge.key, services);
  };
  config.probeStartScript = options.probeStartScript;
  config.probeScripts = options.probeScripts;
  config.onProbeResult = options.onProbeResult;

  try {
    auto owned = makeGtkWebViewShell(std::move(config), argc, argv);
    // Set before run so that commands can reach the window. It is cleared on both ways out,
    // because owned destroys the shell at the end of the block.
    shell = owned.get();
    shell->run();
    shell = nullptr;
  } catch (const ShellError& failure) {
    shell = nullptr;
    std::fprintf(stderr, "error while running %s: %s\n", kProductName, failure.what());
    return kStartFailureStatus;
  }
  return 0;
}

}  // namespace jamboree::host
