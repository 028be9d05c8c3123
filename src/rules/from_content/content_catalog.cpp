#include "rules/from_content/content_catalog.hpp"

#include <algorithm>

#include "content/charm_modifiers.hpp"
#include "content/trophies.hpp"
#include "rules/machine/rig.hpp"
#include "rules/from_content/run_content.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

CatalogPtr catalogFromContent(std::shared_ptr<const content::Content> source) {
  auto catalog = std::make_shared<Catalog>();
  const content::Content& c = *source;
  for (const auto& [id, suit] : c.suits) catalog->suits.push_back({suit->id, suit->stat});
  for (const auto& [id, rarity] : c.rarities) catalog->rarities.push_back({rarity->id, rarity->weight, rarity->fixed});
  for (const auto& [id, symbol] : c.symbols) {
    SymbolDef def;
    def.id = symbol->id;
    def.suit = symbol->suit;
    def.rarity = symbol->rarity;
    def.start = static_cast<int>(symbol->start);
    def.fires = symbol->fires;
    for (const auto& word : symbol->words) def.words.push_back({wordFromName(word.name), word.a(), word.b()});
    catalog->symbols.push_back(std::move(def));
  }
  for (const auto& [id, charm] : c.charms) catalog->charms.insert(id);
  // Every gunslinger calls the same herd.
  int trigger = c.herd ? static_cast<int>(c.herd->trigger) : 3;
  for (const auto& [id, gunslinger] : c.gunslingers) {
    catalog->gunslingers.insert(id);
    catalog->herdTrigger[id] = trigger;
  }
  const auto& rigNames = content::rigWordNames();
  for (const auto& [id, trophy] : c.trophies) {
    TrophyDef def;
    def.id = trophy->id;
    def.unlock = trophy->unlock;
    def.token = trophy->token;
    for (const auto& word : trophy->words)
      if (std::find(rigNames.begin(), rigNames.end(), word.name) != rigNames.end())
        def.rig.push_back({word.name, word.args});
    catalog->trophies.push_back(std::move(def));
  }
  for (const auto& [id, place] : c.places) catalog->places.insert(id);
  catalog->heatLevels = static_cast<int>(c.heat.size());
  for (const auto& outlaw : c.outlaws) catalog->outlaws.push_back({outlaw->id, static_cast<int>(outlaw->health), static_cast<int>(outlaw->bounty)});
  if (c.practiceTarget) {
    catalog->practiceHealth = static_cast<int>(c.practiceTarget->health);
    catalog->practiceBounty = static_cast<int>(c.practiceTarget->bounty);
  }
  for (const auto& [id, spin] : c.practiceSpins) {
    PracticeSpin script;
    script.n = spin->n;
    script.line = spin->line;
    for (const auto& row : spin->rows) {
      std::vector<PracticeCell> cells;
      for (const auto& cell : row) cells.push_back({cell.kind.empty() ? std::string("-") : cell.kind, cell.lucky});
      script.rows.push_back(std::move(cells));
    }
    catalog->practice.push_back(std::move(script));
  }
  catalog->index();
  addRunContent(*catalog, c);
  // The charm modifiers, folded and kept by the content.
  catalog->modifiers = [source](const Run& run) {
    try {
      return *content::charmModifiers(*source, run.charms, run.trophy);
    } catch (const std::exception&) {
      return Modifiers{};  // a run naming retired ids is refused by its checks, not here
    }
  };
  return catalog;
}

}  // namespace jamboree::rules
