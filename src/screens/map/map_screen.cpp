/*
 * Turns the run, the UI state and the street geometry into one declarative map tree: street blocks
 * with their buildings and outlaws, the band of mugs and charms, the sign at the foot, and the
 * route line. The layout is computed first, because blocks, outlaw positions, camera and route all
 * read it. The pick string, such as "place:2:forge" or "outlaw:3", links the parts: taps pass such
 * a key to an action, and the next build parses it to mark the picked item and fill the sign. The
 * run is only read here, so changes go through the given actions.
 */
#include "screens/map/map_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "rules/machine/machine.hpp"
#include "rules/trail/trail.hpp"
#include "screens/hud/hud_screen.hpp"
#include "view/design_space.hpp"

namespace jamboree::screens {

using decl::handler;
using decl::Use;
using decl::use;

namespace {

// Works byte by byte. The cast to unsigned char matters, since std::toupper is undefined for the
// negative values a plain char may hold.
std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Rounds to the nearest whole pixel, halves away from zero: 10.5 gives "11px" and -10.5 gives
// "-11px".
std::string px(double v) { return std::to_string(static_cast<int>(std::lround(v))) + "px"; }

// A place's medallion: the picture of what it does, and its design size (the
// medallion draws every picture at the same 28 pixels).
struct Medallion {
  std::string pic;
  // Must not be zero: the building code divides 28 by it to get the picture's scale.
  double size;
};

// An effect not listed here falls back to the place's own picture at size 96, so a new kind of
// place still gets a medallion.
Medallion medallion(const content::Place& p) {
  const std::string& d = p.does;
  if (d == "mystery") return {"ui-question", 40};
  if (d == "cut") return {"ui-shovel", 56};
  if (d == "upgrade" || d == "level-all" || d == "forge" || d == "transmute" || d == "double") return {"ui-upgrade-arrow", 40};
  if (d == "row" || d == "reel" || d == "machine" || d == "grow") return {"ui-slot-machine", 120};
  if (d == "coins" || d == "bounty" || d == "income") return {"ui-coin", 48};
  if (d == "charm" || d == "duel") return {"symbol-strongbox", 96};
  if (d == "symbol") return {"charm-saddlebags", 64};
  return {p.pic, 96};
}

// What a fight against an outlaw came to: turns and the net coins.
struct FightSum {
  int turns = 0;
  long net = 0;
};
// Searches from the newest fight back, so if an outlaw was fought more than once the latest fight
// is the one summed. Gives nothing when the run keeps no fights or has none against this outlaw.
std::optional<FightSum> lastFight(const rules::Run& run, int outlaw) {
  if (!run.fights) return std::nullopt;
  for (auto it = run.fights->rbegin(); it != run.fights->rend(); ++it) {
    if (it->outlaw != outlaw) continue;
    FightSum s;
    s.turns = static_cast<int>(it->turns.size());
    // Only the change within each turn is counted here; the payouts after the fight are added
    // below, a missing one as 0. Turns of -30 and +50 with a reward of 100 come to 120.
    for (const auto& t : it->turns) s.net += t.after.coins - t.before.coins;
    s.net += it->reward.value_or(0) + it->bounty.value_or(0) + it->interest.value_or(0);
    return s;
  }
  return std::nullopt;
}

// Only exactly 1 stays singular, so 0 gives "0 turns". The word must be one that takes a plain
// "s".
std::string plural(int n, const std::string& word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

}  // namespace

// Only the very first byte is raised and the rest lowered, so a name of two words keeps one
// capital: "BIG JOE" becomes "Big joe". An empty name stays empty.
std::string nameCase(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i)
    out += static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(name[i])) : std::tolower(static_cast<unsigned char>(name[i])));
  return out;
}

// Needs at least one outlaw in the content: the sign clamps its index to outlaws - 1 and then
// reads that record. Handlers capture the actions by value, so they don't depend on the caller's
// reference once this returns.
Use mapTree(const MapInput& in, const MapActions& act) {
  const rules::Run& run = in.run;
  const rules::UiState& ui = in.ui;
  const auto& m = in.geometry;
  const view::Street street = view::streetLayout(run.forks, m);
  const int outlaws = static_cast<int>(in.content.outlaws.size());
  const std::vector<view::Plaza> plazas = view::plazas(street, m, outlaws);
  // The review flag counts only once the run is over. While it holds, riding and fighting are
  // turned off throughout the tree and taps merely pick.
  const bool reviewing = ui.review && (run.phase == "won" || run.phase == "lost");
  const bool ready = rules::readyToRide(run);
  const int fork = rules::currentFork(run);
  // The route gains one entry per fork chosen, so a fork is open while its index is not yet
  // covered. With two entries, fork 2 is open and fork 1 is settled. A negative fork means there
  // is none.
  const bool forkOpen = fork >= 0 && fork >= static_cast<int>(run.route.size());
  const std::string pick = ui.pick.value_or("");

  // Splits "place:2:forge" into 2 and "forge"; 6 is the length of "place:". Other picks, or one
  // without the second colon, give nothing. The middle part must be a number, as std::stoi throws
  // otherwise.
  auto pickedPlace = [&]() -> std::optional<std::pair<int, std::string>> {
    if (pick.rfind("place:", 0) != 0) return std::nullopt;
    const auto colon = pick.find(':', 6);
    if (colon == std::string::npos) return std::nullopt;
    return std::pair<int, std::string>{std::stoi(pick.substr(6, colon - 6)), pick.substr(colon + 1)};
  }();

  // The outlaws: Sloth on the start block, every other one on their plaza.
  auto outlawUse = [&](int o, double originTop) {
    const auto& rec = *in.content.outlaws[static_cast<std::size_t>(o)];
    // run.beaten is both the count of beaten outlaws and the index of the next one, so with 2
    // beaten, outlaws 0 and 1 are done and 2 is next.
    std::string state = o < run.beaten ? "beaten" : o == run.beaten ? "next" : "ahead";
    const bool isReady = o == run.beaten && ready && !reviewing;
    if (isReady) state += " ready";
    if (o == outlaws - 1) state += " devil";
    const std::string key = "outlaw:" + std::to_string(o);
    if (pick == key) state += " picked";
    // The duel mark goes to the picked outlaw, or to the next one when no outlaw is picked.
    // Picking a place or a charm therefore leaves it on the next outlaw.
    const bool marked = pick == key || (pick.rfind("outlaw:", 0) != 0 && o == run.beaten);
    decl::Value tap;
    // Only the next outlaw, when the run is ready, gets the action that starts the fight. In
    // review the tap is a plain pick, and otherwise it toggles.
    if (isReady) tap = handler([act, key] { act.confirmPick(key, act.rideOn); });
    else if (reviewing) tap = handler([act, key] { act.plainPick(key); });
    else tap = handler([act, key] { act.togglePick(key); });
    const view::Plaza& p = plazas[static_cast<std::size_t>(o)];
    // Plaza positions are measured along the whole street, but the outlaw is placed inside its
    // block, so the block's top is taken off: y 900 in a block at 700 gives a top of 148px after
    // the 52 offset.
    return use("street-outlaw", {{"key", rec.id},
                                 {"state", state},
                                 {"pic", "outlaw-" + rec.id},
                                 {"mark", marked ? std::string("duel") : "outlaw-" + rec.id},
                                 {"name", upper(rec.name)},
                                 {"ready", isReady},
                                 {"place", "left: " + px(p.x - 60) + "; top: " + px(p.y - originTop - 52)},
                                 {"tap", tap}});
  };

  // The blocks, from the far end of the street down.
  std::vector<Use> blocks;
  // The layout's block order is reversed here, so the last block of the street comes first in the
  // tree.
  for (auto it = street.blocks.rbegin(); it != street.blocks.rend(); ++it) {
    const view::Block& b = *it;
    std::string state;
    // A block without a fork is judged by its outlaw. The others compare with the current fork, or
    // with the number of choices made when there is no current fork. In review the current block
    // counts as done even if its choice was never made.
    if (b.fork < 0) state = b.outlaw < run.beaten ? "past" : "ahead";
    else if (fork >= 0 && b.fork == fork) state = forkOpen && !reviewing ? "here" : "here done";
    else if (fork >= 0) state = b.fork < fork ? "past" : "ahead";
    else state = b.fork < static_cast<int>(run.route.size()) ? "past" : "ahead";
    // Must be worked out before the kind is added to the state below, because it compares whole
    // strings and "past" plus a kind would no longer match.
    const bool travelled = state == "past" || state == "here done";
    if (b.kind != "full") state += " " + b.kind;
    Use block = use("street-block", {{"key", std::to_string(b.fork) + "-" + std::to_string(b.outlaw)},
                                     {"state", state},
                                     {"place", "top: " + px(b.top) + "; height: " + px(b.height)}});
    // Index 0 is the left side of the street and 1 the right. A fork's places fill them in order,
    // and anything past the second is not shown.
    std::vector<Use> lots[2];
    // A fork the trail has no places for yet still gets its block, with both lots empty.
    if (b.fork >= 0 && b.fork < static_cast<int>(run.trail.size())) {
      const auto& places = run.trail[static_cast<std::size_t>(b.fork)];
      for (std::size_t side = 0; side < places.size() && side < 2; ++side) {
        const content::Place* place = in.content.places.find(places[side]);
        if (!place) continue;
        const std::string key = "place:" + std::to_string(b.fork) + ":" + place->id;
        const bool atFork = b.fork == fork && forkOpen && !reviewing;
        const bool taken = b.fork < static_cast<int>(run.route.size()) && run.route[static_cast<std::size_t>(b.fork)] == place->id;
        // Keeps only the first word, dropping the block's kind: "ahead" plus a kind gives "ahead"
        // for the building.
        std::string s = travelled ? "past" : state.substr(0, state.find(' '));
        if (side == 1) s += " second";
        if (place->risky()) s += " risky";
        // Once one place of a fork is picked, the other place there is marked unselected; places
        // at other forks are left as they are.
        if (pick == key) s += " picked";
        else if (pickedPlace && pickedPlace->first == b.fork) s += " unselected";
        // Needs a recorded choice for this fork. Without that check, a run reviewed with its last
        // fork still open would show both places there as passed over.
        if (travelled && !taken && b.fork < static_cast<int>(run.route.size())) s += " passed-over";
        if (taken) s += " visited";
        const std::string id = place->id;
        // At the open fork the ride itself goes along with the key, so confirming takes the player
        // there. Elsewhere the tap only picks, which shows the place on the sign.
        decl::Value tap = atFork ? handler([act, key, id] { act.confirmPick(key, [act, id] { act.goToPlace(id); }); })
                                 : handler([act, key] { act.plainPick(key); });
        const Medallion icon = medallion(*place);
        char fit[32];
        // Brings each picture to 28 pixels whatever its design size: 56 gives 0.500 and 120 gives
        // 0.233.
        std::snprintf(fit, sizeof fit, "image-scale: %.3f", 28 / icon.size);
        lots[side].push_back(use("street-building", {{"key", std::to_string(b.fork) + "-" + place->id},
                                                     {"state", s},
                                                     {"pic", "building-" + place->building},
                                                     {"icon", icon.pic},
                                                     {"iconFit", std::string(fit)},
                                                     {"name", upper(place->name)},
                                                     {"status", atFork ? (pick == key ? "SELECTED" : "AVAILABLE") : ""},
                                                     {"tap", tap}}));
      }
    }
    block.slots["left"] = std::move(lots[0]);
    block.slots["right"] = std::move(lots[1]);
    // Outlaw 0 is left out because the start block carries it, and an index past the last outlaw
    // leaves the slot empty.
    if (b.outlaw > 0 && b.outlaw < outlaws) block.slots["outlaw"] = {outlawUse(b.outlaw, b.top)};
    else block.slots["outlaw"] = {};
    blocks.push_back(std::move(block));
  }

  // The band.
  std::vector<Use> mugs;
  for (int o = 0; o < outlaws; ++o) {
    const auto& rec = *in.content.outlaws[static_cast<std::size_t>(o)];
    std::string state = o < run.beaten ? "beaten" : o == run.beaten ? (ready ? "next ready" : "next") : "ahead";
    mugs.push_back(use("trail-mug", {{"key", rec.id}, {"state", state}, {"pic", "outlaw-" + rec.id}}));
  }
  std::vector<Use> charms;
  // A trophy uses the same "charm:" key prefix as a charm. The sign tells them apart by looking
  // the id up among the charms first and then the trophies. Ids the content doesn't know get no
  // chip.
  auto charmChip = [&](const std::string& id, const std::string& pic, bool trophy) {
    const std::string key = "charm:" + id;
    std::string state = trophy ? "trophy" : "";
    if (pick == key) state += " picked";
    charms.push_back(use("map-charm", {{"key", id}, {"state", state}, {"pic", pic}, {"tap", handler([act, key] { act.togglePick(key); })}}));
  };
  for (const auto& id : run.charms)
    if (const content::Charm* c = in.content.charms.find(id)) charmChip(id, c->pic, false);
  if (run.trophy)
    if (const content::Trophy* t = in.content.trophies.find(*run.trophy)) charmChip(t->id, t->pic, true);

  // The sign at the foot.
  std::string signClass = "idle", signPic, signName, signText, risk;
  std::vector<Use> signButtons;
  auto button = [](const std::string& key, const std::string& label, const std::string& state, std::function<void()> fn) {
    return use("btn", {{"key", key}, {"label", label}, {"state", state}, {"tap", handler(std::move(fn))}});
  };
  const rules::Modifiers mods = rules::modifiersOf(run, in.catalog);
  // A place id missing from the content leaves the sign idle and blank, with no button.
  if (pickedPlace) {
    const content::Place* place = in.content.places.find(pickedPlace->second);
    if (place) {
      signClass = std::string("place") + (place->risky() ? " risky" : "");
      signPic = "building-" + place->building;
      signName = upper(place->name);
      const bool here = pickedPlace->first == fork && forkOpen && !reviewing;
      // The current fork counts as "back" once its choice is made or the run is under review. With
      // no current fork, each picked place is behind.
      signText = here ? place->text
                      : (pickedPlace->first <= fork || fork < 0 ? "Back down the street: " : "Further up the street: ") + place->text;
      if (place->risky()) {
        risk = content::placePrice(*place, in.content.symbols);
        // placePrice is not given the modifiers, so the discount is added in words. From 50 up to
        // but not including 51 it reads "halved"; 30 reads "−30%".
        if (mods.trailBossPct > 0)
          risk += mods.trailBossPct >= 50 && mods.trailBossPct < 51
                      ? " (Trail Boss: halved)"
                      : " (Trail Boss: \u2212" + std::to_string(static_cast<int>(std::lround(mods.trailBossPct))) + "%)";
      }
      if (here) {
        const std::string id = place->id;
        signButtons.push_back(button("ride-in", "RIDE IN", place->risky() ? "danger" : "primary", [act, id] { act.goToPlace(id); }));
      }
    }
  } else if (pick.rfind("outlaw:", 0) == 0) {
    // 7 is the length of "outlaw:". The clamp keeps a number outside the list readable: with 8
    // outlaws, 99 becomes 7.
    const int o = std::clamp(std::stoi(pick.substr(7)), 0, outlaws - 1);
    const auto& rec = *in.content.outlaws[static_cast<std::size_t>(o)];
    signClass = "outlaw";
    if (o == outlaws - 1) signClass += " devil";
    if (o < run.beaten) signClass += " beaten";
    if (o == run.beaten && ready) signClass += " sized";
    signPic = "outlaw-" + rec.id + "-full";
    signName = upper(rec.name) + ": " + upper(rec.alias);
    if (o < run.beaten) {
      // Falls back to the plain epitaph when no fight, or one without turns, is on record. The
      // sign is written by hand before the absolute value, so a net of -1200 reads "−1,200".
      if (auto f = lastFight(run, o); f && f->turns > 0)
        signText = "Here lies " + nameCase(rec.name) + ". Brought down in " + plural(f->turns, "turn") + ", " +
                   (f->net >= 0 ? "+" : "\u2212") + withCommas(std::labs(f->net)) + " coins all told.";
      else
        signText = "Here lies " + nameCase(rec.name) + ". Brought down, and their bounty paid.";
    } else if (run.phase == "lost" && o == run.beaten) {
      signText = (run.abandoned.value_or(false) ? "You gave up the run here, facing " + nameCase(rec.name)
                                                : nameCase(rec.name) + " cleaned you out here");
      // The turns of a lost fight come from the current fight's log, not from the list lastFight
      // searches. With none logged, the sentence simply ends after the name.
      const int turns = static_cast<int>(run.fight.log.size());
      if (turns > 0) signText += " after " + plural(turns, "turn");
      signText += ".";
    } else {
      signText = rec.hint;
    }
    if (o == run.beaten && ready && !reviewing) signButtons.push_back(button("fight", "FIGHT", "danger", act.rideOn));
  } else if (pick.rfind("charm:", 0) == 0) {
    const std::string id = pick.substr(6);
    signClass = "charm";
    if (const content::Charm* c = in.content.charms.find(id)) {
      signPic = c->pic;
      signName = upper(c->name);
      for (const auto& w : c->words) signText += (signText.empty() ? "" : " ") + w.text;
    } else if (const content::Trophy* t = in.content.trophies.find(id)) {
      signPic = t->pic;
      signName = upper(t->name);
      for (const auto& w : t->words) signText += (signText.empty() ? "" : " ") + w.text;
    }
  } else {
    // After the last outlaw falls, run.beaten equals the number of outlaws; the minimum keeps the
    // sign on the last one instead of reading past the end.
    const int o = std::min(run.beaten, outlaws - 1);
    const auto& rec = *in.content.outlaws[static_cast<std::size_t>(o)];
    if (o == outlaws - 1) signClass += " devil";
    signPic = "outlaw-" + rec.id + "-full";
    if (reviewing) {
      signName = run.phase == "won" ? "WINNER"
                 : run.abandoned.value_or(false) ? "GAVE UP AT " + upper(rec.name)
                                                 : "BUSTED BY " + upper(rec.name);
      signText = "Tap an outlaw to see how the fight went, turn by turn.";
    } else {
      signName = upper(rec.name) + ": " + upper(rec.alias);
      signText = rec.hint;
    }
  }
  // Offers the fight even when the player has picked nothing. Any pick suppresses it, so with a
  // charm on the sign there is no FIGHT button, and an open panel hides it too.
  if (!reviewing && ui.panel == "none" && ready && signButtons.empty() && !ui.pick)
    signButtons.push_back(button("fight", "FIGHT", "danger", act.rideOn));
  std::vector<Use> reviewButtons;
  if (reviewing && ui.panel == "none") reviewButtons.push_back(button("results", "RESULTS", "primary", act.leaveReview));

  // The camera rests on the current fork's block, reaching the next outlaw when ready.
  double home = 0, reach = -1;
  if (const int b = view::forkBlock(street, fork); b >= 0) home = street.blocks[static_cast<std::size_t>(b)].home;
  // Skipped before the first win, since outlaw 0 stands on the start block rather than on a block
  // of its own.
  if (ready && run.beaten > 0)
    if (const int b = view::outlawBlock(street, run.beaten); b >= 0) {
      reach = street.blocks[static_cast<std::size_t>(b)].reach;
      // Takes the larger of the two homes, so reaching for the outlaw can raise the camera but not
      // lower it.
      home = std::max(home, street.blocks[static_cast<std::size_t>(b)].home);
    }
  // A screen shorter than the design's (a laptop's) shows less street between
  // the band and the sign: the camera rises by the difference, so the fork's
  // places stand clear of the band as they do on a phone.
  home += std::max(0.0, static_cast<double>(view::kDesignHeight - in.screenHeight));
  // The picked place is passed on only if it belongs to the current fork; a pick elsewhere on the
  // street doesn't affect the route.
  const view::Route route = view::routeOf(run, street, m, outlaws, pickedPlace && pickedPlace->first == fork
                                                                       ? std::optional<std::string>(pickedPlace->second)
                                                                       : std::nullopt);
  // Packs the route into one string of three parts split by "|": travelled points, pairs for the
  // open choices, and the active leg. Both bars are written even around empty parts, so each part
  // keeps its position: "100,900 |100,900 60,700 |" has no active leg.
  std::string routeText;
  auto point = [&](const view::Point& p) { routeText += std::to_string(std::lround(p.x)) + "," + std::to_string(std::lround(p.y)) + " "; };
  for (const auto& p : route.history) point(p);
  routeText += "|";
  for (const auto& [a, z] : route.choices) {
    point(a);
    point(z);
  }
  routeText += "|";
  if (route.active) {
    point(route.active->first);
    point(route.active->second);
  }
  // Any flyover value other than "linger" counts as the pan, and no flyover gives an empty state.
  std::string at = ui.flyover ? (*ui.flyover == "linger" ? "flyover-top" : "flyover-pan") : "";
  std::string startState = run.beaten > 0 ? "past" : "here";
  // Outlaw 0 is placed relative to the top of the start block, just as the others are to their own
  // blocks.
  Use start = use("street-start", {{"state", startState}, {"place", "top: " + px(street.start) + "; height: " + px(m.startHeight)}},
                  {{"first", {outlawUse(0, street.start)}}});

  // skipFlyover and openBag may be left unset: their handlers test them first, because calling an
  // empty std::function throws. Without a marker its coordinates are 0 and markerVisible is false.
  decl::Bindings b{{"at", at},
                   {"skipFlyover", handler([act] { if (act.skipFlyover) act.skipFlyover(); })},
                   {"camera", "scroll-home: " + std::to_string(static_cast<int>(home)) +
                                  (reach >= 0 ? "; scroll-reach: " + std::to_string(static_cast<int>(reach)) : "")},
                   {"length", "height: " + px(street.height)},
                   {"street", street.key},
                   {"route", routeText},
                   {"beaten", run.beaten},
                   {"markerVisible", route.marker.has_value() && !reviewing},
                   {"markerX", route.marker ? route.marker->x : 0},
                   {"markerY", route.marker ? route.marker->y : 0},
                   {"markerArrow", route.destination},
                   {"band", in.screenWidth >= 600 ? "wide" : ""},
                   {"coins", withCommas(run.coins)},
                   {"bagCount", static_cast<int>(run.bag.size())},
                   {"openBag", handler([act] { if (act.openBag) act.openBag(); })},
                   {"sign", signClass},
                   {"pic", signPic},
                   {"name", signName},
                   {"text", signText},
                   {"risk", risk}};
  // The lists are moved into the slots, so nothing may read them after this point.
  return use("map", std::move(b),
             {{"blocks", std::move(blocks)},
              {"start", {std::move(start)}},
              {"trail", std::move(mugs)},
              {"charms", std::move(charms)},
              {"buttons", std::move(signButtons)},
              {"reviewButtons", std::move(reviewButtons)}});
}

}  // namespace jamboree::screens
