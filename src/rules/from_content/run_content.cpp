/*
 * Adds the lists a run reads outside the fight, turning each content table into the rules' own
 * structs. Rarities must already be in the catalog, because only their climb is set here. Charms,
 * places, gaps, heat levels and gunslingers are appended, so a second call on the same catalog
 * would double them.
 */
#include "rules/from_content/run_content.hpp"

#include "rules/trail/trail.hpp"

namespace jamboree::rules {

void addRunContent(Catalog& catalog, const content::Content& c) {
  for (auto& rarity : catalog.rarities)
    if (const content::Rarity* r = c.rarities.find(rarity.id)) rarity.climb = r->climb;
  for (const auto& [id, charm] : c.charms) {
    content::TakeEffects takes = content::charmTakeEffects(*charm, c.symbols);
    catalog.charmList.push_back({id, charm->rarity, static_cast<int>(takes.removals), takes.sweepDust, takes.adds});
  }
  for (const auto& [id, place] : c.places) {
    PlaceDef def;
    def.id = id;
    def.does = place->does;
    def.weight = place->weight;
    def.risky = place->risky();
    def.amount = static_cast<int>(place->amount);
    def.rarity = place->rarity;
    // A place without an offer leaves def.offer at its default.
    if (place->offer) def.offer = static_cast<int>(*place->offer);
    def.chance = place->chance;
    def.stake = static_cast<int>(place->stake);
    def.curse = place->curse;
    for (const auto& word : place->words) def.words.push_back({word.name, word.args});
    catalog.placeList.push_back(std::move(def));
  }
  for (const auto& gap : c.gaps)
    catalog.gaps.push_back({gap.after, static_cast<int>(gap.min), static_cast<int>(gap.max), gap.risky});
  // The level's id is dropped, so its position in catalog.heat is what identifies it.
  for (const auto& [id, level] : c.heat) {
    std::vector<RigWord> words;
    for (const auto& word : level->words) words.push_back({word.name, word.args});
    catalog.heat.push_back(std::move(words));
  }
  for (const auto& [id, gunslinger] : c.gunslingers) catalog.gunslingerList.push_back({id, gunslinger->bonus});
  if (c.practiceTarget) catalog.practiceBag = c.practiceTarget->bag;
  // Old saves one stretch short are completed by the trail's own draw; the
  // catalog outlives the hook it holds.
  catalog.drawTrail = [&catalog](std::int32_t seed, const std::vector<int>& forks) {
    // A new holder per call starts from the given seed, so earlier draws cannot shift this one.
    RandomHolder holder{seed};
    return drawTrail(holder, catalog, forks);
  };
}

}  // namespace jamboree::rules
