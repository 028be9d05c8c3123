#include "host.hpp"

#include "app_identity.hpp"
#include "host_context.hpp"
#include "web_view_shell.hpp"

#include <glib-unix.h>
#include <glib.h>
#include <sys/utsname.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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

std::string windowIcon(const FileTable& table) {
  // The client build's application icon; the window asks for 128 px at most.
  for (const char* key : {"/icons/icon-192.png", "/icons/icon-512.png", "/favicon.png"})
    if (auto entry = table.find(key))
      if (auto bytes = FileTable::decompress(*entry)) return *bytes;
  return {};
}

// Asked to stop by the system (logout, kill, Ctrl+C): whichever loop the host
// runs ends, the wait for the context or the window's, and the host leaves
// with status 0 as if the window had been closed.
class StopSignals {
 public:
  StopSignals() {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sources_.push_back(g_unix_signal_add(signal, &StopSignals::onSignal, this));
  }
  ~StopSignals() {
    for (guint source : sources_) g_source_remove(source);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool asked() const { return asked_; }
  // What a stop does from now on; run at once when one was already asked for.
  void onStop(std::function<void()> action) {
    action_ = std::move(action);
    if (asked_ && action_) action_();
  }

 private:
  static gboolean onSignal(gpointer self) {
    auto* stops = static_cast<StopSignals*>(self);
    stops->asked_ = true;
    if (stops->action_) stops->action_();
    return G_SOURCE_CONTINUE;
  }

  std::vector<guint> sources_;
  std::atomic<bool> asked_{false};
  std::function<void()> action_;
};

gboolean quitLoop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

// The closing slash is part of the prefix, so a host that merely begins with "app", such as
// "apple", does not match.
bool fromOwnPage(std::string_view uri) {
  const std::string origin = std::string(kScheme) + "://app/";
  return uri.substr(0, origin.size()) == origin;
}

}  // namespace

int runHost(int argc, char** argv, const HostOptions& options) {
  StopSignals stops;
  std::optional<HostContext> context;
  std::string error;
  // The main thread runs a loop while the context is built, so a signal ends
  // the wait; the context thread ends it when it is done.
  GMainLoop* waiting = g_main_loop_new(nullptr, FALSE);
  stops.onStop([waiting] { g_main_loop_quit(waiting); });
  const bool made = runOnContextThread(
      [&] {
        if (options.beforeContext) options.beforeContext();
        context = buildContext(embeddedFileTableBlob(), &error);
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, quitLoop, g_main_loop_ref(waiting),
                        reinterpret_cast<GDestroyNotify>(g_main_loop_unref));
      },
      [&] {
        if (!stops.asked()) g_main_loop_run(waiting);
      });
  stops.onStop(nullptr);
  g_main_loop_unref(waiting);
  if (!made) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack\n");
    return kStartFailureStatus;
  }
  if (stops.asked()) return 0;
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
    shell = owned.get();
    stops.onStop([&] { shell->quit(); });
    shell->run();
    stops.onStop(nullptr);
    shell = nullptr;
  } catch (const ShellError& failure) {
    shell = nullptr;
    std::fprintf(stderr, "error while running %s: %s\n", kProductName, failure.what());
    return kStartFailureStatus;
  }
  return 0;
}

}  // namespace jamboree::host
