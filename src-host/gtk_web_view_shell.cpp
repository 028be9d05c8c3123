// The shell on GTK 3 and WebKitGTK 4.1: one window holding one web view that
// loads the entry page from the host's own scheme, with the bridge injected
// at document start and a message handler that answers the bridge's calls.
#include "web_view_shell.hpp"

#include "app_identity.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cstdio>
#include <string>

#ifndef JAMBOREE_SHELL_NAME
#define JAMBOREE_SHELL_NAME "GTK"
#endif

namespace jamboree::host {
namespace {

// Both the storage and the cache directory come from here: a base of "/home/u/.local/share" gives
// "/home/u/.local/share/com.gallowmere.game".
std::string dataDirectory(const char* base) {
  return std::string(base) + "/" + kBundleIdentifier;
}

// The constructor only opens the display and makes the loop; the web context and the window wait
// for run(). WebKit and GTK callbacks get the bare shell pointer as their user data, so the shell
// has to outlive the loop they are called from.
class GtkWebViewShell final : public WebViewShell {
 public:
  // GTK takes argc and argv by reference because it removes the options it handles itself. The
  // check form reports a missing display instead of ending the process, which lets the caller
  // print the error and choose the exit status.
  GtkWebViewShell(ShellConfig config, int& argc, char**& argv) : config_(std::move(config)) {
    if (!gtk_init_check(&argc, &argv)) throw ShellError("cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?)");
    loop_ = g_main_loop_new(nullptr, FALSE);
  }

  // The order matters: destroying the window fires its "destroy" handler, which still uses loop_,
  // so the loop is released last. The null tests cover a window the user already closed and a
  // run() that returned or threw before making one.
  ~GtkWebViewShell() override {
    if (window_) gtk_widget_destroy(window_);
    if (context_) g_object_unref(context_);
    // Each call removes one idle source, hence the repetition until none is left. A quitLoop still
    // queued would otherwise run later with a pointer to a destroyed shell.
    while (g_idle_remove_by_data(this)) {}  // a quit that came too late to matter
    g_main_loop_unref(loop_);
  }

  void run() override {
    if (quitAsked_) return;
    createWebContext();
    createWindow();
    webkit_web_view_load_uri(view_, config_.entryUri.c_str());
    // A quit asked for while the window was being made is already queued on
    // the loop, or was answered before it started: either way the loop ends.
    if (!quitAsked_) g_main_loop_run(loop_);
  }

  void quit() override {
    // The loop may be busy, not yet running or on another thread: note the
    // request, then queue it on the loop.
    quitAsked_ = true;
    if (g_idle_add(&GtkWebViewShell::quitLoop, this) == 0) std::_Exit(0);
  }

  // These are the versions of the libraries loaded at run time, which can differ from the headers
  // the host was built against.
  DiagnosticRows versionRows() override {
    return {
        {JAMBOREE_SHELL_NAME, std::to_string(gtk_get_major_version()) + "." + std::to_string(gtk_get_minor_version()) +
                                  "." + std::to_string(gtk_get_micro_version())},
        {"Webview", std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) +
                        "." + std::to_string(webkit_get_micro_version())},
    };
  }

 private:
  void createWebContext() {
    // The page's own storage (saved runs, settings) lives where the system
    // keeps application data; the host itself writes nothing.
    const std::string data = dataDirectory(g_get_user_data_dir());
    const std::string cache = dataDirectory(g_get_user_cache_dir());
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    // The context keeps its own reference to the manager, so the local one is dropped right after.
    context_ = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    // A memory cache, so that the page's module preloads are kept for the
    // imports that use them (the document viewer's model has none); the
    // files are served with no-store, so nothing is kept on disk.
    webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);

    // The scheme must be known to the context before the view loads the entry page, so run() makes
    // the context first.
    webkit_web_context_register_uri_scheme(context_, config_.scheme.c_str(), &GtkWebViewShell::onSchemeRequest, this, nullptr);
    // Marking the scheme as secure makes WebKit treat the page like one served over HTTPS, which
    // some web APIs require. The CORS mark lets cross-origin style requests, such as module
    // scripts and fonts, use the scheme.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
    webkit_security_manager_register_uri_scheme_as_secure(security, config_.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config_.scheme.c_str());
  }

  // Sets things up in dependency order: the content manager with its scripts and handler, then the
  // view built on it, then the window around the view. Nothing is loaded here; run() does that
  // once all the signal handlers are connected.
  void createWindow() {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    addScript(content, config_.bridgeScript);
    if (!config_.probeStartScript.empty()) addScript(content, config_.probeStartScript);
    // The handler's name is the signal's detail, so only messages posted to that handler arrive.
    // Connecting before registering leaves no moment in which a message could come in without a
    // receiver.
    const std::string signal = "script-message-with-reply-received::" + config_.messageHandler;
    g_signal_connect(content, signal.c_str(), G_CALLBACK(&GtkWebViewShell::onScriptMessage), this);
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, config_.messageHandler.c_str(), nullptr))
      throw ShellError("the web view refused the bridge's message handler");

    // Both properties can be set only at construction, which is why the view is made with
    // g_object_new. The view then holds its own reference to the content manager.
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager", content, nullptr));
    g_object_unref(content);

    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    // The desktop path starts its audio during boot, without a press-start gate.
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
    webkit_settings_set_enable_developer_extras(settings, config_.window.developerTools);
    webkit_settings_set_enable_webgl(settings, TRUE);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    const Rgba& dark = config_.window.background;
    // GDK wants channels from 0 to 1: a channel of 51 becomes 51 / 255.0 = 0.2. This colour shows
    // in the view until the page paints its own.
    const GdkRGBA background{dark.red / 255.0, dark.green / 255.0, dark.blue / 255.0, dark.alpha / 255.0};
    webkit_web_view_set_background_color(view_, &background);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkWebViewShell::onDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkWebViewShell::onLoadChanged), this);

    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_widget_set_name(window_, config_.window.label.c_str());
    gtk_window_set_role(window, config_.window.label.c_str());
    gtk_window_set_title(window, config_.window.title.c_str());
    gtk_window_set_default_size(window, config_.window.width, config_.window.height);
    GdkGeometry limits{};
    limits.min_width = config_.window.minWidth;
    limits.min_height = config_.window.minHeight;
    // Only the minimum size flag is passed, so the zeros in the other fields of the geometry are
    // ignored.
    gtk_window_set_geometry_hints(window, nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(window, TRUE);
    paintWindowBackground();
    setIcon();

    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    // Closing the window ends the loop, and so run(). Clearing window_ keeps the destructor from
    // destroying the same widget again.
    g_signal_connect(window_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                       auto* shell = static_cast<GtkWebViewShell*>(self);
                       shell->window_ = nullptr;
                       // The window also goes when the shell is torn down after the loop ended.
                       g_main_loop_quit(shell->loop_);
                     }), this);
    gtk_widget_show_all(window_);
    gtk_window_present(window);
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  }

  // Runs as an idle callback on the loop's own thread, whichever thread called quit(), and removes
  // itself after one run.
  static gboolean quitLoop(gpointer self) {
    g_main_loop_quit(static_cast<GtkWebViewShell*>(self)->loop_);
    return G_SOURCE_REMOVE;
  }

  // The script goes into the top frame only, so embedded frames do not receive the bridge and the
  // key inside it. Document start puts it ahead of the page's own scripts.
  static void addScript(WebKitUserContentManager* content, const std::string& source) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
  }

  void paintWindowBackground() {
    const Rgba& dark = config_.window.background;
    // With three-digit channels the finished rule is 56 characters, so it fits with room to spare.
    char css[96];
    std::snprintf(css, sizeof css, "window { background-color: rgba(%d, %d, %d, %.3f); }", dark.red, dark.green,
                  dark.blue, dark.alpha / 255.0);
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
    // The provider is attached to this window's style context alone, which keeps its reference
    // after the local one is dropped.
    gtk_style_context_add_provider(gtk_widget_get_style_context(window_), GTK_STYLE_PROVIDER(provider),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
  }

  // Without image bytes, or when they cannot be decoded, the window simply keeps its default icon.
  void setIcon() {
    if (config_.window.iconImage.empty()) return;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    const auto* bytes = reinterpret_cast<const guchar*>(config_.window.iconImage.data());
    if (gdk_pixbuf_loader_write(loader, bytes, config_.window.iconImage.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      // The loader owns this image, so it is used only before the loader is released below.
      if (GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader)) {
        // The window manager picks its size from the list; 32 x 32 is the fallback.
        GList* icons = nullptr;
        for (int size : {32, 48, 64, 128}) icons = g_list_append(icons, gdk_pixbuf_scale_simple(image, size, size, GDK_INTERP_HYPER));
        gtk_window_set_icon_list(GTK_WINDOW(window_), icons);
        // The window takes its own references to the icons, so the list and the local references
        // are freed together.
        g_list_free_full(icons, g_object_unref);
      }
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }

  static void onSchemeRequest(WebKitURISchemeRequest* request, gpointer self) {
    auto* shell = static_cast<GtkWebViewShell*>(self);
    const ServedFile served = shell->config_.serve(webkit_uri_scheme_request_get_path(request));
    // The bytes are copied, because WebKit may read the stream after this method has returned and
    // the served file is gone.
    GBytes* body = g_bytes_new(served.body.data(), served.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(served.body.size()));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(served.status), nullptr);
    webkit_uri_scheme_response_set_content_type(response, served.contentType.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", served.contentType.c_str());
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    if (!served.contentSecurityPolicy.empty())
      soup_message_headers_append(headers, "Content-Security-Policy", served.contentSecurityPolicy.c_str());
    // The response takes ownership of the headers, so they are not released below, unlike the
    // response, stream and body.
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(body);
  }

  // Turns the page's call into JSON, passes it to onMessage and replies before returning. Text
  // that does not parse is refused here, without reaching the commands.
  static gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer self) {
    auto* shell = static_cast<GtkWebViewShell*>(self);
    nlohmann::json message;
    if (gchar* text = jsc_value_to_json(value, 0)) {
      message = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
      g_free(text);
    }
    // The address is read from the view and not from the message, so a caller cannot state its own
    // origin. With no address an empty string is passed, which the host's own-page check refuses.
    const char* uri = shell->view_ ? webkit_web_view_get_uri(shell->view_) : nullptr;
    const CommandResult result = message.is_discarded() ? CommandResult::failure("refused: the call is not a record")
                                                        : shell->config_.onMessage(message, uri ? uri : "");
    if (result.ok) {
      // The value travels as JSON text inside a JavaScript string, so a command without a value
      // answers with the text "null".
      JSCValue* answer = jsc_value_new_string(jsc_value_get_context(value), result.value.dump().c_str());
      webkit_script_message_reply_return_value(reply, answer);
      g_object_unref(answer);
    } else {
      webkit_script_message_reply_return_error_message(reply, result.error.c_str());
    }
    return TRUE;
  }

  // Returning FALSE leaves a decision to WebKit's default, as for responses; TRUE means it was
  // settled here.
  static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer self) {
    auto* shell = static_cast<GtkWebViewShell*>(self);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(webkit_navigation_policy_decision_get_navigation_action(navigation));
    const std::string uri = webkit_uri_request_get_uri(request);
    // The window only ever shows the game; links leave through "open_link".
    const std::string own = shell->config_.scheme + ":";
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (uri.rfind(own, 0) == 0 || uri == "about:blank"))
      return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // The probes start once the first load has finished; probing_ keeps a later load from starting
  // them again.
  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* shell = static_cast<GtkWebViewShell*>(self);
    if (event == WEBKIT_LOAD_FINISHED && !shell->config_.probeScripts.empty() && !shell->probing_) {
      shell->probing_ = true;
      shell->runProbe(0);
    }
  }

  // Runs the scripts one at a time: onProbeDone calls back here with the next index, and an index
  // past the end stops the chain. Each script is the body of an async function, so it may await
  // and return a value.
  void runProbe(std::size_t index) {
    if (index >= config_.probeScripts.size()) return;
    // The callback receives only the shell, so the index of the running script is kept here for
    // it.
    probeIndex_ = index;
    webkit_web_view_call_async_javascript_function(view_, config_.probeScripts[index].c_str(), -1, nullptr, nullptr,
                                                   nullptr, nullptr, &GtkWebViewShell::onProbeDone, this);
  }

  static void onProbeDone(GObject* object, GAsyncResult* result, gpointer self) {
    auto* shell = static_cast<GtkWebViewShell*>(self);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(object), result, &error);
    std::string text;
    if (value) {
      gchar* json = jsc_value_to_json(value, 0);
      // A result with no JSON form, such as undefined, is reported as "null".
      text = json ? json : "null";
      g_free(json);
      g_object_unref(value);
    } else {
      // The prefix sets a script that threw apart from one that returned a value.
      text = std::string("ERROR ") + (error ? error->message : "unknown");
      if (error) g_error_free(error);
    }
    if (shell->config_.onProbeResult) shell->config_.onProbeResult(shell->probeIndex_, text);
    shell->runProbe(shell->probeIndex_ + 1);
  }

  ShellConfig config_;
  GMainLoop* loop_ = nullptr;  // the window's loop on the default context
  // Atomic because quit() may come from another thread; once set it stays set.
  std::atomic<bool> quitAsked_{false};
  WebKitWebContext* context_ = nullptr;
  // Owned by the window that contains it, so the destructor does not release it separately.
  WebKitWebView* view_ = nullptr;
  GtkWidget* window_ = nullptr;
  bool probing_ = false;
  std::size_t probeIndex_ = 0;
};

}  // namespace

// Throws ShellError when the display cannot be opened; the window is made only in run().
std::unique_ptr<WebViewShell> makeGtkWebViewShell(ShellConfig config, int& argc, char**& argv) {
  return std::make_unique<GtkWebViewShell>(std::move(config), argc, argv);
}

}  // namespace jamboree::host
