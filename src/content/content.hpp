// Content: every content record of the game, read-only once loaded.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/charms.hpp"
#include "content/cheers.hpp"
#include "content/gunslingers.hpp"
#include "content/credits.hpp"
#include "content/music.hpp"
#include "content/outlaws.hpp"
#include "content/places.hpp"
#include "content/scene_art.hpp"
#include "content/sounds.hpp"
#include "content/stampede.hpp"
#include "content/town.hpp"
#include "content/trail.hpp"
#include "content/trophies.hpp"
#include "content/practice.hpp"
#include "content/suits.hpp"
#include "content/symbols.hpp"
#include "content/table.hpp"

namespace jamboree::content {

struct ModifierMemo;  // charm_modifiers.cpp

struct Content {
  Table<Suit> suits;
  Table<Rarity> rarities;  // in rank order
  Table<Symbol> symbols;
  Table<Charm> charms;
  Table<Gunslinger> gunslingers;
  Table<BonusMetric> bonusMetrics;

  // Outlaws as written, their furies, and the outlaw list (document order,
  // each carrying its fury) that fights are drawn from.
  Table<Outlaw> outlawRecords;
  Table<FuryRecord> furies;
  std::vector<std::shared_ptr<const Outlaw>> outlaws;
  std::shared_ptr<const Outlaw> practiceTarget;  // the first target

  Table<Cheer> cheerRecords;
  std::vector<Cheer> cheers;  // sorted by share, lowest first
  Table<Rest> rests;
  Rest announcerRest;  // the rest named "announcer"

  Table<Barks> barks;
  Table<ChurchPage> churchPages;
  Table<Place> places;
  Table<Trophy> trophies;

  Table<Herd> herds;
  std::shared_ptr<const Herd> herd;  // the first herd
  Table<StampedeCoin> coinRecords;
  std::vector<StampedeCoin> stampedeCoins;  // without pays first, then by value, then by pays

  Table<Stretch> street;
  Table<Gap> gapRecords;
  std::vector<GapEntry> gaps;  // one per outlaw but the last, in outlaw order
  Table<HeatLevel> heat;

  Table<SoundRecord> sounds;
  Table<Mixer> mixers;
  Table<Ambience> ambiences;
  Table<Song> songs;
  Table<MusicTrack> soundtrack;  // by mood

  // Loaded after the cross-check.
  Table<PlaceText> placeTexts;
  Table<SceneArt> scenes;
  Table<CreditSection> credits;
  Table<Link> links;

  // The practice script.
  Table<PracticeSpin> practiceSpins;  // by number
  Table<PracticeStep> practiceSteps;  // document order

  // How many records of each kind were loaded, in load order ("symbol", 25).
  std::vector<std::pair<std::string, size_t>> counts;

  // Fight n's outlaw: clamped to the last; a negative index gives the
  // practice target.
  const Outlaw& outlawByIndex(long i) const;

  // Charm modifiers already folded for this content (charmModifiers).
  mutable std::shared_ptr<ModifierMemo> modifierMemo;

  // What the symbol texts and cards read.
  SymbolTables symbolTables() const { return {suits, rarities, symbols}; }
};

}  // namespace jamboree::content
