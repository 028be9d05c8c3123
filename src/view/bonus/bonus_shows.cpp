// The shows of the bonus games that have their own, one each.
#include "view/bonus/blast_show.hpp"
#include "view/bonus/bonus_stage.hpp"
#include "view/bonus/drop_show.hpp"
#include "view/bonus/duel_show.hpp"
#include "view/bonus/hunt_show.hpp"
#include "view/bonus/jump_show.hpp"
#include "view/bonus/rush_show.hpp"
#include "view/bonus/sky_sheet.hpp"
#include "view/bonus/sky_show.hpp"
#include "view/bonus/spin_show.hpp"
#include "view/bonus/stampede_show.hpp"

namespace jamboree::view {

// Builds the list the bonus stage owns and walks in this order, every show sharing one layer and
// one set of hooks. The stage's sync and frame reach each entry, its hold and play stop at the
// first one with a positive hold for the event, and sync keeps the last whose bonus() matches the
// game, so order matters only if two shows answer to the same one.
std::vector<std::unique_ptr<BonusShow>> makeBonusShows(render::Node& layer, const BonusHooks& hooks) {
  std::vector<std::unique_ptr<BonusShow>> shows;
  shows.push_back(std::make_unique<StampedeShow>(layer, hooks));
  shows.push_back(std::make_unique<RushShow>(layer, hooks));
  shows.push_back(std::make_unique<JumpShow>(layer, hooks));
  shows.push_back(std::make_unique<SkyShow>(layer, hooks, shippedSkyLook()));
  shows.push_back(std::make_unique<SpinShow>(layer, hooks));
  shows.push_back(std::make_unique<DuelShow>(layer, hooks));
  shows.push_back(std::make_unique<DropShow>(layer, hooks));
  shows.push_back(std::make_unique<HuntShow>(layer, hooks));
  shows.push_back(std::make_unique<BlastShow>(layer, hooks));
  return shows;
}

}  // namespace jamboree::view
