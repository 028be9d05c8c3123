// The page's side of backing up and restoring the save file and of the
// community link: offering a file (shared on a phone that can, else
// downloaded), a file chooser for JSON files, a reload after a restore, and a
// link opened through the desktop host or a new tab. Natively there are no
// files to offer or choose: `available()` is false and the menu hides them.
#pragma once
#include <functional>
#include <string>

namespace jamboree::view::save_transfer {

bool available();
void offer(const std::string& fileName, const std::string& text);
// `chosen` gets the chosen file's text; a cancelled chooser never calls it.
void choose(std::function<void(std::string text)> chosen);
void reload();
void openLink(const std::string& url);

}  // namespace jamboree::view::save_transfer
