/*
 * Decides which prize box opens and draws up its whole plan before anything is shown. openingUse
 * picks a use from the run's phase and the UI state; openingFor turns that use into prizes, a take
 * limit, words and an ending, trying a take on a copy of the run to learn where it leads.
 * faceUpOrder, fanLayout and buttonWords then work only from what they are passed. Nothing here
 * keeps state between calls, and openingFor expects the input openingUse has just approved, since
 * it does not repeat most of those checks.
 */
#include "view/opener/opening.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/charms.hpp"
#include "content/symbols.hpp"
#include "content/trophies.hpp"
#include "decl/css/tokens.hpp"
#include "rules/coach/coach.hpp"
#include "rules/places/places.hpp"
#include "rules/prizes/prizes.hpp"

namespace jamboree::view::opener {

namespace {

// A rarity's place in the content's rank order; the rarities past legendary
// (trophy, cursed, blank, token) and unknown ones share the top rank.
int rarityRank(const std::string& rarity, const content::Content& content) {
  // The position in content.rarities is the rank, so reordering that table reorders the cards
  // here. The walk stops at 4 whatever the name: the seventh entry gives 4, not 6.
  constexpr int kTop = 4;
  int rank = 0;
  for (const auto& entry : content.rarities) {
    if (rank == kTop || entry.first == rarity) break;
    rank++;
  }
  return std::min(rank, kTop);
}

// A rim whose token lookup throws falls back to gold, so a card's colour cannot stop the box from
// opening. The --gold token itself must exist.
std::uint32_t shineOf(const content::Card& card) {
  try {
    return css::token(card.rim.empty() ? "--gold" : card.rim).rgb;
  } catch (const std::exception&) {
    return css::token("--gold").rgb;
  }
}

// What a place's offer is, by what the place does.
std::string placeUse(const rules::Run& run, const rules::Catalog& catalog) {
  // A duel has loot only once its gamble is won; before that the use is empty and no box opens.
  const rules::PlaceDef* place = run.place ? catalog.place(*run.place) : nullptr;
  if (!place) return "";
  if (place->does == "symbol") return "bag";
  if (place->does == "charm" || (place->does == "duel" && run.gamble == "won")) return "loot";
  if (place->does == "trophy") return "grave";
  return "";
}

}  // namespace

// A use not named here gets the potion, so a new use needs its own line to open anything else.
std::string boxOf(const std::string& use) {
  if (use == "booster" || use == "bag") return "saddlebag";
  if (use == "draft" || use == "loot" || use == "gift") return "strongbox";
  if (use == "vault" || use == "grave") return "safe";
  return "potion";
}

std::optional<std::string> openingUse(const OpenerInput& in) {
  const rules::Run& r = in.run;
  if (in.ui.screen != "run" || in.ui.past) return std::nullopt;
  // Practice is settled before the phases are looked at, so a practice run opens the gift or
  // nothing.
  if (r.practice) {
    // The coach's charm, once the step that gives it is passed.
    if (rules::practiceGift(r, in.ui.coach, in.catalog)) return "gift";
    return std::nullopt;
  }
  // Draft and vault also need picks left: three cards on offer with picks at 0 open no box.
  if (r.phase == "booster" && !r.offer.empty()) return "booster";
  if (r.phase == "draft" && !r.offer.empty() && r.picks > 0) return "draft";
  if (r.phase == "vault" && !r.offer.empty() && r.picks > 0) return "vault";
  if (r.phase == "potion" && !r.offer.empty()) return "potion";
  if (r.phase != "place") return std::nullopt;
  // Curses come before the arrival check and the offer, so a place with both opens its potion
  // first.
  if (!in.unshownCurses.empty()) return "potion";
  // The place's own arrival show plays first, to its end.
  if (!rules::arrivalShown(r, in.ui.arrivalShow) || r.offer.empty() || r.swap) return std::nullopt;
  const std::string use = placeUse(r, in.catalog);
  if (use.empty()) return std::nullopt;
  return use;
}

Prize prizeOf(const std::string& key, const content::Content& content) {
  Prize p;
  p.key = key;
  // Symbols are searched first, then charms, then trophies; a key known to two tables takes the
  // earlier one.
  const content::SymbolTables tables{content.suits, content.rarities, content.symbols};
  if (auto card = content::symbolCard(key, tables)) p.card = *card;
  else if (const auto* c = content.charms.find(key)) p.card = content::charmCard(*c, content.suits, content.rarities);
  else if (const auto* t = content.trophies.find(key)) p.card = content::trophyCard(*t, content.suits, content.rarities);
  else throw std::runtime_error("openPrize: no symbol, charm or trophy `" + key + "`");
  // The trophy family overrides the card's rarity. Climax goes by name, not by rank, because rank
  // 4 also holds cards that do not come forward, such as cursed ones.
  const bool trophy = p.card.family == "trophy";
  p.rank = trophy ? 4 : rarityRank(p.card.rarity, content);
  p.shine = shineOf(p.card);
  p.climax = trophy || p.card.rarity == "epic" || p.card.rarity == "legendary";
  return p;
}

Opening openingFor(const std::string& use, const OpenerInput& in) {
  const rules::Run& r = in.run;
  Opening o;
  o.use = use;
  o.box = boxOf(use);
  std::vector<std::string> keys;
  if (use == "potion" && r.phase == "place") {
    o.placePotion = true;
    // Needs at least one unshown entry, and shows only the first kind. A count of 7 gives five
    // equal cards; a count of 0 leaves no keys and throws below.
    const rules::AddedSymbols& first = in.unshownCurses.front();
    keys.assign(static_cast<std::size_t>(std::clamp(first.count, 0, 5)), first.kind);
  } else if (use == "gift") {
    if (auto gift = rules::practiceGift(r, in.ui.coach, in.catalog)) keys.push_back(*gift);
  } else {
    keys = r.offer;
  }
  if (keys.empty() || keys.size() > 5)
    throw std::runtime_error("openPrize: " + std::to_string(keys.size()) + " prizes; a reveal shows 1 to 5");
  for (const auto& k : keys) o.prizes.push_back(prizeOf(k, in.content));
  const int n = static_cast<int>(o.prizes.size());

  // Booster, bag and potion leave take unset, which means all. Capping at n matters to choosing():
  // 3 picks over 2 cards becomes 2 of 2, so there is no choice and the button reads "TAKE ALL 2".
  if (use == "draft" || use == "vault") o.take = std::min(r.picks, n);
  else if (use == "loot" || use == "grave" || use == "gift") o.take = 1;
  o.together = use == "draft" || use == "vault";
  if (use == "gift") o.collectWords = "TAKE CHARM";
  else if (use == "potion") o.collectWords = n == 1 ? "TAKE CURSE" : "TAKE " + std::to_string(n) + " CURSES";
  else o.collectWords = "TAKE ALL " + std::to_string(n);
  if (use == "vault" || use == "grave") o.takeWords = "TAKE TROPHY";
  else if (use == "draft" || use == "loot" || use == "gift") o.takeWords = "TAKE CHARM";
  if (use == "loot" || use == "grave") o.leave = "SKIP";
  o.darkOnEntry = r.phase == "place";

  // The last box before the map ends in black: the rules say where a take leads.
  const rules::RunPtr now = std::make_shared<const rules::Run>(r);
  if (use == "vault") o.outBlack = rules::vaultPick(now, r.offer.front(), in.catalog)->phase == "map";
  else if (use == "potion") o.outBlack = !o.placePotion;
  else if (use == "bag") o.outBlack = true;
  else if (use == "loot" || use == "grave") {
    // Getting the same pointer back counts as no take, and a take that leaves a swap pending is
    // not finished; neither ends in black.
    const rules::RunPtr taken = rules::takeOffer(now, r.offer.front(), in.catalog);
    o.outBlack = taken != now && !taken->swap;
  }
  o.lingerS = o.outBlack ? 0.5 : 0;
  return o;
}

FaceUpOrder faceUpOrder(const std::vector<Prize>& prizes, bool together) {
  FaceUpOrder out;
  // When the cards turn together, climax cards join the plain list. Rare, common, epic gives plain
  // 1, 0 and climax 2 one by one, but plain 1, 0, 2 together.
  for (int i = 0; i < static_cast<int>(prizes.size()); ++i)
    (prizes[i].climax && !together ? out.climax : out.plain).push_back(i);
  // std::sort may reorder equals, so the index settles ties and keeps the order repeatable.
  auto byRarity = [&](int a, int b) {
    const Prize &pa = prizes[a], &pb = prizes[b];
    if (pa.rank != pb.rank) return pa.rank < pb.rank;
    if (pa.card.tier != pb.card.tier) return pa.card.tier < pb.card.tier;
    return a < b;
  };
  std::sort(out.plain.begin(), out.plain.end(), byRarity);
  std::sort(out.climax.begin(), out.climax.end(), byRarity);
  return out;
}

std::vector<CardSpot> fanLayout(int n, float screenW, float screenH, const FanSpec& spec) {
  std::vector<CardSpot> out;
  if (n <= 0) return out;
  // Five cards of 108 with gaps of 14 need 596; a 390 screen with edges of 24 has 342, so the
  // scale is about 0.57 and the step 70. The outer centres fall at about 55 and 335, turned 24
  // degrees either way. A single card has k = 0 and stands upright in the middle.
  const float row = n * spec.cardW + (n - 1) * spec.gap;
  const float room = screenW - 2 * spec.edge;
  const float s = row > room ? std::max(0.f, room / row) : 1.f;
  const float step = (spec.cardW + spec.gap) * s;
  const float mid = (n - 1) / 2.f;
  constexpr float kDeg = 3.14159265358979f / 180;
  for (int i = 0; i < n; ++i) {
    const float k = i - mid;
    CardSpot c;
    c.x = screenW / 2 + k * step;
    c.y = screenH * spec.centreY + std::fabs(k) * spec.dropPx * s;
    c.scale = s;
    c.rotation = k * spec.turnDeg * kDeg;
    out.push_back(c);
  }
  return out;
}

// A way to leave makes even a single card a choice, while a gift, 1 of 1 with no leave, is simply
// collected.
bool choosing(const Opening& o) {
  return o.leave.has_value() || (o.take && *o.take < static_cast<int>(o.prizes.size()));
}

std::string buttonWords(const Opening& o, int taken, bool picked) {
  if (!choosing(o)) return o.collectWords;
  if (picked) return o.takeWords;
  // With 5 cards, 2 to take and 1 taken, this reads "CHOOSE 1 OF 4".
  const int k = std::max(0, o.take.value_or(static_cast<int>(o.prizes.size())) - taken);
  const int n = static_cast<int>(o.prizes.size()) - taken;
  return "CHOOSE " + std::to_string(k) + " OF " + std::to_string(n);
}

}  // namespace jamboree::view::opener
