// The web build's distribution: the offline copy kept by the service worker,
// updates taken only when the player agrees, the install offer, the phone's
// back button, the screen wake lock during a run and fullscreen portrait on
// phones. In the desktop host (and natively) none of it runs.
//
//   web::setWebPublisher([&](const web::WebStatus& s) { /* into the UI store */ });
//   web::startWebDistribution(options);
//   web::checkForUpdate(true);  web::applyUpdate();
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "web/web_status.hpp"

namespace jamboree::web {

struct WebDistributionOptions {
  std::function<void()> back;           // what the back button does while held (close the panel)
  std::function<bool()> holdBack;       // whether a back is pending (a panel is open)
  std::function<bool()> inRun;          // whether a run is under way (the screen stays awake)
  std::function<bool()> pressStart;     // whether the press-start gate is up
  std::vector<std::string> artPages;    // the art set's page addresses (absolute or under the scope)
  // Calls its argument once the title is shown.
  std::function<void(std::function<void()>)> titleShown;
};

// Call once at start; does nothing in the desktop host. Call changed() on
// every store change so the back button, the wake lock and fullscreen follow.
void startWebDistribution(WebDistributionOptions options);
void changed();

// Every change of the status goes here (once at once with the current one).
void setWebPublisher(WebPublisher publisher);
const WebStatus& webStatus();

void startOfflineDownload();
// Publishes updateCheck "checking", then "none", "offline" or "found".
void checkForUpdate(bool force);
void applyUpdate();
void dismissUpdate();
void promptInstall();

}  // namespace jamboree::web
