// A reveal driver without views: every reveal is finished as soon as it
// starts, so the fight's automatic steps (bonus rounds, gauge lines) follow
// one another at once. The flow's `onReveal` marks a reveal; `settle` plays
// them out.
#pragma once

#include "rules/flow/fight_actions.hpp"

namespace jamboree::rules {

class InstantReveals {
 public:
  // The flow's onReveal.
  void started() { pending_ = true; }

  // Finishes reveals until none is pending; false when they never stop.
  bool settle(FightActions& fight, int most = 100000) {
    for (int i = 0; pending_; ++i) {
      if (i >= most) return false;
      pending_ = false;
      fight.revealFinished();
    }
    return true;
  }

 private:
  bool pending_ = false;
};

}  // namespace jamboree::rules
