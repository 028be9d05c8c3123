// The web build's extras in the settings menu (offline play, install, the
// update), as the app root is given them: each action is the web
// distribution's, and the menu hides an extra while its action is unset (and
// always inside the desktop host). Their state reaches the menu through the
// UI store's `offline`, `update`, `updateCheck` and `installable`.
#pragma once
#include <functional>

namespace jamboree::view {

struct WebExtrasActions {
  std::function<void()> startOfflineDownload;
  std::function<void(bool force)> checkForUpdate;  // force: ask again even if a check is recent
  std::function<void()> applyUpdate;               // start (or carry on) downloading the update found
  std::function<void()> dismissUpdate;             // the update panel's BACK
  std::function<void()> promptInstall;             // the platform's own install prompt
};

}  // namespace jamboree::view
