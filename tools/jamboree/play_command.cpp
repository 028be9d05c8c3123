// jamboree play --seed N [--content DIR]: drives the machine and the line from
// a script on standard input, so that any sequence can be replayed and checked.
//
//   spin | respin | hold R | nudge R | reroll R | token C | bet N
//   line C C C     score the line through those cells with the run's random state
//   preview C C C  the line's preview (no randomness)
//   ranges | odds | grid | json
//   save           store the run and load it back, as a restart does
//
// Each command echoes itself after "> ", then prints the events it gave, one
// JSON object a line, or "refused". The run's stored JSON closes the output.
#include <iostream>
#include <sstream>

#include "commands.hpp"
#include "content/catalog.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/machine.hpp"
#include "rules/run/first_fight.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::cli {

namespace {

using namespace jamboree::rules;

Json actJson(const Act& act) {
  Json o{{"slot", act.slot},     {"uid", act.uid},       {"kind", act.kind},     {"chain", act.chain},
         {"mult", stored::numberJson(act.mult)},     {"lucky", act.lucky},   {"hex", act.hex},       {"next", act.next},
         {"respin", act.respin}, {"grows", act.grows},   {"burnt", act.burnt},   {"broke", act.broke},
         {"back", act.back},     {"gored", act.gored},
         {"amounts", {{"shoot", stored::numberJson(act.amounts.shoot)}, {"guard", stored::numberJson(act.amounts.guard)},
                      {"pays", stored::numberJson(act.amounts.pays)}}}};
  if (act.why) {
    Json why = Json::object();
    for (const auto& [amount, entries] : *act.why) {
      Json list = Json::array();
      for (const auto& e : entries) list.push_back({{"id", e.id}, {"op", std::string(1, e.op)}, {"n", stored::numberJson(e.n)}});
      why[amount] = list;
    }
    o["why"] = why;
  }
  return o;
}

Json amountsJson(const Amounts& a) { return {{"shoot", a.shoot}, {"guard", a.guard}, {"pays", a.pays}}; }

std::string gridText(const rules::Run& run) {
  std::ostringstream out;
  for (int row = 0; row < run.rows; ++row) {
    for (int reel = 0; reel < run.reels; ++reel) {
      const Cell& cell = run.grid[static_cast<std::size_t>(reel * run.rows + row)];
      out << (reel ? " " : "") << (cell ? cell->kind : std::string("-"));
    }
    out << "\n";
  }
  return out.str();
}

std::vector<int> numbers(std::istringstream& in) {
  std::vector<int> out;
  int n;
  while (in >> n) out.push_back(n);
  return out;
}

}  // namespace

int playCommand(const Args& given) {
  Args args = given;
  if (!loadContentFor(args)) return 1;
  std::int32_t seed = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seed" && i + 1 < args.size()) {
      try {
        seed = static_cast<std::int32_t>(std::stoll(args[i + 1]));
      } catch (const std::exception&) {
        std::cerr << "jamboree play: --seed needs a whole number\n";
        return 2;
      }
      ++i;
    } else {
      std::cerr << "usage: jamboree play [--seed N] [--content DIR] < commands\n";
      return 2;
    }
  }
  CatalogPtr catalog;
  try {
    catalog = catalogFromContent(jamboree::content::loadContent());
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  RunPtr run = std::make_shared<const rules::Run>(firstFightRun(seed, *catalog));
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    std::string command;
    if (!(in >> command) || command[0] == '#') continue;
    std::cout << "> " << line << "\n";
    RunPtr next = run;
    bool move = true;
    if (command == "spin") next = spin(run, *catalog);
    else if (command == "respin") next = respin(run, *catalog);
    else if (command == "hold" || command == "nudge" || command == "reroll" || command == "token" || command == "bet") {
      int n = -1;
      if (!(in >> n)) {
        std::cout << "error: " << command << " needs a number\n";
        continue;
      }
      if (command == "hold") next = toggleHold(run, n, *catalog);
      else if (command == "nudge") next = nudge(run, n, *catalog);
      else if (command == "reroll") next = reroll(run, n, *catalog);
      else if (command == "token") next = placeToken(run, n, *catalog);
      else next = switchBet(run, n, *catalog);
    } else {
      move = false;
      if (command == "line" || command == "preview") {
        Path path = numbers(in);
        ScoreContext ctx = scoreContextOf(*run, *catalog);
        if (!isValidLine(*run, path, *catalog, ctx.mods) || run->phase != "line") {
          std::cout << "refused\n";
          continue;
        }
        if (command == "preview") {
          auto p = linePreview(*run, path, *catalog);
          std::cout << Json{{"totals", amountsJson(p->totals)}, {"weakness", p->weakness}, {"hex", p->hex},
                            {"charges", p->charges}, {"charge", p->charge}, {"lull", p->lull}}.dump() << "\n";
          continue;
        }
        RandomHolder rng{run->seed};
        ctx.rng = &rng;
        ctx.explain = true;
        LineResult result = scoreLine(run->grid, path, run->rows, ctx, *catalog);
        for (const auto& act : result.acts) std::cout << actJson(act).dump() << "\n";
        Json volley = Json::array();
        for (const auto& v : result.volley) volley.push_back({{"slot", v.slot}, {"shot", v.shot}, {"from", v.from}});
        std::cout << Json{{"totals", amountsJson(result.totals)}, {"hex", result.hex}, {"next", result.next},
                          {"respin", result.respin}, {"rebate", result.rebate}, {"flat", result.flat},
                          {"lull", result.lull}, {"weakness", stored::numberJson(result.weakness)}, {"volley", volley}}.dump()
                  << "\n";
      } else if (command == "ranges") {
        Json out = Json::array();
        for (const auto& r : cellRanges(*run, *catalog))
          out.push_back({{"low", amountsJson(r.low)}, {"high", amountsJson(r.high)}, {"hex", r.hex}, {"odds", r.odds}});
        std::cout << out.dump() << "\n";
      } else if (command == "odds") {
        DrawOdds odds = drawOdds(*run, *catalog);
        std::cout << Json{{"pct", odds.pct}, {"worth", odds.worth}, {"live", odds.live}, {"total", odds.total}}.dump() << "\n";
      } else if (command == "grid") {
        std::cout << gridText(*run);
      } else if (command == "json") {
        std::cout << runToJson(*run).dump() << "\n";
      } else if (command == "save") {
        std::string why;
        auto loaded = loadStoredRun(Json::parse(runToJson(*run).dump()), *catalog, &why);
        if (!loaded) std::cout << "error: the stored run does not load: " << why << "\n";
        else {
          run = std::make_shared<const rules::Run>(std::move(*loaded));
          std::cout << "saved and loaded\n";
        }
      } else {
        std::cout << "error: unknown command \"" << command << "\"\n";
      }
    }
    if (!move) continue;
    if (next == run) {
      std::cout << "refused\n";
      continue;
    }
    for (const auto& event : next->events) std::cout << event.dump() << "\n";
    run = next;
  }
  std::cout << runToJson(*run).dump() << "\n";
  return 0;
}

}  // namespace jamboree::cli
