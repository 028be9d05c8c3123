// The offline download: brings every file the page keeps into the build's
// cache, two at a time, most needed first, and pauses on the first failure
// until the browser is online again. The browser's side is behind OfflineIo,
// so the whole course runs natively under test.
//
//   OfflineDownload d(io, artPages, [](const OfflineStatus& s) { ... });
//   d.run(true);   // wait for the worker, read the list, fetch what is missing
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "web/offline_list.hpp"
#include "web/update_logic.hpp"
#include "web/web_status.hpp"

namespace jamboree::web {

class OfflineIo {
 public:
  virtual ~OfflineIo() = default;
  // Runs once the service worker is ready and controls the page.
  virtual void whenControlled(std::function<void()> done) = 0;
  // offline.json as the scope serves it; none when it cannot be read.
  virtual void readList(std::function<void(std::optional<std::string>)> done) = 0;
  // For each path: whether the build's cache already has it, or this page
  // fetched it and the browser's network cache can give it without the network.
  virtual void present(const std::string& version, const std::vector<std::string>& paths,
                       std::function<void(std::vector<bool>)> done) = 0;
  // Fetches one listed file at low priority (the service worker stores it).
  virtual void fetchFile(const std::string& path, std::function<void(bool ok)> done) = 0;
  // Streams a pack and stores its files; `progress` gets the bytes read so far.
  virtual void fetchPack(const std::string& version, const Pack& pack, const OfflineList& list,
                         std::function<void(double)> progress, std::function<void(bool ok)> done) = 0;
  virtual void whenOnline(std::function<void()> fn) = 0;
  virtual void persist() = 0;                                   // ask to keep the storage
  virtual void markComplete(const std::string& version) = 0;    // __complete = version
  virtual double now() = 0;                                     // milliseconds
};

class OfflineDownload {
 public:
  static constexpr int kWorkers = 2;
  static constexpr double kPublishMs = 500;

  OfflineDownload(OfflineIo& io, std::set<std::string> artPages, std::function<void(const OfflineStatus&)> publish);
  ~OfflineDownload();

  // Counts what is there and, when `active`, fetches the rest. A run already
  // under way is left alone.
  void run(bool active);
  const OfflineStatus& status() const { return status_; }
  bool running() const { return running_; }

 private:
  void counted(const OfflineList& list, const std::vector<std::string>& wanted, const std::vector<bool>& have,
               bool active);
  void work();
  void itemDone(const DownloadItem& item, bool ok);
  void finish();
  void set(const std::string& state, bool force);

  OfflineIo& io_;
  std::set<std::string> artPages_;
  std::function<void(const OfflineStatus&)> publish_;
  OfflineStatus status_;
  Throttle throttle_{kPublishMs};
  std::optional<OfflineList> list_;
  std::deque<DownloadItem> queue_;
  std::vector<double> packRead_;  // bytes counted so far per in-flight pack
  int inFlight_ = 0;
  bool running_ = false, failed_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace jamboree::web
