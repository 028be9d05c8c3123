// The shows of the bonus games that have their own, one each.
#include "view/bonus/bonus_stage.hpp"

namespace jamboree::view {

std::vector<std::unique_ptr<BonusShow>> makeBonusShows(render::Node& layer, const BonusHooks& hooks) {
  std::vector<std::unique_ptr<BonusShow>> shows;
  (void)layer;
  (void)hooks;
  return shows;
}

}  // namespace jamboree::view
