// The shipped content's catalog with charm modifiers a test can set, and
// small fights on a chosen board, for the fight and bonus tests.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/catalog.hpp"
#include "content/registry.hpp"
#include "rules/fight/fight.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "rules/machine/machine.hpp"
#include "rules/run/first_fight.hpp"

namespace jamboree::rules::testing {

inline CatalogPtr shippedCatalog() {
  static CatalogPtr catalog = [] {
    content::clearRegistry();
    content::registerEmbeddedDocuments();
    return catalogFromContent(content::loadContent());
  }();
  return catalog;
}

class ShippedRules {
 public:
  std::shared_ptr<Catalog> catalog = std::make_shared<Catalog>(*shippedCatalog());
  Modifiers mods;

  ShippedRules() {
    mods.luckX = 0;  // no chance comes in unless a test asks for it
    catalog->modifiers = [this](const Run&) { return mods; };
  }

  static RunPtr ptr(Run r) { return std::make_shared<const Run>(std::move(r)); }

  // The first run's machine and bag, fighting outlaw `outlaw` at its turn `turn`.
  Run fightRun(int outlaw, int turn = 0, std::int32_t seed = 7) {
    RunPtr run = ptr(firstFightRun(seed, *catalog));
    run = startFight(run, outlaw, Omen{}, *catalog);
    Run r = *run;
    r.phase = "spin";
    r.fight.turn = turn;
    return r;
  }

  // A paid spin, then the board replaced by `rows` (top row first, kinds
  // split by blanks, "-" for an empty cell); the cells are fresh bag copies.
  Run spunOnto(Run r, const std::vector<std::string>& rows) {
    RunPtr spun = spin(ptr(std::move(r)), *catalog);
    Run s = *spun;
    s.events.clear();
    s.fight.blind.clear();
    for (std::size_t row = 0; row < rows.size(); ++row) {
      std::istringstream in(rows[row]);
      std::string kind;
      for (int reel = 0; in >> kind; ++reel) {
        Cell& cell = s.grid[static_cast<std::size_t>(reel * s.rows + static_cast<int>(row))];
        if (kind == "-") {
          cell.reset();
          continue;
        }
        SymbolInstance copy{s.nextUid++, kind, 0, 0, std::nullopt, std::nullopt};
        s.bag.push_back(copy);
        cell = copy;
      }
    }
    s.phase = "line";
    return s;
  }

  static int count(const Run& r, const std::string& type) {
    int n = 0;
    for (const auto& e : r.events) n += e["type"] == type;
    return n;
  }
  static const Json* event(const Run& r, const std::string& type) {
    for (const auto& e : r.events)
      if (e["type"] == type) return &e;
    return nullptr;
  }
};

// Cells of a 3-by-3 machine's rows, reel by reel.
inline const std::vector<int> kTop{0, 3, 6}, kMiddle{1, 4, 7}, kBottom{2, 5, 8};

}  // namespace jamboree::rules::testing
