/*
 * Turns charm words into modifiers, one-time effects, text and cards. One table gives each word
 * its argument count and its effect, and both the parser's vocabulary and the lookup used for
 * folding are built from it, so a single entry makes a word readable and applicable. A run's
 * charms are folded by applying word after word to one running CharmModifiers. Words that act when
 * a charm is taken have empty effects in the table and are read by charmTakeEffects instead.
 */
#include "content/charms.hpp"

#include <algorithm>
#include <functional>
#include <map>

#include "content/errors.hpp"

namespace jamboree::content {
namespace {

using M = CharmModifiers;
using Suit_ = std::optional<std::string>;

// How one word changes the modifiers.
struct Apply {
  // How many numbers the word takes, passed on to the vocabulary by charmWords. It must cover what
  // the effect reads: 1 for w.n() alone, 2 when it reads w.m() as well.
  int args;
  std::function<void(M&, const CharmWord&, const Suit_& suit, const Suit_& pair, const Suit_& symbol)> apply;
};

// Suit-keyed combinations: the first to set a key sets it.
void plus(SuitMap& map, const Suit_& key, double n) {
  // Without a key nothing changes. A new key starts at 0, so words of 2 and 3 on one suit give 5.
  if (key) map[*key] += n;
}
void times(SuitMap& map, const Suit_& key, double n) {
  if (!key) return;
  // emplace leaves an existing entry alone and reports it, so the first factor is stored as it is
  // and later ones multiply: 2 then 3 gives 6. Going through operator[] would start at 0 and stay
  // there.
  auto [it, fresh] = map.emplace(*key, n);
  if (!fresh) it->second *= n;
}
// The lowest value wins: 5 then 3 leaves 3. Storing the first one directly matters here too, as a
// starting 0 would beat every positive value.
void smallest(SuitMap& map, const Suit_& key, double n) {
  if (!key) return;
  auto [it, fresh] = map.emplace(*key, n);
  if (!fresh) it->second = std::min(it->second, n);
}
// The highest value wins: 2 then 3 then 2 leaves 3.
void largest(SuitMap& map, const Suit_& key, double n) {
  if (!key) return;
  auto [it, fresh] = map.emplace(*key, n);
  if (!fresh) it->second = std::max(it->second, n);
}

// Gives the effects one shared parameter list, so a body can name whichever it needs; the casts
// quiet warnings about the rest. A comma in a body has to sit inside parentheses, or the
// preprocessor takes it for a second macro argument.
#define SIMPLE(body) [](M & m, const CharmWord& w, const Suit_& suit, const Suit_& pair, const Suit_& symbol) { \
  (void)w; (void)suit; (void)pair; (void)symbol; body; }

// Repeated words combine by the operator in their body: bonuses add, factors multiply, some values
// take the smaller or larger, and flags stay on once set. Percentages that scale what is left
// compound, so guard-cut 20 twice takes 100 to 80 and then 64. For bell 0 means unset, so 50 twice
// gives 50 and then 25 instead of staying at 0. trail-boss stops at 100. A word with an empty body
// must still be listed, or charmWords would leave it out of the vocabulary.
const std::vector<std::pair<std::string, Apply>>& applyTable() {
  static const std::vector<std::pair<std::string, Apply>> table = {
      {"chain", {1, SIMPLE(m.chainBonus += w.n())}},
      {"sharpen", {1, SIMPLE(m.sharpen += w.n())}},
      {"turn-coins", {1, SIMPLE(m.turnCoins += w.n())}},
      {"luck", {1, SIMPLE(m.luckX *= w.n())}},
      {"rarity-luck", {1, SIMPLE(m.rarityLuckPct += w.n())}},
      {"sure-epic", {0, SIMPLE(m.sureEpic = true)}},
      {"respins", {1, SIMPLE(m.respins += w.n())}},
      {"free-spins", {1, SIMPLE(m.freeSpins += w.n())}},
      {"steady", {1, SIMPLE(m.steady += w.n())}},
      {"extra-dust", {1, SIMPLE(m.extraDust += w.n())}},
      {"extra-choice", {1, SIMPLE(m.extraChoice += w.n())}},
      {"discount", {1, SIMPLE(m.discount += w.n())}},
      {"suit-boost", {1, SIMPLE(plus(m.suitBoost, suit, w.n()))}},
      {"devils-due", {1, SIMPLE()}},
      {"dust", {1, SIMPLE()}},
      {"removals", {1, SIMPLE()}},
      {"armor", {0, SIMPLE(m.armor = true)}},
      {"armor-shot", {1, SIMPLE(smallest(m.armorShot, suit, w.n()))}},
      {"first-aim", {1, SIMPLE(plus(m.firstAim, suit, w.n()))}},
      {"last-aim", {1, SIMPLE(plus(m.lastAim, suit, w.n()))}},
      {"bullion", {1, SIMPLE(plus(m.bullion, suit, w.n()))}},
      {"boneyard", {1, SIMPLE(plus(m.boneyard, suit, w.n()))}},
      {"twin", {0, SIMPLE(if (suit && pair) m.links.emplace_back(*suit, *pair))}},
      {"spare-pays", {1, SIMPLE(m.sparePaysPct += w.n())}},
      {"rearguard", {1, SIMPLE(m.rearguardPct += w.n())}},
      {"bounty", {1, SIMPLE(m.bountyX *= w.n())}},
      {"blank-shot", {1, SIMPLE(m.blankShot += w.n())}},
      {"bridge", {0, SIMPLE(m.bridge = true)}},
      {"bullet", {1, SIMPLE(m.bullet = std::max(m.bullet, w.n()))}},
      {"line-x", {1, SIMPLE(m.lineX *= w.n())}},
      {"spin-cost-x", {1, SIMPLE(m.spinCostX *= w.n())}},
      {"saw", {1, SIMPLE(m.saw += w.n())}},
      {"straight", {0, SIMPLE(m.straight = true)}},
      {"pierce", {0, SIMPLE(m.pierce = true)}},
      {"volley", {0, SIMPLE(if (symbol) m.volleys.push_back(*symbol))}},
      {"thorns", {1, SIMPLE(m.thornsPct += w.n())}},
      {"guard-cut", {1, SIMPLE(m.guardPct = m.guardPct * (100 - w.n()) / 100)}},
      // 0 means no sandstorm yet, so the first charm sets it.
      {"sandstorm", {1, SIMPLE(m.sandstorm = m.sandstorm == 0 ? w.n() : std::min(m.sandstorm, w.n()))}},
      {"wide-kin", {0, SIMPLE(plus(m.wideKin, suit, 1))}},
      {"suit-posse", {1, SIMPLE(plus(m.suitPosse, suit, w.n()))}},
      {"center", {1, SIMPLE(times(m.centerX, suit, w.n()))}},
      {"interest", {2, SIMPLE(m.interestPct += w.n(); m.interestCap += w.m())}},
      {"gilded", {1, SIMPLE(smallest(m.gilded, suit, w.n()))}},
      {"rebate", {1, SIMPLE(plus(m.rebate, suit, w.n()))}},
      {"fuse", {1, SIMPLE(m.fuseX *= w.n())}},
      {"gang", {0, SIMPLE(plus(m.gang, suit, 1))}},
      {"wagon", {1, SIMPLE(m.wagon += w.n())}},
      {"sure-all", {0, SIMPLE(m.sureAll = true)}},
      {"ghost", {0, SIMPLE(m.ghost = true)}},
      {"mirror", {1, SIMPLE(m.mirrorPct += w.n())}},
      {"mirror-shatter", {1, SIMPLE(m.mirrorShatterPct += w.n())}},
      {"dead-switch", {1, SIMPLE(m.deadSwitch = std::max(m.deadSwitch, w.n()))}},
      {"each-curse", {0, SIMPLE()}},
      {"brittle", {1, SIMPLE(plus(m.brittle, symbol, w.n()))}},
      {"fragile-values", {2, SIMPLE(m.fragileX *= w.n(); m.fragileBreakPct += w.m())}},
      {"sweep-dust", {0, SIMPLE()}},
      {"idol", {1, SIMPLE(m.idolShot += w.n())}},
      {"curse-x", {1, SIMPLE(m.curseX *= w.n())}},
      {"midas", {0, SIMPLE(m.midas = true)}},
      {"outlaw-hp", {1, SIMPLE(m.outlawHpPct = m.outlawHpPct * w.n() / 100)}},
      {"steal-x", {1, SIMPLE(m.stealX *= w.n())}},
      {"outlaw-x", {1, SIMPLE(m.outlawX *= w.n())}},
      {"buff", {1, SIMPLE(m.buff += w.n())}},
      {"spin-tax", {1, SIMPLE(m.spinTax += w.n())}},
      {"echo", {1, SIMPLE(m.echoPct += w.n())}},
      {"flush", {1, SIMPLE(m.flushX += w.n())}},
      {"flat-chains", {0, SIMPLE(m.flatChains = true)}},
      {"bell", {1, SIMPLE(m.bellPct = m.bellPct == 0 ? w.n() : m.bellPct * w.n() / 100)}},
      {"worth-x", {1, SIMPLE(m.worthX *= w.n())}},
      {"clockwork", {0, SIMPLE(m.clockwork = true)}},
      {"herald", {1, SIMPLE(times(m.herald, suit, w.n()))}},
      {"prime", {1, SIMPLE(plus(m.prime, suit, w.n()))}},
      {"suit-respin", {1, SIMPLE(plus(m.suitRespin, suit, w.n()))}},
      {"suit-grows", {1, SIMPLE(plus(m.suitGrows, suit, w.n()))}},
      {"posse-all", {1, SIMPLE(m.posseAll += w.n())}},
      {"suit-bankroll", {1, SIMPLE(plus(m.suitBankroll, suit, w.n()))}},
      {"suit-mimic", {0, SIMPLE(plus(m.suitMimic, suit, 1))}},
      {"lucky-x", {1, SIMPLE(largest(m.luckyX, suit, w.n()))}},
      {"suit-sure", {0, SIMPLE(plus(m.suitSure, suit, 1))}},
      {"suit-rally", {1, SIMPLE(times(m.suitRally, suit, w.n()))}},
      {"confess", {1, SIMPLE(m.confess += w.n())}},
      {"tithe-coins", {1, SIMPLE(m.titheCoins += w.n())}},
      {"deep-pockets", {1, SIMPLE(m.deepPockets += w.n())}},
      {"upgraded-bags", {0, SIMPLE(m.upgradedBags = true)}},
      {"lockpick", {1, SIMPLE(m.lockpick += w.n())}},
      {"trail-boss", {1, SIMPLE(m.trailBossPct = std::min(100.0, m.trailBossPct + w.n()))}},
      {"ledger", {1, SIMPLE(m.ledgerPct += w.n())}},
      {"sticky-wilds", {1, SIMPLE(m.stickyWilds = std::max(m.stickyWilds, w.n()))}},
      {"misfire", {1, SIMPLE(plus(m.misfire, suit, w.n()))}},
      {"partner", {1, SIMPLE(plus(m.partner, suit, w.n()))}},
      {"house-spins", {0, SIMPLE(m.houseSpins = true)}},
      {"fight-due", {1, SIMPLE(m.fightDue += w.n())}},
      {"walking-wilds", {0, SIMPLE(m.walkingWilds = true)}},
      {"brittle-wilds", {1, SIMPLE(m.brittleWilds += w.n())}},
      {"full-bounty", {0, SIMPLE(m.fullBounty = true)}},
  };
  return table;
}
#undef SIMPLE

// Returns null for a name not in the table. The index holds pointers into the static table, which
// does not change once built, so they stay valid. std::less<> lets a string_view be looked up
// without building a string.
const Apply* findApply(std::string_view name) {
  static const std::map<std::string, const Apply*, std::less<>> index = [] {
    std::map<std::string, const Apply*, std::less<>> i;
    for (const auto& [n, a] : applyTable()) i.emplace(n, &a);
    return i;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

void applyAll(M& m, const std::vector<CharmWord>& words, const Suit_& suit, const Suit_& pair, const Suit_& symbol) {
  for (const CharmWord& w : words) applyCharmWord(m, w, suit, pair, symbol);
}

}  // namespace

// Each entry carries a maker that copies the parsed numbers into a new CharmWord. The text starts
// empty, since a maker receives numbers only.
const Vocabulary<CharmWord>& charmWords() {
  static const Vocabulary<CharmWord> vocabulary = [] {
    Vocabulary<CharmWord> v;
    for (const auto& [name, a] : applyTable()) {
      std::string n = name;
      v.push_back({n, a.args, [n](std::span<const double> args) {
                     return CharmWord{n, std::vector<double>(args.begin(), args.end()), ""};
                   }});
    }
    return v;
  }();
  return vocabulary;
}

KindSchema charmKind() {
  return recordKind<Charm>("charm", [](Fields& f) {
    Charm c;
    c.id = f.id();
    c.name = f.string("name");
    c.rarity = f.string("rarity");
    c.suit = f.optionalString("suit");
    c.pair = f.optionalString("pair");
    c.symbol = f.optionalString("symbol");
    // The default picture is built from the id, so the id has to be read first: "lantern" gives
    // "charm-lantern".
    c.pic = f.string("pic", Default("charm-" + c.id));
    c.flavor = f.string("flavor", Default(""));
    c.words = parseWords(f, charmWords(), "charm word", WordText::Required);
    return c;
  });
}

// A name without a table entry is ignored and leaves the modifiers as they were. Suit, pair and
// symbol belong to the charm or trophy carrying the word, not to the word itself.
void applyCharmWord(CharmModifiers& mods, const CharmWord& word, const std::optional<std::string>& suit,
                    const std::optional<std::string>& pair, const std::optional<std::string>& symbol) {
  if (const Apply* a = findApply(word.name)) a->apply(mods, word, suit, pair, symbol);
}

// Order shows in the lists that effects append to, such as links and volleys: charms first, then
// the mirrored charm, then the trophy. A null trophy adds nothing.
CharmModifiers foldCharmModifiers(const std::vector<const Charm*>& charms, const ModifierSource* trophy, int mirrors) {
  CharmModifiers m;
  for (const Charm* c : charms) applyAll(m, c->words, c->suit, c->pair, c->symbol);
  // Each mirror applies the first charm's words once more, so a first charm with chain 3 and two
  // mirrors adds 9 in all. The test is needed because front() on an empty list is undefined.
  if (!charms.empty())
    for (int i = 0; i < mirrors; ++i) applyAll(m, charms.front()->words, charms.front()->suit, charms.front()->pair,
                                               charms.front()->symbol);
  if (trophy && trophy->words) applyAll(m, *trophy->words, trophy->suit, trophy->pair, trophy->symbol);
  return m;
}

// Gathers the effects that are not part of the folded modifiers. Amounts are cut to whole numbers
// word by word and then summed, so a charm may repeat a word.
TakeEffects charmTakeEffects(const Charm& charm, const Table<Symbol>& symbols) {
  TakeEffects e;
  long due = 0, dust = 0;
  bool eachCurse = false;
  for (const CharmWord& w : charm.words) {
    if (w.name == "removals") e.removals += static_cast<long>(w.n());
    else if (w.name == "devils-due") due += static_cast<long>(w.n());
    else if (w.name == "dust") dust += static_cast<long>(w.n());
    else if (w.name == "sweep-dust") e.sweepDust = true;
    else if (w.name == "each-curse") eachCurse = true;
  }
  // The list holds one entry per copy: devils-due 2 and dust 1 give devils-due, devils-due, dust.
  // A total of zero or less adds nothing.
  for (long i = 0; i < due; ++i) e.adds.push_back("devils-due");
  for (long i = 0; i < dust; ++i) e.adds.push_back("dust");
  // A flag and not a count, so repeating the word does not add the cursed symbols twice. They come
  // last, one of each, in table order.
  if (eachCurse)
    for (const auto& [id, s] : symbols)
      if (s->rarity == "cursed") e.adds.push_back(id);
  return e;
}

std::string charmText(const Charm& charm, const Table<Suit>& suits) {
  std::vector<std::string> parts;
  for (const CharmWord& w : charm.words) parts.push_back(w.text);
  // Placeholders are filled after joining, so one replacement covers the texts of all words. Texts
  // "A" and "B" come out as "A. B." once the final stop is added.
  std::string text = join(parts, ". ");
  // When the suit is absent or not in the table, the placeholder stays in the text as written.
  if (charm.suit)
    if (const Suit* s = suits.find(*charm.suit)) text = replaceAll(text, "{suit}", s->name);
  if (charm.pair)
    if (const Suit* s = suits.find(*charm.pair)) text = replaceAll(text, "{pair}", s->name);
  return withFullStop(text);
}

// Failed lookups do not throw: an unknown rarity shows its id as the name and leaves the rim
// empty, and a charm without a known suit gets the round badge.
Card charmCard(const Charm& charm, const Table<Suit>& suits, const Table<Rarity>& rarities) {
  const Rarity* rarity = rarities.find(charm.rarity);
  const Suit* suit = charm.suit ? suits.find(*charm.suit) : nullptr;
  Card c;
  c.key = "charm:" + charm.id;
  c.family = "charm";
  c.picture = charm.pic;
  c.name = c.title = charm.name;
  c.rarity = charm.rarity;
  c.rarityName = rarity ? rarity->name : charm.rarity;
  c.rim = rarity ? rarity->paint : "";
  // The id is passed on even if the suit table does not know it, unlike the shape below.
  c.suit = charm.suit.value_or("");
  c.shape = suit ? suit->shape : "round";
  c.tier = 0;
  // Uses the rarityName set above, so that assignment has to come first: "Epic" becomes "EPIC
  // CHARM".
  c.tag = upperCase(c.rarityName + " charm");
  c.text = charmText(charm, suits);
  c.flavor = charm.flavor;
  return c;
}

// For ids that must exist; the error lists the known ones to make a misspelt id easy to spot. The
// result refers to the table's own record, so the table has to outlive its use.
const Charm& charmById(const Table<Charm>& charms, std::string_view id) {
  if (const Charm* c = charms.find(id)) return *c;
  throw ContentError("unknown charm \"" + std::string(id) + "\" (known: " + join(charms.ids(), ", ") + ")");
}

}  // namespace jamboree::content
