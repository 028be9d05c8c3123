/*
 * Runs the offline download as a chain of callbacks on OfflineIo, from the ready worker through
 * the parsed list to the files already present. run() leads to counted(), which finishes, stops at
 * "waiting" or starts the workers; each completed fetch returns through itemDone(), which calls
 * work() for the next item. The workers share the queue, the in-flight count and the failed flag,
 * so the last one to come back settles how the course ends.
 */
#include "web/offline_download.hpp"

namespace jamboree::web {

OfflineDownload::OfflineDownload(OfflineIo& io, std::set<std::string> artPages,
                                 std::function<void(const OfflineStatus&)> publish)
    : io_(io), artPages_(std::move(artPages)), publish_(std::move(publish)) {}

// Callbacks hold their own pointer to this flag, so one that arrives after destruction reads false
// and returns before it touches the object.
OfflineDownload::~OfflineDownload() { *alive_ = false; }

void OfflineDownload::set(const std::string& state, bool force) {
  const bool changed = status_.state != state;
  status_.state = state;
  // A change of state is published at once; progress within the same state waits for the throttle,
  // though status_ is already up to date.
  if (throttle_.due(io_.now(), force || changed) && publish_) publish_(status_);
}

void OfflineDownload::run(bool active) {
  if (running_) return;
  running_ = true;
  failed_ = false;
  auto alive = alive_;
  io_.whenControlled([this, alive, active] {
    if (!*alive) return;
    io_.readList([this, alive, active](std::optional<std::string> text) {
      if (!*alive) return;
      std::optional<OfflineList> list;
      try {
        // A list that could not be read and one the parser refuses both leave `list` empty and
        // take the same retry path.
        if (text) list = parseOfflineList(*text);
      } catch (const std::exception&) {
      }
      if (!list) {
        // Without a list nothing can be kept; try again once the network is back.
        running_ = false;
        set("paused", true);
        io_.whenOnline([this, alive, active] {
          if (*alive) run(active);
        });
        return;
      }
      auto wanted = wantedFiles(*list, artPages_);
      io_.present(list->version, wanted, [this, alive, active, l = *list, wanted](std::vector<bool> have) {
        if (*alive) counted(l, wanted, have, active);
      });
    });
  });
}

void OfflineDownload::counted(const OfflineList& list, const std::vector<std::string>& wanted,
                              const std::vector<bool>& have, bool active) {
  list_ = list;
  std::set<std::string> missing;
  double total = 0, done = 0;
  for (std::size_t i = 0; i < wanted.size(); i++) {
    const double size = list.files.at(wanted[i]).size;
    total += size;
    if (i < have.size() && have[i]) done += size;
    else missing.insert(wanted[i]);
  }
  status_.done = done;
  status_.total = total;
  if (missing.empty()) {
    finish();
    return;
  }
  if (!active) {
    running_ = false;
    set("waiting", true);
    return;
  }
  auto items = downloadQueue(list, wanted, missing);
  queue_.assign(items.begin(), items.end());
  packRead_.assign(list.packs.size(), 0);
  set("downloading", true);
  for (int i = 0; i < kWorkers; i++) work();
}

void OfflineDownload::work() {
  if (failed_ || queue_.empty()) {
    // A worker that finds nothing to take while the other still fetches just returns; the ending
    // waits until nothing is in flight.
    if (inFlight_ == 0) {
      if (failed_) {
        running_ = false;
        set("paused", true);
        auto alive = alive_;
        // The retry goes through run() again, so the list and the present files are looked up
        // afresh and counted() rebuilds the queue and the figures.
        io_.whenOnline([this, alive] {
          if (*alive) run(true);
        });
      } else {
        finish();
      }
    }
    return;
  }
  DownloadItem item = queue_.front();
  queue_.pop_front();
  inFlight_++;
  auto alive = alive_;
  if (item.pack >= 0) {
    const Pack& pack = list_->packs[static_cast<std::size_t>(item.pack)];
    io_.fetchPack(
        list_->version, pack, *list_,
        [this, alive, index = item.pack](double read) {
          if (!*alive) return;
          // Progress in proportion to the pack's bytes read.
          double& counted = packRead_[static_cast<std::size_t>(index)];
          // `read` is a running total, so only its growth is added: reports of 100 and then 250
          // add 100 and 150.
          status_.done += read - counted;
          counted = read;
          set("downloading", false);
        },
        [this, alive, item](bool ok) {
          if (*alive) itemDone(item, ok);
        });
  } else {
    io_.fetchFile(item.path, [this, alive, item](bool ok) {
      if (*alive) itemDone(item, ok);
    });
  }
}

void OfflineDownload::itemDone(const DownloadItem& item, bool ok) {
  inFlight_--;
  if (item.pack >= 0) {
    // The pack's bytes count whole once it is stored, and not at all if it failed.
    double& counted = packRead_[static_cast<std::size_t>(item.pack)];
    // Streamed bytes come off first because item.bytes is added whole below: with 900 of 1000
    // counted, done falls by 900, then rises by 1000.
    status_.done -= counted;
    counted = 0;
  }
  if (ok) {
    status_.done += item.bytes;
    set("downloading", false);
  } else {
    queue_.push_front(item);  // the item goes back to the queue, and everything stops
    failed_ = true;
  }
  work();
}

void OfflineDownload::finish() {
  running_ = false;
  status_.done = status_.total;
  set("ready", true);
  io_.persist();
  if (list_) io_.markComplete(list_->version);
}

}  // namespace jamboree::web
