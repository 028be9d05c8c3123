// The bag panel's update function: the bag's figures, each suit's chance on a
// reel with its bonus worth, one tile per bag group with its help, and the cut
// the run's removals allow. Every tap calls one of the actions it is given.
#pragma once
#include <functional>
#include <string>

#include "content/content.hpp"
#include "decl/engine/use.hpp"
#include "rules/catalog.hpp"
#include "rules/run/records.hpp"
#include "rules/store/states.hpp"

namespace jamboree::screens {

struct BagInput {
  const rules::Run& run;
  const rules::UiState& ui;  // its pick and peek: "bag:suit:{id}" or "bag:{kind}:{tier}"
  const content::Content& content;
  const rules::Catalog& catalog;
  float width = 390;  // the screen in design pixels
};

struct BagActions {
  // A second tap on the same suit or tile lets go of it.
  std::function<void(const std::string& pick)> pick;
  // A pointer over a tile peeks at its help (off: no longer over it).
  std::function<void(const std::string& group, bool on)> peek;
  std::function<void(int uid)> cut;
  std::function<void()> close;
};

decl::Use bagTree(const BagInput& in, const BagActions& act);

// "{n} cards, {d} of them Dust: {live} of {total} can land. ..."
std::string bagSub(const rules::Run& run, const rules::Catalog& catalog);

// The first symbol of a bag group that may be cut now, or -1.
int cuttableUid(const rules::Run& run, const std::string& group, const rules::Catalog& catalog);

}  // namespace jamboree::screens
