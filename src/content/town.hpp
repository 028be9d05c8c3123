// The church's sermon (content/church.kdl) and the outlaws' lines
// (content/barks.kdl).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "content/schema.hpp"

namespace jamboree::content {

struct ChurchPage {
  std::string id;
  std::string text;     // what the preacher says
  bool always = false;  // read on every run, not only a new player's first
};

// Lines of one outlaw ("greed"), of one brought down ("greed-down"), or of
// the devil's fury ("devil-fury").
struct Barks {
  std::string id;
  std::vector<std::string> says;
};

KindSchema churchPageKind();
// `isSpeaker` tells whether an id is an outlaw (or the practice target).
KindSchema barksKind(std::function<bool(std::string_view)> isSpeaker);

}  // namespace jamboree::content
