// The gallery screen: every shared prefab and custom element in its states,
// reached in the web build with ?gallery, for people to look at and for the
// browser tests to screenshot and play with pointer and keys.
#pragma once
#include <memory>
#include <string>

#include "view/client/client.hpp"

namespace jamboree::screens {

class Gallery {
 public:
  explicit Gallery(view::Client& client);
  ~Gallery();
  // What the page's tests read: the last tap and hold, the focused target,
  // the scroll offset, and the UI's work counters, as JSON.
  std::string state() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Times the UI engine on the 500-node card list with the client's own text
// and pictures: the first render, a render with one text changed and a still
// tick (milliseconds, means over `runs`), with the work counters, as JSON.
std::string measureCardList(view::Client& client, int runs);

}  // namespace jamboree::screens
