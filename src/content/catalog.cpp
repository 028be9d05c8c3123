/*
 * Builds the game's content in one pass over an ordered list of documents. For each one,
 * loadContent asks for its record kinds, loads the records and lets the document's keep function
 * store them in a shared Content, so later documents can check ids against earlier tables or
 * derive lists from them. The cross-check runs once, over a flattened view of that Content, before
 * the first document marked to come after it. gameContent wraps this in a value built on first
 * use, and outlawByIndex reads the finished outlaw list.
 */
#include "content/catalog.hpp"

#include "content/registry.hpp"

#include <algorithm>
#include "content/errors.hpp"
#include "rules/tuning.hpp"

namespace jamboree::content {

// The list is built on the first call and shared from then on. Position matters: a kinds or keep
// function may read a table filled by an earlier entry, and would find it empty if the two were
// swapped.
const std::vector<ContentDocument>& contentDocuments() {
  // Load order: gunslingers, bonus-metrics, suits, symbols, charms, outlaws,
  // practice, barks, church, places, trophies, stampede, cheers, street,
  // trail, heat, sounds, music, soundtrack; then the cross-check; then
  // place-text, scene-art, credits and links. Each record kind's module
  // adds its documents here as it is built.
  static const std::vector<ContentDocument> documents = [] {
    std::vector<ContentDocument> d;
    // Kinds are given as a function, not as a finished list, because some schemas need tables that
    // are filled only once loading has reached their document.
    auto add = [&d](std::string file, std::function<std::vector<KindSchema>(const Content&)> kinds,
                    std::function<void(const LoadedRecords&, Content&)> keep, bool after = false) {
      d.push_back({std::move(file), std::move(kinds), std::move(keep), after});
    };
    add("content/gunslingers.kdl", [](const Content&) { return std::vector<KindSchema>{gunslingerKind()}; },
        [](const LoadedRecords& r, Content& c) { c.gunslingers = r.table<Gunslinger>("gunslinger"); });
    add("content/bonus-metrics.kdl", [](const Content&) { return std::vector<KindSchema>{bonusMetricKind()}; },
        [](const LoadedRecords& r, Content& c) { c.bonusMetrics = r.table<BonusMetric>("bonusmetric"); });
    add("content/suits.kdl", [](const Content&) { return std::vector<KindSchema>{suitKind(), rarityKind()}; },
        [](const LoadedRecords& r, Content& c) {
          c.suits = r.table<Suit>("suit");
          c.rarities = r.table<Rarity>("rarity");
        });
    add("content/symbols.kdl", [](const Content&) { return std::vector<KindSchema>{symbolKind()}; },
        [](const LoadedRecords& r, Content& c) { c.symbols = r.table<Symbol>("symbol"); });
    add("content/charms.kdl", [](const Content&) { return std::vector<KindSchema>{charmKind()}; },
        [](const LoadedRecords& r, Content& c) { c.charms = r.table<Charm>("charm"); });
    // Both kinds are kept as loaded and also combined into c.outlaws, which the trail document,
    // the cross-check and outlawByIndex read.
    add("content/outlaws.kdl", [](const Content&) { return std::vector<KindSchema>{outlawKind(), furyKind()}; },
        [](const LoadedRecords& r, Content& c) {
          c.outlawRecords = r.table<Outlaw>("outlaw");
          c.furies = r.table<FuryRecord>("fury");
          c.outlaws = outlawList(c.outlawRecords, c.furies);
        });
    add("content/practice.kdl",
        [](const Content& c) {
          // Both checks hold references to tables inside the Content, so they must not be used
          // after it is gone. Symbols and charms load earlier, so their records are there when
          // practice ids are checked.
          auto isSymbol = [&symbols = c.symbols](std::string_view id) { return symbols.contains(id); };
          auto isCharm = [&charms = c.charms](std::string_view id) { return charms.contains(id); };
          return std::vector<KindSchema>{targetKind(isSymbol), practiceStepKind(isCharm), practiceSpinKind(isSymbol)};
        },
        [](const LoadedRecords& r, Content& c) {
          Table<Outlaw> targets = r.table<Outlaw>("target");
          // Just the first target in table order is kept. With none, practiceTarget stays unset,
          // which the barks check and outlawByIndex test for.
          if (!targets.empty()) c.practiceTarget = targets.begin()->second;
          c.practiceSteps = r.table<PracticeStep>("step");
          // Spins by number.
          Table<PracticeSpin> spins = r.table<PracticeSpin>("spin");
          // The sort works on a copy of the entries, which are then added one by one: spins with n
          // 3, 1, 2 go in as 1, 2, 3. It is stable, so spins that share a number keep their table
          // order.
          std::vector<Table<PracticeSpin>::Entry> sorted(spins.begin(), spins.end());
          std::stable_sort(sorted.begin(), sorted.end(),
                           [](const auto& a, const auto& b) { return a.second->n < b.second->n; });
          for (auto& [id, spin] : sorted) c.practiceSpins.add(id, spin);
        });
    add("content/barks.kdl",
        [](const Content& c) {
          // Barks may belong to an outlaw or to the practice target, so both of those documents
          // have to load before this one.
          return std::vector<KindSchema>{barksKind([&c](std::string_view id) {
            return c.outlawRecords.contains(id) || (c.practiceTarget && c.practiceTarget->id == id);
          })};
        },
        [](const LoadedRecords& r, Content& c) { c.barks = r.table<Barks>("barks"); });
    add("content/church.kdl", [](const Content&) { return std::vector<KindSchema>{churchPageKind()}; },
        [](const LoadedRecords& r, Content& c) { c.churchPages = r.table<ChurchPage>("page"); });
    add("content/places.kdl", [](const Content&) { return std::vector<KindSchema>{placeKind()}; },
        [](const LoadedRecords& r, Content& c) { c.places = r.table<Place>("place"); });
    add("content/trophies.kdl", [](const Content&) { return std::vector<KindSchema>{trophyKind()}; },
        [](const LoadedRecords& r, Content& c) { c.trophies = r.table<Trophy>("trophy"); });
    add("content/stampede.kdl", [](const Content&) { return std::vector<KindSchema>{herdKind(), stampedeCoinKind()}; },
        [](const LoadedRecords& r, Content& c) {
          c.herds = r.table<Herd>("herd");
          // With no herd in the document c.herd stays null, and crossCheckInput reports that as
          // hasHerd false.
          if (!c.herds.empty()) c.herd = c.herds.begin()->second;
          c.coinRecords = r.table<StampedeCoin>("coin");
          c.stampedeCoins = sortedStampedeCoins(c.coinRecords);
        });
    add("content/cheers.kdl", [](const Content&) { return std::vector<KindSchema>{cheerKind(), restKind()}; },
        [](const LoadedRecords& r, Content& c) {
          c.cheerRecords = r.table<Cheer>("cheer");
          c.cheers = sortedCheers(c.cheerRecords);
          c.rests = r.table<Rest>("rest");
          // Without an "announcer" record, the rest already held in the Content stays in force.
          if (const Rest* rest = c.rests.find("announcer")) c.announcerRest = *rest;
        });
    add("content/street.kdl", [](const Content&) { return std::vector<KindSchema>{stretchKind()}; },
        [](const LoadedRecords& r, Content& c) { c.street = r.table<Stretch>("stretch"); });
    add("content/trail.kdl", [](const Content&) { return std::vector<KindSchema>{gapKind()}; },
        [](const LoadedRecords& r, Content& c) {
          c.gapRecords = r.table<Gap>("gap");
          // Gaps are derived from the outlaw list as well as their own records, so the outlaws
          // document must stay ahead of this one.
          c.gaps = gapList(c.outlaws, c.gapRecords);
        });
    add("content/heat.kdl", [](const Content&) { return std::vector<KindSchema>{heatKind()}; },
        [](const LoadedRecords& r, Content& c) { c.heat = r.table<HeatLevel>("heat"); });
    add("content/sounds.kdl",
        [](const Content&) { return std::vector<KindSchema>{soundKind(), mixerKind(), ambienceKind()}; },
        [](const LoadedRecords& r, Content& c) {
          c.sounds = r.table<SoundRecord>("sound");
          c.mixers = r.table<Mixer>("mixer");
          c.ambiences = r.table<Ambience>("ambience");
        });
    add("content/music.kdl", [](const Content&) { return std::vector<KindSchema>{songKind()}; },
        [](const LoadedRecords& r, Content& c) { c.songs = r.table<Song>("song"); });
    add("content/soundtrack.kdl", [](const Content&) { return std::vector<KindSchema>{musicTrackKind()}; },
        [](const LoadedRecords& r, Content& c) { c.soundtrack = r.table<MusicTrack>("music"); });
    // After the cross-check.
    add("content/place-text.kdl", [](const Content&) { return std::vector<KindSchema>{placeTextKind()}; },
        [](const LoadedRecords& r, Content& c) { c.placeTexts = r.table<PlaceText>("copy"); }, true);
    add("content/scene-art.kdl", [](const Content&) { return std::vector<KindSchema>{sceneArtKind()}; },
        [](const LoadedRecords& r, Content& c) { c.scenes = r.table<SceneArt>("scene"); }, true);
    add("content/credits.kdl", [](const Content&) { return std::vector<KindSchema>{creditSectionKind()}; },
        [](const LoadedRecords& r, Content& c) { c.credits = r.table<CreditSection>("section"); }, true);
    add("content/links.kdl", [](const Content&) { return std::vector<KindSchema>{linkKind()}; },
        [](const LoadedRecords& r, Content& c) { c.links = r.table<Link>("link"); }, true);
    return d;
  }();
  return documents;
}

// The Content is filled while it is still private to this function and handed out as const, so an
// exception at any step leaves the caller with nothing half loaded.
std::shared_ptr<const Content> loadContent() {
  auto content = std::make_shared<Content>();
  bool crossChecked = false;
  auto crossCheck = [&] {
    crossCheckContent(crossCheckInput(*content));
    crossChecked = true;
  };
  for (const ContentDocument& doc : contentDocuments()) {
    // The first flagged document triggers the check, which therefore sees the tables loaded before
    // it and none of the later ones. An unflagged document placed behind a flagged one would load
    // after the check and not be covered by it.
    if (doc.afterCrossCheck && !crossChecked) crossCheck();
    std::vector<KindSchema> kinds = doc.kinds(*content);
    LoadedRecords records = loadRecords(documentKey(doc.file), kinds);
    doc.keep(records, *content);
    // Adds one count per kind, in load order. at() throws if the loader returned no group for a
    // kind, where operator[] would quietly count zero.
    for (const KindSchema& k : kinds) content->counts.emplace_back(k.name, records.byKind.at(k.name).size());
  }
  // Covers a list in which no document is flagged, so the check still runs.
  if (!crossChecked) crossCheck();
  return content;
}

const Content& gameContent() {
  static const std::shared_ptr<const Content> content = [] {
    // Registration comes first because loadContent takes its documents from the registry. If
    // either step throws, the static stays unset and the next call tries again.
    registerEmbeddedDocuments();
    return loadContent();
  }();
  return *content;
}

// Copies ids and the fields that need comparing into plain lists. The tables must be loaded by
// now; an empty one just gives an empty list.
CrossCheckInput crossCheckInput(const Content& content) {
  CrossCheckInput in;
  in.suits = content.suits.ids();
  in.rarities = content.rarities.ids();
  for (const auto& [id, s] : content.symbols) in.symbols.push_back({id, s->suit, s->rarity, s->fires, s->start});
  for (const auto& [id, c] : content.charms) {
    CrossCheckInput::Charm charm{id, std::nullopt, c->rarity, c->symbol, c->pair, {}};
    charm.suit = c->suit;
    // Words go over as their texts alone, in order, without names or numbers.
    for (const CharmWord& w : c->words) charm.wordTexts.push_back(w.text);
    in.charms.push_back(std::move(charm));
  }
  // Taken from the derived list, not from outlawRecords, with the number of turns in place of the
  // turns themselves.
  for (const auto& o : content.outlaws) in.outlaws.push_back({o->id, o->corruption, o->turns.size()});
  for (const auto& [id, c] : content.cheerRecords) in.cheers.push_back({id, c->sound, c->voice});
  for (const auto& [id, r] : content.rests) in.rests.push_back({id, static_cast<double>(r->min), static_cast<double>(r->max)});
  for (const auto& [id, t] : content.trophies) {
    CrossCheckInput::Trophy trophy;
    trophy.id = id;
    trophy.token = t->token;
    trophy.suit = t->suit;
    trophy.pair = t->pair;
    trophy.grantsWilds = t->has("wilds");
    for (const TextWord& w : t->words) trophy.wordTexts.push_back(w.text);
    in.trophies.push_back(std::move(trophy));
  }
  for (const auto& [id, p] : content.places) {
    CrossCheckInput::Place place;
    place.id = id;
    place.rarity = p->rarity;
    place.curse = p->curse;
    place.addsCurses = p->has("curse");
    place.safe = !p->risky();
    in.places.push_back(std::move(place));
  }
  in.hasHerd = content.herd != nullptr;
  for (const auto& [id, c] : content.coinRecords) in.coins.push_back({id, c->value, static_cast<double>(c->pays)});
  for (const auto& [id, g] : content.gapRecords) {
    CrossCheckInput::Gap gap;
    gap.id = id;
    gap.maxForks = g->max;
    // Each risky group is passed as its size: groups of 2 and 3 members give 2, 3.
    for (const auto& group : g->risky) gap.riskyGroupSizes.push_back(group.size());
    in.gaps.push_back(std::move(gap));
  }
  in.heatIds = content.heat.ids();
  in.sounds = content.sounds.ids();
  in.musicMoods = content.soundtrack.ids();
  // Flattened to one entry per track: a song with three tracks gives three entries under the same
  // song id, and a song without tracks gives none.
  for (const auto& [id, song] : content.songs)
    for (const SongTrack& t : song->tracks) in.songTracks.push_back({id, t.sound});
  for (const auto& [id, a] : content.ambiences) in.ambiences.push_back({id, a->far, a->bed});
  // This value comes from the rules and not from a document, so the check follows the tuning.
  in.forkSize = rules::tuning.FORK_SIZE;
  return in;
}

}  // namespace jamboree::content

namespace jamboree::content {

// A negative index means the practice target, or the first outlaw when there is no target. An
// index past the end gives the last outlaw, so with 12 outlaws 20 becomes 11.
const Outlaw& Content::outlawByIndex(long i) const {
  // Tested before the empty list, so the practice target can be reached even with no outlaws
  // loaded.
  if (i < 0 && practiceTarget) return *practiceTarget;
  if (outlaws.empty()) throw ContentError("content/outlaws.kdl: no outlaws");
  // The sign is settled before the cast, since a negative long would turn into a huge size_t and
  // clamp to the last outlaw instead of the first. size() - 1 relies on the emptiness test above.
  const size_t at = i < 0 ? 0 : std::min(static_cast<size_t>(i), outlaws.size() - 1);
  return *outlaws[at];
}

}  // namespace jamboree::content
