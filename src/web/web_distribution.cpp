/*
 * Connects the offline copy, the update offer, the install offer, the back button, the wake lock
 * and fullscreen to the browser. One static Distribution holds the status and helpers; every
 * callback reaches it through dist(). Requests go out through the wd_* calls with a numeric id,
 * and answers return through the jb_web_* exports, which find the kept callback, change the status
 * and publish it. startWebDistribution() has to run first, and downloads, update checks and
 * applying an update also need the worker registration to have succeeded.
 */
#include "web/web_distribution.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/web/web_platform.hpp"
#include "web/offline_download.hpp"
#include "web/page_holds.hpp"
#include "web/update_logic.hpp"

// The browser's side (web_bindings.js); answers come back through the jb_web_* exports.
extern "C" {
int wd_supported();
void wd_listen();
void wd_register(std::uint32_t task);
void wd_controlled(std::uint32_t task);
void wd_read_list(int fresh, std::uint32_t text);
void wd_present(const char* version, const char* pathsJson, std::uint32_t text);
void wd_fetch_file(const char* path, std::uint32_t task);
void wd_fetch_pack(const char* version, const char* packJson, std::uint32_t progress, std::uint32_t task);
void wd_when_online(std::uint32_t task);
void wd_persist();
void wd_set_pref(const char* name, const char* value, std::uint32_t task);
int wd_save_data();
int wd_online();
void wd_waiting_about(std::uint32_t text);
void wd_update(std::uint32_t text);
void wd_restart();
char* wd_install_state();
void wd_prompt_install();
int wd_desktop_like();
int wd_small_touch();
void wd_history(int op);
void wd_wake(int on);
void wd_fullscreen();
void wd_offline_status(const char* state, double done, double total);
}

namespace jamboree::web {

namespace {

namespace pw = platform::web;
using TextDone = std::function<void(std::optional<std::string>)>;

constexpr double kDownloadDelayMs = 4000;
constexpr double kCheckEveryMs = 3600 * 1000;
constexpr const char* kPrefsKey = "cinderwick-updates";

// One-shot callbacks waiting for a text answer; jb_web_text() removes an entry before calling it.
std::map<std::uint32_t, TextDone>& texts() {
  static std::map<std::uint32_t, TextDone> m;
  return m;
}
// Progress callbacks by id. They may be called many times, so the entry is removed by the task
// that ends the fetch, not by a read.
std::map<std::uint32_t, std::function<void(double)>>& packReads() {
  static std::map<std::uint32_t, std::function<void(double)>> m;
  return m;
}
// Shared by texts() and packReads(). Counting starts at 1, so 0 is not handed out here.
std::uint32_t g_next = 1;

std::uint32_t keepText(TextDone fn) {
  std::uint32_t id = g_next++;
  texts()[id] = std::move(fn);
  return id;
}

double now() { return emscripten_date_now(); }

void later(double ms, std::function<void()> fn) {
  pw::WebPlatform::instance()->scheduler().setTimeout(ms, std::move(fn));
}

// The browser's side of the offline download.
class BrowserIo final : public OfflineIo {
 public:
  // The task's bool is dropped: done runs whatever result the browser reports.
  void whenControlled(std::function<void()> done) override {
    wd_controlled(pw::keepTask([done = std::move(done)](bool) { done(); }));
  }
  void readList(std::function<void(std::optional<std::string>)> done) override { wd_read_list(0, keepText(std::move(done))); }
  void present(const std::string& version, const std::vector<std::string>& paths,
               std::function<void(std::vector<bool>)> done) override {
    // The count is copied because the answer comes later, when the caller's paths may be gone. The
    // result has one flag per path in the same order, and a missing, malformed or short answer
    // leaves the rest false: three paths answered by "[1,0]" give true, false, false.
    const std::size_t n = paths.size();
    // The dumped JSON lives only until this statement ends, so the browser side has to read it
    // before wd_present returns.
    wd_present(version.c_str(), nlohmann::json(paths).dump().c_str(), keepText([n, done = std::move(done)](std::optional<std::string> text) {
                 std::vector<bool> have(n, false);
                 auto j = nlohmann::json::parse(text.value_or("[]"), nullptr, false);
                 if (j.is_array())
                   for (std::size_t i = 0; i < n && i < j.size(); i++) have[i] = j[i].is_number() && j[i].get<int>() == 1;
                 done(have);
               }));
  }
  void fetchFile(const std::string& path, std::function<void(bool)> done) override {
    wd_fetch_file(path.c_str(), pw::keepTask(std::move(done)));
  }
  void fetchPack(const std::string& version, const Pack& pack, const OfflineList& list,
                 std::function<void(double)> progress, std::function<void(bool)> done) override {
    nlohmann::json j{{"path", pack.path}, {"bytes", pack.bytes}, {"files", nlohmann::json::array()}};
    for (const auto& part : pack.files) {
      auto it = list.files.find(part.path);
      // Each file goes over as [path, offset, length, hash]; a file the list doesn't know gets an
      // empty hash.
      j["files"].push_back({part.path, part.offset, part.length, it == list.files.end() ? "" : it->second.hash});
    }
    const std::uint32_t id = g_next++;
    // Filed before the fetch starts, so that even the first read finds its callback.
    packReads()[id] = std::move(progress);
    wd_fetch_pack(version.c_str(), j.dump().c_str(), id, pw::keepTask([id, done = std::move(done)](bool ok) {
                    // Erased before done runs; a read reported after this finds no entry and is
                    // dropped.
                    packReads().erase(id);
                    done(ok);
                  }));
  }
  void whenOnline(std::function<void()> fn) override {
    wd_when_online(pw::keepTask([fn = std::move(fn)](bool) { fn(); }));
  }
  void persist() override { wd_persist(); }
  // Passes 0 instead of a kept task, as nothing here waits for the write.
  void markComplete(const std::string& version) override { wd_set_pref("__complete", version.c_str(), 0); }
  double now() override { return web::now(); }
};

// The flags gate the work: started is set once, registered only after the worker registered,
// checking while the two lists are being read, downloadDue once the start delay is over. awake is
// the last wake state sent to the browser. download is built on io, so io is declared first and is
// destroyed after it.
struct Distribution {
  WebDistributionOptions options;
  WebStatus status;
  WebPublisher publisher;
  bool started = false, registered = false, checking = false, awake = false, downloadDue = false;
  BackHold back;
  GateEnd gate;
  double lastCheck = 0;
  BrowserIo io;
  std::unique_ptr<OfflineDownload> download;
  UpdateWatchdog watchdog;
  Throttle updateThrottle{250};
};

Distribution& dist() {
  static Distribution d;
  return d;
}

// Tells the page about the offline copy even when no publisher is set. The publisher runs at once
// with the live status, so finish changing the status before calling this.
void publish() {
  auto& d = dist();
  wd_offline_status(d.status.offline.state.c_str(), d.status.offline.done, d.status.offline.total);
  if (d.publisher) d.publisher(d.status);
}

UpdatePrefs loadPrefs() {
  auto text = pw::WebPlatform::instance()->storage().get(kPrefsKey);
  return text ? parseUpdatePrefs(*text) : UpdatePrefs{};
}
void savePrefs(const UpdatePrefs& prefs) { pw::WebPlatform::instance()->storage().set(kPrefsKey, updatePrefsJson(prefs)); }

// The returned string belongs to the caller and is freed here once copied. Null and empty both
// mean no install offer.
std::optional<std::string> installState() {
  char* s = wd_install_state();
  std::string out = s ? s : "";
  std::free(s);
  if (out.empty()) return std::nullopt;
  return out;
}

// Both lists: the one the running build cached and the server's fresh one.
void readBothLists(std::function<void(std::optional<OfflineList>, std::optional<OfflineList>)> done) {
  // The reads run one after the other: the fresh one (1) starts when the cached one (0) has
  // answered, even if that failed. done then runs once, after the second answer.
  wd_read_list(0, keepText([done = std::move(done)](std::optional<std::string> cached) {
    wd_read_list(1, keepText([cached, done](std::optional<std::string> fresh) {
      // A list that can't be parsed counts as one that couldn't be read, so a check ends as
      // "offline" and an apply as "failed" instead of throwing out of the callback.
      auto parse = [](const std::optional<std::string>& t) -> std::optional<OfflineList> {
        if (!t) return std::nullopt;
        try {
          return parseOfflineList(*t);
        } catch (const std::exception&) {
          return std::nullopt;
        }
      };
      done(parse(cached), parse(fresh));
    }));
  }));
}

void setCheck(bool forced, const std::string& result) {
  if (!forced) return;  // only the tools panel's own check shows its course
  dist().status.updateCheck = result;
  publish();
}

// Does nothing without an offer. Leaving "downloading" stops the watchdog here, so callers that go
// through this need not do it.
void updateState(const std::string& state) {
  auto& d = dist();
  if (!d.status.update) return;
  d.status.update->state = state;
  if (state != "downloading") d.watchdog.stop();
  publish();
}

// Schedules itself again after each look. The chain ends when the watchdog was stopped in the
// meantime or when a stall turns the offer to "failed".
void lookAtWatchdog() {
  auto& d = dist();
  if (!d.watchdog.running()) return;
  if (d.watchdog.stalled(now())) {
    updateState("failed");
    return;
  }
  later(UpdateWatchdog::kLookMs, lookAtWatchdog);
}

void restart() {
  // Leaves "downloading" first, which stops the watchdog, so the wait for the reload can't be
  // taken for a stall.
  updateState("restarting");
  wd_restart();  // the page reloads once the new worker takes control
}

// Not actively when the connection asks to save data: then it only counts.
void startDueDownload() {
  auto& d = dist();
  // Called by both the registration and the delay timer. Whichever comes first fails this test,
  // and the second one starts the run.
  if (d.downloadDue && d.registered && d.download) d.download->run(!wd_save_data());
}

// Brings the browser history in line with whether a panel is open. It has to run after anything
// that may open or close one. Without a holdBack hook nothing is pending.
void syncBack() {
  auto& d = dist();
  const bool pending = d.options.holdBack && d.options.holdBack();
  switch (d.back.sync(pending, pending && wd_desktop_like() != 0)) {
    case BackHold::Step::push: wd_history(1); break;
    case BackHold::Step::remove: wd_history(2); break;
    case BackHold::Step::none: break;
  }
}

}  // namespace

void setWebPublisher(WebPublisher publisher) {
  dist().publisher = std::move(publisher);
  // An empty publisher disconnects the screens; publish() tests for that.
  if (dist().publisher) dist().publisher(dist().status);
}

// This is the live status, not a snapshot: copy it to compare before and after.
const WebStatus& webStatus() { return dist().status; }

void startWebDistribution(WebDistributionOptions options) {
  auto& d = dist();
  if (d.started || pw::boot::desktop()) return;  // the desktop host serves every file itself
  // Set before changed() below, which returns at once while this is false.
  d.started = true;
  d.options = std::move(options);
  wd_listen();
  d.status.installable = installState();
  d.status.offline = {"off", 0, 0};
  publish();
  changed();
  // Without worker support the install offer, back button, wake lock and fullscreen still work.
  // registered stays false, which turns away downloads and applying updates.
  if (!wd_supported()) return;
  std::set<std::string> pages;
  for (const auto& page : d.options.artPages) {
    // Cuts at the last "assets/", so "/play/assets/fair.html" becomes "assets/fair.html". A page
    // without it is kept as given, and the set drops duplicates.
    auto at = page.rfind("assets/");  // pages lie directly under assets/
    pages.insert(at == std::string::npos ? page : page.substr(at));
  }
  // Made before registering, because the registration task starts the download if it is already
  // due.
  d.download = std::make_unique<OfflineDownload>(d.io, std::move(pages), [](const OfflineStatus& s) {
    dist().status.offline = s;
    publish();
  });
  wd_register(pw::keepTask([](bool ok) {
    auto& d = dist();
    if (!ok) {
      d.status.offline = {"off", 0, 0};
      publish();
      return;
    }
    d.registered = true;
    startDueDownload();
    // The first check waits until the worker controls the page. It isn't forced, so updateCheck
    // stays untouched.
    d.io.whenControlled([] { checkForUpdate(false); });
  }));
  // 4 s after the title shows (or once the worker registers, if that is later).
  auto begin = [] {
    later(kDownloadDelayMs, [] {
      dist().downloadDue = true;
      startDueDownload();
    });
  };
  if (d.options.titleShown) d.options.titleShown(begin);
  else begin();
}

void changed() {
  auto& d = dist();
  if (!d.started) return;
  syncBack();
  // The screen stays awake through a run (the page lets go while hidden).
  const bool awake = d.options.inRun && d.options.inRun();
  // Sent only when the state flips, since changed() runs on every store change.
  if (awake != d.awake) wd_wake(awake ? 1 : 0);
  d.awake = awake;
  // When the press-start gate ends on a phone: fullscreen, held upright.
  if (d.gate.ended(d.options.pressStart && d.options.pressStart()) && wd_small_touch()) wd_fullscreen();
}

// The player's own request: it waits for no delay and ignores the save-data wish, but still needs
// the registered worker.
void startOfflineDownload() {
  auto& d = dist();
  if (d.registered && d.download) d.download->run(true);
}

void checkForUpdate(bool force) {
  auto& d = dist();
  // While a check is running another call has no effect, forced or not.
  if (!d.started || d.checking) return;
  UpdatePrefs prefs = loadPrefs();
  // A forced check first overwrites the stored prefs with the defaults, so an earlier dismissal no
  // longer counts.
  if (force) {
    prefs = {};
    savePrefs(prefs);
  }
  setCheck(force, "checking");
  if (!d.registered) {
    setCheck(force, wd_online() ? "none" : "offline");
    return;
  }
  // An empty gate lets the check go on; otherwise its text is the result to show.
  if (auto gate = checkGate(force, prefs, wd_online() != 0); !gate.empty()) {
    setCheck(force, gate);
    return;
  }
  // Set only after the early returns, which would otherwise leave it on and block later checks.
  d.checking = true;
  // Counts from the attempt: a check whose lists can't be read still uses up the hour, one stopped
  // by the gate doesn't.
  d.lastCheck = now();
  readBothLists([force, prefs](std::optional<OfflineList> cached, std::optional<OfflineList> fresh) {
    auto& d = dist();
    d.checking = false;
    // An offer already on show stays as it is when either list is missing.
    if (!cached || !fresh) {
      setCheck(force, "offline");
      return;
    }
    CheckOutcome out = checkOutcome(d.status.update, cached->version, fresh->version, fresh->game, prefs, force);
    d.status.update = out.update;
    // Set directly rather than through setCheck(), so the offer and the result go out in one
    // publish.
    if (force) d.status.updateCheck = out.result;
    publish();
  });
}

// Starts from "ready" or "failed", so a failed update can be tried again. The steps are chained:
// read both lists, record the accepted version, ask about a waiting worker, and only if that one
// doesn't match ask for the update itself.
void applyUpdate() {
  auto& d = dist();
  if (!d.registered || !d.status.update || d.status.update->state == "downloading" ||
      d.status.update->state == "restarting")
    return;
  // Clears what an earlier try had counted.
  d.status.update->done = d.status.update->total = 0;
  updateState("downloading");
  d.watchdog.start(now());
  later(UpdateWatchdog::kLookMs, lookAtWatchdog);
  readBothLists([](std::optional<OfflineList> cached, std::optional<OfflineList> fresh) {
    auto& d = dist();
    if (!fresh || !cached) {
      updateState("failed");
      return;
    }
    if (fresh->version == cached->version) {
      // Nothing newer after all: the offer goes, and the panel showing it closes.
      d.watchdog.stop();
      d.status.update.reset();
      publish();
      if (d.options.holdBack && d.options.holdBack() && d.options.back) d.options.back();
      return;
    }
    const std::string version = fresh->version;
    // The next step runs whether or not the pref was written.
    wd_set_pref("__accept", version.c_str(), pw::keepTask([version](bool) {
                  wd_waiting_about(keepText([version](std::optional<std::string> about) {
                    auto j = nlohmann::json::parse(about.value_or("null"), nullptr, false);
                    // The wanted version is already waiting, so it restarts without another
                    // download. No answer or broken JSON is not an object and falls through to
                    // wd_update.
                    if (j.is_object() && j.value("version", "") == version) {
                      restart();
                      return;
                    }
                    wd_update(keepText([](std::optional<std::string> how) {
                      auto& update = dist().status.update;
                      if (!update || update->state != "downloading") return;  // the watchdog gave up on it
                      // Any other answer, or none, counts as failed.
                      if (how && *how == "installed") restart();
                      else updateState("failed");
                    }));
                  }));
                }));
  });
}

void dismissUpdate() {
  auto& d = dist();
  if (!d.status.update) return;
  // Saved before the reset below, which destroys the build id. It stays stored until a forced
  // check clears it.
  savePrefs({d.status.update->build, true});
  d.watchdog.stop();
  d.status.update.reset();
  publish();
}

void promptInstall() {
  if (dist().started) wd_prompt_install();
}

}  // namespace jamboree::web

using namespace jamboree::web;

extern "C" {

EMSCRIPTEN_KEEPALIVE void jb_web_text(std::uint32_t id, int ok, const char* text) {
  auto it = texts().find(id);
  if (it == texts().end()) return;
  // The callback is taken out before it runs, so a second answer for the same id is ignored and
  // the callback may file new ones. A success with null text arrives as an empty string, a failure
  // as nullopt.
  auto fn = std::move(it->second);
  texts().erase(it);
  fn(ok ? std::optional<std::string>(text ? text : "") : std::nullopt);
}

EMSCRIPTEN_KEEPALIVE void jb_web_pack_read(std::uint32_t id, double read) {
  auto it = packReads().find(id);
  if (it != packReads().end()) it->second(read);
}

// A progress message of the installing worker: {update: {done, total}}.
EMSCRIPTEN_KEEPALIVE void jb_web_progress(double done, double total) {
  auto& d = dist();
  // Messages that arrive after a failure, a restart or a dismissal are dropped.
  if (!d.status.update || d.status.update->state != "downloading") return;
  d.status.update->done = done;
  d.status.update->total = total;
  // Fed on every message, including those the throttle keeps from being published, so a slow
  // display rate can't look like a stall. The throttle is told when the total is reached: 500 of
  // 2000 passes false, 2000 of 2000 true.
  d.watchdog.progress(now());
  if (d.updateThrottle.due(now(), done >= total)) publish();
}

// The player pressed back while a panel held it.
EMSCRIPTEN_KEEPALIVE void jb_web_back() {
  auto& d = dist();
  if (d.back.popped() && d.options.back) d.options.back();
  // Synced after the panel's own handler, because that may have closed the panel or left another
  // one open.
  syncBack();
}

EMSCRIPTEN_KEEPALIVE void jb_web_pressed() {
  dist().back.pressed();
  syncBack();
}

// The page is shown again: look for an update at most once an hour.
EMSCRIPTEN_KEEPALIVE void jb_web_visible() {
  auto& d = dist();
  // lastCheck is still 0 if no check has got past the gate, and then the hour counts as over.
  if (d.registered && now() - d.lastCheck >= kCheckEveryMs) checkForUpdate(false);
}

EMSCRIPTEN_KEEPALIVE void jb_web_install() {
  auto& d = dist();
  auto state = installState();
  if (state == d.status.installable) return;
  d.status.installable = state;
  publish();
}

// For page scripts (the browser tests): the status as JSON, and the actions.
EMSCRIPTEN_KEEPALIVE const char* jb_web_status() {
  // Static so that the returned pointer stays valid until the next call; the caller must not free
  // it.
  static std::string out;
  const WebStatus& s = webStatus();
  nlohmann::json j{{"offline", {{"state", s.offline.state}, {"done", s.offline.done}, {"total", s.offline.total}}},
                   {"update", nullptr},
                   {"installable", s.installable ? nlohmann::json(*s.installable) : nlohmann::json()},
                   {"updateCheck", s.updateCheck},
                   {"backHeld", dist().back.held()}};
  if (s.update)
    j["update"] = {{"state", s.update->state}, {"version", s.update->version}, {"build", s.update->build},
                   {"done", s.update->done}, {"total", s.update->total}};
  out = j.dump();
  return out.c_str();
}

// force matters only to "check". A null or unknown name does nothing, and results show up in
// jb_web_status().
EMSCRIPTEN_KEEPALIVE void jb_web_action(const char* name, int force) {
  const std::string n = name ? name : "";
  if (n == "download") startOfflineDownload();
  else if (n == "check") checkForUpdate(force != 0);
  else if (n == "apply") applyUpdate();
  else if (n == "dismiss") dismissUpdate();
  else if (n == "install") promptInstall();
}
}
