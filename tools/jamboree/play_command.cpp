// jamboree play --seed N [--content DIR]: drives the machine and the line from
// a script on standard input, so that any sequence can be replayed and checked.
//
//   spin | respin | hold R | nudge R | reroll R | token C | bet N
//   best           (--ride) the line a greedy player would fire
//   line C C C     fire the line through those cells: the outlaw answers
//   score C C C    score the line with the run's random state, without firing it
//   preview C C C  the line's preview (no randomness)
//   fight N        set up the fight against outlaw N (-1: target practice)
//   intent         what the outlaw means to do next
//   gunslinger ID  ride with that gunslinger (and play its bonus game)
//   bonus [ID]     start the bonus game (the gunslinger's when no id is given)
//   advance        the bonus game's next automatic step
//   wheel | blast C | shoot C | bank | draw X | draw miss | ball B | sky
//                  the player's steps in the bonus games
//   auto [N]       N steps of a simple scripted player (to the fight's end when
//                  no N is given): spins, best lines, gauge rows, bonus games
//   ranges | odds | grid | json
//   save           store the run and load it back, as a restart does
//
// Each command echoes itself after "> ", then prints the events it gave, one
// JSON object a line, or "refused". The run's stored JSON closes the output.
//
// With --ride [--trophy ID] the run starts as the game's screen starts it (a
// new run from the church, its gifts taken, ridden to the first outlaw), or
// with --run FILE where that stored run stood, and every command
// goes through the fight actions with each reveal finished at once, so the
// stored JSON at the end is what the game keeps after the same taps. The
// bonus games then take: close (the result card taken), hurry, shoot C,
// bank, blast C, draw X | draw miss, duel-end, ball B, drop-end, sky, wheel;
// a Wild Card is armed and dropped by token C, and gauge fires every row.
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands.hpp"
#include "content/catalog.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "platform/headless/memory_store.hpp"
#include "rules/bonus/bonus.hpp"
#include "rules/fight/fight.hpp"
#include "rules/fight/scripted_player.hpp"
#include "rules/flow/fight_actions.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/flow/instant_reveals.hpp"
#include "rules/flow/new_run.hpp"
#include "rules/flow/open_game.hpp"
#include "rules/flow/ride_in.hpp"
#include "rules/line/act_json.hpp"
#include "rules/line/score.hpp"
#include "rules/machine/machine.hpp"
#include "rules/run/first_fight.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::cli {

namespace {

using namespace jamboree::rules;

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

// A duel draw's offset ("miss" for none); false, with the error said, when it is not a number.
bool drawOffset(std::istringstream& in, std::optional<double>& at) {
  std::string offset;
  in >> offset;
  at.reset();
  if (offset == "miss") return true;
  try {
    at = std::stod(offset);
    return true;
  } catch (const std::exception&) {
    std::cout << "error: draw needs an offset from -1 to 1, or miss\n";
    return false;
  }
}

// The commands on standard input, a line each; blank lines and lines
// starting with # are passed over, and each command is echoed after "> ".
struct Script {
  std::string line, command;
  std::istringstream in;

  bool next() {
    while (std::getline(std::cin, line)) {
      in.clear();
      in.str(line);
      if (!(in >> command) || command[0] == '#') continue;
      std::cout << "> " << line << "\n";
      return true;
    }
    return false;
  }
};

// The --ride mode: the commands drive the fight actions of a whole game flow,
// from the seed's first outlaw or from a stored run (`stored`, the text the
// game keeps under its run key), continued as a page load continues it.
int playThroughFlow(std::int32_t seed, const std::string& trophy, const std::optional<std::string>& stored,
                    const CatalogPtr& catalog) {
  platform::headless::MemoryStore storage;
  SessionOptions sessionOptions;
  sessionOptions.newRun = [&](std::int32_t s) { return newRun(s, 0, *catalog); };
  GameSession session(catalog, storage, sessionOptions);
  session.load();
  InstantReveals reveals;
  FlowOptions flowOptions;
  flowOptions.fight = gameFightRules();
  flowOptions.rules = gameRunRules();
  flowOptions.onReveal = [&reveals] { reveals.started(); };
  GameFlow flow(session, catalog, flowOptions);
  FightActions& fight = flow.fight();
  if (stored) {
    storage.set(kRunKey, *stored);
    session.load();
    if (openGame(flow, {}) != OpenedOn::continued) {
      std::cerr << "jamboree play: the stored run is not a run in progress\n";
      return 1;
    }
    if (!reveals.settle(fight)) {
      std::cout << "error: the reveals never end\n";
      return 1;
    }
  } else {
    rideToFirstOutlaw(flow, seed, trophy);
  }
  std::vector<Json> shown;
  auto watch = session.game().subscribe([&](const auto& next, const auto& prev) {
    if (next->run != prev->run)
      for (const auto& e : next->run->events) shown.push_back(e);
  });
  Script script;
  while (script.next()) {
    std::istringstream& in = script.in;
    const std::string& command = script.command;
    const RunPtr before = session.game().getState()->run;
    const auto uiBefore = session.ui().getState();
    shown.clear();
    if (command == "spin") fight.spinAction();
    else if (command == "respin") fight.respinAction();
    else if (command == "bet") fight.cycleBet();
    else if (command == "line") {
      fight.setLine(numbers(in));
      fight.fireAction();
    } else if (command == "hold" || command == "nudge" || command == "reroll") {
      int n = -1;
      if (!(in >> n)) {
        std::cout << "error: " << command << " needs a number\n";
        continue;
      }
      fight.holdTabAction(n);
    } else if (command == "token") {
      // A Wild Card taken in hand and dropped on a cell.
      int n = -1;
      if (!(in >> n)) {
        std::cout << "error: token needs a cell\n";
        continue;
      }
      fight.armAction();
      fight.wildAction(n);
    } else if (command == "gauge") {
      fight.gaugeAction();
    } else if (command == "close") {
      // The bonus result card taken.
      fight.resultShown();
      fight.closeBonus();
    } else if (command == "hurry") {
      fight.hurryAction();
    } else if (command == "shoot" || command == "blast" || command == "ball") {
      int n = -1;
      if (!(in >> n)) {
        std::cout << "error: " << command << " needs a number\n";
        continue;
      }
      if (command == "shoot") {
        fight.setHuntStage("ready");
        fight.setHuntLoaded(true);
        fight.huntShotAction(n);
      } else if (command == "blast") {
        fight.setBlastStage("ready");
        fight.blastPick(n);
        fight.blastConfirm();
      } else {
        fight.dropBallAction(n);
      }
    } else if (command == "bank") {
      fight.setHuntStage("ready");
      fight.bankAction();
    } else if (command == "draw") {
      std::optional<double> at;
      if (!drawOffset(in, at)) continue;
      fight.duelDrawAction(at);
    } else if (command == "duel-end") {
      fight.duelEndAction();
    } else if (command == "drop-end") {
      fight.dropEndAction();
    } else if (command == "sky") {
      fight.skySpinAction();
    } else if (command == "wheel") {
      fight.buffaloSpinAction();
    } else if (command == "grid") {
      std::cout << gridText(*before);
      continue;
    } else if (command == "best") {
      // The line a greedy player fires: the most damage, then the most coins.
      std::optional<Path> best;
      long most = -1;
      const Modifiers mods = modifiersOf(*before, *catalog);
      for (const Path& path : allLines({before->reels, before->rows})) {
        if (before->phase != "line" || !isValidLine(*before, path, *catalog, mods)) continue;
        const auto o = turnPreview(*before, path, *catalog);
        if (!o) continue;
        const long score = static_cast<long>(o->damage) * 10000 + std::max(0, o->coins);
        if (score > most) {
          most = score;
          best = path;
        }
      }
      std::string text;
      for (int c : best.value_or(Path{})) text += (text.empty() ? "" : " ") + std::to_string(c);
      std::cout << (best ? text : "none") << "\n";
      continue;
    } else if (command == "json") {
      std::cout << runToJson(*before).dump() << "\n";
      continue;
    } else {
      std::cout << "error: unknown command \"" << command << "\"\n";
      continue;
    }
    if (!reveals.settle(fight)) {
      std::cout << "error: the reveals never end\n";
      return 1;
    }
    if (session.game().getState()->run == before && session.ui().getState() == uiBefore) {
      std::cout << "refused\n";
      continue;
    }
    for (const auto& event : shown) std::cout << event.dump() << "\n";
  }
  watch();
  std::cout << storage.get(kRunKey).value_or("null") << "\n";
  return 0;
}

}  // namespace

int playCommand(const Args& given) {
  Args args = given;
  if (!loadContentFor(args)) return 1;
  std::int32_t seed = 1;
  bool ride = false;
  std::string trophy;
  std::optional<std::string> stored;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--ride") {
      ride = true;
      continue;
    }
    if (args[i] == "--trophy" && i + 1 < args.size()) {
      trophy = args[++i];
      continue;
    }
    if (args[i] == "--run" && i + 1 < args.size()) {
      std::ifstream file(args[++i], std::ios::binary);
      std::ostringstream text;
      text << file.rdbuf();
      if (!file) {
        std::cerr << "jamboree play: cannot read the stored run " << args[i] << "\n";
        return 2;
      }
      stored = text.str();
      continue;
    }
    if (args[i] == "--seed" && i + 1 < args.size()) {
      // A seed is a 32-bit whole number: anything else is refused, never wrapped or cut short.
      const std::string& text = args[i + 1];
      std::size_t used = 0;
      long long n = 0;
      try {
        n = std::stoll(text, &used);
      } catch (const std::exception&) {
        used = 0;
      }
      if (used == 0 || used != text.size() || n < INT32_MIN || n > INT32_MAX) {
        std::cerr << "jamboree play: --seed needs a whole number from " << INT32_MIN << " to " << INT32_MAX << "\n";
        return 2;
      }
      seed = static_cast<std::int32_t>(n);
      ++i;
    } else {
      std::cerr << "usage: jamboree play [--seed N] [--ride [--trophy ID] [--run FILE]] [--content DIR] < commands\n";
      return 2;
    }
  }
  CatalogPtr catalog = rulesCatalog();
  if (!catalog) return 1;
  if (stored && !ride) {
    std::cerr << "jamboree play: --run goes with --ride\n";
    return 2;
  }
  if (ride) return playThroughFlow(seed, trophy, stored, catalog);
  RunPtr run = std::make_shared<const rules::Run>(firstFightRun(seed, *catalog));
  Script script;
  while (script.next()) {
    std::istringstream& in = script.in;
    const std::string& command = script.command;
    RunPtr next = run;
    bool move = true;
    if (command == "spin") next = spin(run, *catalog);
    else if (command == "fight") {
      int n = 0;
      if (!(in >> n)) {
        std::cout << "error: fight needs an outlaw number\n";
        continue;
      }
      Run started = *startFight(run, n, run->omen, *catalog);
      started.phase = "spin";
      started.grid.assign(static_cast<std::size_t>(started.reels * started.rows), std::nullopt);
      started.held.clear();
      next = std::make_shared<const rules::Run>(std::move(started));
    } else if (command == "line") {
      next = fireLine(run, numbers(in), *catalog);
    } else if (command == "gunslinger") {
      std::string id;
      in >> id;
      if (!catalog->gunslingers.count(id)) {
        std::cout << "error: no gunslinger \"" << id << "\"\n";
        continue;
      }
      auto changed = std::make_shared<rules::Run>(*run);
      changed->gunslinger = id;
      changed->events.clear();
      next = changed;
    } else if (command == "bonus") {
      std::string id;
      if (!(in >> id)) id = gunslingerBonus(*run, *catalog);
      next = startBonus(run, id, *catalog);
    } else if (command == "advance") {
      next = advanceBonus(run, *catalog);
    } else if (command == "wheel") {
      next = spinWheel(run, *catalog);
    } else if (command == "bank") {
      next = bank(run, *catalog);
    } else if (command == "sky") {
      next = skySpin(run, *catalog);
    } else if (command == "draw") {
      std::optional<double> at;
      if (!drawOffset(in, at)) continue;
      next = duelDraw(run, at, *catalog);
    } else if (command == "blast" || command == "shoot" || command == "ball") {
      int n = -1;
      if (!(in >> n)) {
        std::cout << "error: " << command << " needs a number\n";
        continue;
      }
      next = command == "blast" ? chooseBlast(run, n, *catalog) : command == "shoot" ? huntShot(run, n, *catalog)
                                                                                   : dropBall(run, n, *catalog);
    } else if (command == "auto") {
      int steps = 1000;
      in >> steps;
      int taken = 0;
      for (; taken < steps && inFight(*run); ++taken) {
        RunPtr stepped = scriptedStep(run, *catalog);
        if (stepped == run) break;
        for (const auto& event : stepped->events) std::cout << event.dump() << "\n";
        run = stepped;
      }
      std::cout << "auto: " << taken << " steps, phase " << run->phase << "\n";
      continue;
    }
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
      if (command == "intent") {
        Intent shown = intent(*run, *catalog);
        Json moves = Json::array();
        for (const auto& m : shown.moves) moves.push_back({{"kind", m.kind}, {"label", m.label}, {"amount", m.amount}});
        std::cout << Json{{"tag", shown.tag}, {"moves", moves}}.dump() << "\n";
      } else if (command == "score" || command == "preview") {
        Path path = numbers(in);
        ScoreContext ctx = scoreContextOf(*run, *catalog);
        if (!isValidLine(*run, path, *catalog, ctx.mods) || run->phase != "line") {
          std::cout << "refused\n";
          continue;
        }
        if (command == "preview") {
          auto p = linePreview(*run, path, *catalog);
          std::cout << Json{{"totals", amountsToJson(p->totals)}, {"weakness", p->weakness}, {"hex", p->hex},
                            {"charges", p->charges}, {"charge", p->charge}, {"lull", p->lull}}.dump() << "\n";
          continue;
        }
        RandomHolder rng{run->seed};
        ctx.rng = &rng;
        ctx.explain = true;
        LineResult result = scoreLine(run->grid, path, run->rows, ctx, *catalog);
        for (const auto& act : result.acts) std::cout << actToJson(act).dump() << "\n";
        Json volley = Json::array();
        for (const auto& v : result.volley) volley.push_back({{"slot", v.slot}, {"shot", v.shot}, {"from", v.from}});
        std::cout << Json{{"totals", amountsToJson(result.totals)}, {"hex", result.hex}, {"next", result.next},
                          {"respin", result.respin}, {"rebate", result.rebate}, {"flat", result.flat},
                          {"lull", result.lull}, {"weakness", stored::numberJson(result.weakness)}, {"volley", volley}}.dump()
                  << "\n";
      } else if (command == "ranges") {
        Json out = Json::array();
        for (const auto& r : cellRanges(*run, *catalog))
          out.push_back({{"low", amountsToJson(r.low)}, {"high", amountsToJson(r.high)}, {"hex", r.hex}, {"odds", r.odds}});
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
