/*
 * Runs the screen updates at once or, while held, folds repeated requests into one pending refresh
 * for flush.
 */
#include "view/client/screen_refresh.hpp"

#include <stdexcept>

namespace jamboree::view {

void ScreenRefresh::request() {
  if (held_) {
    pending_ = true;
    return;
  }
  refresh();
}

void ScreenRefresh::flush() {
  if (pending_ && !held_) refresh();
}

void ScreenRefresh::refresh() {
  pending_ = false;
  refreshing_ = true;
  // The destructor clears the flag even when an update throws, so checkWrite does not go on
  // refusing writes.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{refreshing_};
  count_++;
  for (auto& s : screens_) s();
}

void ScreenRefresh::checkWrite() const {
  if (refreshing_) throw std::logic_error(kWriteError);
}

}  // namespace jamboree::view
