// The shows of the bonus games that have their own, one each.
#include "view/bonus/blast_show.hpp"
#include "view/bonus/bonus_stage.hpp"
#include "view/bonus/hunt_show.hpp"

namespace jamboree::view {

std::vector<std::unique_ptr<BonusShow>> makeBonusShows(render::Node& fx, const BonusHooks& hooks) {
  std::vector<std::unique_ptr<BonusShow>> shows;
  shows.push_back(std::make_unique<HuntShow>(fx, hooks));
  shows.push_back(std::make_unique<BlastShow>(fx, hooks));
  return shows;
}

}  // namespace jamboree::view
