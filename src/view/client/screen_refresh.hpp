// When the screens are refreshed: every store change asks; while a scene
// change (or the boot curtain) holds the screen the request waits for the
// frame loop; otherwise the screens' update functions run at once, in their
// fixed order. A store written during a refresh is a programming error.
#pragma once
#include <functional>
#include <vector>

namespace jamboree::view {

class ScreenRefresh {
 public:
  static constexpr const char* kWriteError =
      "a store was written while the screens were drawing; move that write into an action";
  using Update = std::function<void()>;

  // The screens' update functions, in their order (fight HUD, map, place, church,
  // gunslinger, bag, end, title, Wanted Wall, Past Runs, settings, unbox, trade, coach).
  void setScreens(std::vector<Update> screens) { screens_ = std::move(screens); }
  void request();
  void hold(bool held) { held_ = held; }
  bool held() const { return held_; }
  bool pending() const { return pending_; }
  // The frame loop's part: a deferred refresh runs once nothing holds the screen.
  void flush();
  void refresh();
  bool refreshing() const { return refreshing_; }
  // Stores call this before every write; throws std::logic_error during a refresh.
  void checkWrite() const;
  int refreshes() const { return count_; }

 private:
  std::vector<Update> screens_;
  bool held_ = false, pending_ = false, refreshing_ = false;
  int count_ = 0;
};

}  // namespace jamboree::view
