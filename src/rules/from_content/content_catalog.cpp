/*
 * Translates the loaded content into the catalog the rules read, so they work on their own plain
 * records. Most entries are copied once, while turn scaling, move texts and charm modifiers stay
 * as functions that call back into the content code. The lists are filled first, then `index()`
 * runs over the catalog, and the run content and the modifiers are added last.
 */
#include "rules/from_content/content_catalog.hpp"

#include <algorithm>

#include "content/charm_modifiers.hpp"
#include "content/outlaws.hpp"
#include "content/trail.hpp"
#include "content/trophies.hpp"
#include "rules/machine/rig.hpp"
#include "rules/from_content/run_content.hpp"
#include "rules/run/records.hpp"

namespace jamboree::rules {

namespace {

// Used for listed turns, fury turns, the doze and scaled turns alike, so a new field on a word
// must be copied here to reach any of them. Hearts are set only when the word has them.
OutlawTurn outlawTurn(const content::OutlawWord& w) {
  OutlawTurn t;
  t.name = w.name;
  t.args = w.args;
  t.text = w.text;
  t.brief = w.brief;
  t.tag = w.tag;
  t.steal = w.steal;
  t.guard = w.guard;
  t.heal = w.heal;
  t.corrupt = w.corrupt;
  t.rampage = w.rampage;
  t.blind = w.blind;
  t.enrage = w.enrage;
  t.tax = w.tax;
  if (w.hearts) t.hearts = OutlawTurn::Hearts{w.hearts->min, w.hearts->max};
  t.open = w.open;
  t.snub = w.snub;
  return t;
}

// The casts to int drop any fraction, so a health of 12.9 becomes 12. An outlaw without fury keeps
// the default `furyAt` and gets no fury turns.
OutlawDef outlawDef(const content::Outlaw& o) {
  OutlawDef def;
  def.id = o.id;
  def.health = static_cast<int>(o.health);
  def.bounty = static_cast<int>(o.bounty);
  def.reward = static_cast<int>(o.reward);
  def.corruption = o.corruption;
  for (const auto& w : o.turns) def.turns.push_back(outlawTurn(w));
  if (o.fury) {
    def.furyAt = o.fury->at;
    for (const auto& w : o.fury->turns) def.furyTurns.push_back(outlawTurn(w));
  }
  return def;
}

}  // namespace

// The source must not be null, as it is read at once. The modifiers function keeps its own share
// of it, so the content lives at least as long as that function does.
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
    // A symbol's word carries its name's rules value and two arguments, whereas outlaw and rig
    // words keep their whole argument list.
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
    // Only words named in the rig list go into the trophy's rig; its other words are passed over
    // here, so a trophy can end up with an empty rig.
    for (const auto& word : trophy->words)
      if (std::find(rigNames.begin(), rigNames.end(), word.name) != rigNames.end())
        def.rig.push_back({word.name, word.args});
    catalog->trophies.push_back(std::move(def));
  }
  for (const auto& [id, place] : c.places) catalog->places.insert(id);
  catalog->heatLevels = static_cast<int>(c.heat.size());
  for (const auto& outlaw : c.outlaws) catalog->outlaws.push_back(outlawDef(*outlaw));
  if (c.practiceTarget) {
    catalog->target = outlawDef(*c.practiceTarget);
    // Taken from the converted target, so these match its whole-number health and bounty.
    catalog->practiceHealth = catalog->target.health;
    catalog->practiceBounty = catalog->target.bounty;
  }
  // Runs from 0 to the last level inclusive, so three heat levels add four entries and a run
  // without heat has its own at the front.
  for (int heat = 0; heat <= catalog->heatLevels; ++heat)
    catalog->heatFury.push_back(content::heatRules(c.heat, heat).fury);
  for (const auto& [id, gunslinger] : c.gunslingers) catalog->bonusOf[id] = gunslinger->bonus;
  catalog->doze = outlawTurn(content::makeOutlawWord("doze", {}));
  // The word is built afresh from the turn's name and arguments and then scaled, so changes made
  // to the turn's other fields do not carry over into the result.
  catalog->scaleTurn = [](const OutlawTurn& turn, double x) {
    return outlawTurn(content::scaleTurn(content::makeOutlawWord(turn.name, turn.args), x));
  };
  catalog->moveLabel = [](const std::string& kind, double n) { return content::moveLabel(kind, n); };
  catalog->moveHelp = [](const std::string& kind, double n) { return content::moveHelp(kind, n); };
  for (const auto& [id, spin] : c.practiceSpins) {
    PracticeSpin script;
    script.n = spin->n;
    script.line = spin->line;
    for (const auto& row : spin->rows) {
      std::vector<PracticeCell> cells;
      // An empty kind is written as "-", so a cell always has a non-empty kind.
      for (const auto& cell : row) cells.push_back({cell.kind.empty() ? std::string("-") : cell.kind, cell.lucky});
      script.rows.push_back(std::move(cells));
    }
    catalog->practice.push_back(std::move(script));
  }
  for (const auto& [id, step] : c.practiceSteps)
    catalog->coach.push_back({step->id, step->text, step->mark, step->wait, step->at, step->n, step->gift});
  // Comes after the loops above, so that it sees the complete lists.
  catalog->index();
  addRunContent(*catalog, c);
  // The charm modifiers, folded and kept by the content.
  catalog->modifiers = [source](const Run& run) {
    try {
      // Worked out from the run's charms and trophy on each call and returned as a copy, so the
      // caller's changes do not reach what the content keeps.
      return *content::charmModifiers(*source, run.charms, run.trophy);
    } catch (const std::exception&) {
      return Modifiers{};  // a run naming retired ids is refused by its checks, not here
    }
  };
  return catalog;
}

}  // namespace jamboree::rules
