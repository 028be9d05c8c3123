/*
 * Turns a batch of rule events into timed beats and plays each on the machine view with its sounds
 * and its changes to the tallies. start resets the batch's state and schedules the beats, frame
 * moves the clock on and hands each beat that has come due to run, and run picks the effect by the
 * beat's name. A line's damage goes through landDamage, called as shot orbs land and again by the
 * hit beat for the remainder, so damage_ and landing_ are shared by beats and orb callbacks. The
 * end beat lets go of the run and calls the finished hook.
 */
#include "view/fight/reveal_playback.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "decl/css/tokens.hpp"
#include "screens/hud/hud_screen.hpp"
#include "view/fight/orb_flight.hpp"
#include "view/look.hpp"

namespace jamboree::view {

using rules::Json;

namespace {

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

std::string secs(double t) {
  char b[32];
  std::snprintf(b, sizeof b, "%.2fs", t);
  return b;
}

// Presentation randomness (never the run's seed): a small generator of its own.
double random01() {
  // The state must not start at zero, because shifts and xors would then leave it at zero for
  // good.
  static std::uint32_t state = 0x9e3779b9u;
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  // The low 24 bits over 2^24 give a value from 0 up to but not including 1.
  return (state & 0xffffff) / static_cast<double>(0x1000000);
}

// Reads a field as a count whatever its type: 2.6 gives 3, true gives 1 and an array gives its
// length. A missing field or another type gives 0, so beats can ask for fields their event may not
// carry.
int num(const Json& e, const char* key) {
  if (!e.contains(key)) return 0;
  const Json& v = e[key];
  if (v.is_number()) return static_cast<int>(std::lround(v.get<double>()));
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_array()) return static_cast<int>(v.size());
  return 0;
}

}  // namespace

void RevealPlayback::sound(const std::string& id, double pitch, double delay) const { hooks_.sound(id, pitch, delay); }

void RevealPlayback::sounds(const std::vector<SoundCue>& cues) const {
  for (const SoundCue& c : cues) hooks_.sound(c);
}

// What a spin says besides its reels: its price floating off the purse, and
// the scattergun racked for a gauge round or fired on its first respin.
void RevealPlayback::spinExtras(const rules::Run& run, const Json& spun) {
  const int cost = num(spun, "cost");
  if (cost > 0) {
    const auto coins = view_.markPoint("coins");
    view_.floatText("\u2212" + std::to_string(cost), coins.x, coins.y + 30, colour("--bad"), 22);
  }
  // A respin never racks, even with gauge blanks present, and it makes a sound here only while the
  // gauge round stands at index 0.
  if (spun.value("respin", false)) {
    if (run.gaugeRound && run.gaugeRound->index == 0) sound("shotgun-fire");
  } else if (!run.fight.gaugeBlanks.empty()) {
    sound("shotgun-rack");
  }
}

// Fades the coin bed if one is held, then clears both the handle and the countdown. A payoutEnds_
// of -1 is what frame reads as no payout pending, so a second call does nothing.
void RevealPlayback::stopPayout(double fade) {
  if (payoutLoop_) payoutLoop_(fade);
  payoutLoop_ = {};
  payoutEnds_ = -1;
}

// Callers read values set inside `change` as soon as tally returns, and the lambda captures by
// reference, so the ui hook has to run it before returning rather than queue it. Without a ui hook
// `change` never runs and those values stay unset.
void RevealPlayback::tally(const std::function<void(rules::UiState::Patch&, const rules::UiState&)>& change) {
  if (!hooks_.ui) return;
  hooks_.ui([&](const rules::UiState& s) {
    rules::UiState::Patch p;
    change(p, s);
    return p;
  });
}

// Guard soaked breaks the outlaw's; what gets through chips the health bar,
// pulses the street and grows the damage tally. A landing that only clanks on
// the guard says so.
void RevealPlayback::landDamage(int event, std::optional<int> amount) {
  // An index outside the plan, or an event with a negative record index, lands nothing.
  if (event < 0 || static_cast<std::size_t>(event) >= landing_.recordOf.size()) return;
  const int i = landing_.recordOf[static_cast<std::size_t>(event)];
  if (i < 0) return;
  DamageLanding& rec = landing_.records[static_cast<std::size_t>(i)];
  // The updated record is stored back before anything is shown, so the next landing of the same
  // hit starts from what this one left.
  const auto landed = amount ? landShare(rec, *amount) : settleLanding(rec);
  rec = landed.first;
  const LandingShare share = landed.second;
  if (share.soaked == 0 && share.through == 0) return;
  // Only a partial landing sounds here; when the hit settles, its beat has already played the cues
  // from hitCues.
  if (amount) {
    if (share.through > 0) sound("hit", 1.25);
    else sound("clank", 1.15);
  }
  if (share.through > 0) {
    // Taken before damage_ grows: from a start of 100 with 30 already through, a further 12 chips
    // the bar from 70 to 58.
    const int before = startHp_ - damage_;
    view_.chipHealth(before, before - share.through, maxHp_);
    // The pulse grows with the damage and tops out at 0.3, reached at 18 points.
    view_.pulse(std::min(0.3, share.through / 60.0));
    damage_ += share.through;
    const auto hp = view_.markPoint("hp");
    view_.floatText("\u2212" + screens::withCommas(share.through), hp.x, hp.y, colour("--shot"), 18);
  }
  const int total = damage_;
  // Their guard breaks where it shows before the blow: its own spot, else the
  // guard's band at the end of the health bar as it stood.
  std::optional<render::Point> guardAt;
  if (share.soaked > 0) {
    if (view_.markShown("their-guard-spot")) guardAt = view_.markPoint("their-guard-spot");
    else if (const auto bar = view_.markRect("hp")) {
      // damage_ already includes this landing, so share.through is added back to get the bar as it
      // stood. A start of 100, 42 through in all and 12 of that new gives 70, or 0.7 of a maximum
      // of 100.
      const double shown = std::clamp(static_cast<double>(startHp_ - damage_ + share.through) / maxHp_, 0.0, 1.0);
      guardAt = render::Point{bar->x + bar->width * static_cast<float>(shown), bar->y + bar->height / 2};
    }
  }
  std::optional<int> guardLeft;
  tally([&](rules::UiState::Patch& p, const rules::UiState& s) {
    Json x = s.tallyExtra.value_or(Json::object());
    if (share.through > 0) {
      rules::Tally t = s.tally;
      t.hp -= share.through;
      p.tally = t;
      x["hitTally"] = total;
    }
    if (share.soaked > 0) {
      // Only a guard the tally already tracks is counted down, and it stops at zero: 5 left with 8
      // soaked gives 0.
      if (x.contains("enemyGuard")) {
        guardLeft = std::max(0, x.value("enemyGuard", 0) - share.soaked);
        x["enemyGuard"] = *guardLeft;
      }
      x["enemyGuardHit"] = true;
    }
    p.tallyExtra = std::optional<Json>(x);
  });
  // guardLeft is filled in by the tally callback above, so the break plays only when the guard is
  // tracked and a spot was found for it. Zero left makes it crumble.
  if (guardLeft && guardAt) breakGuard(*guardAt, *guardLeft == 0);
}

// A guard breaks: its shards fly, and one that is gone crumbles.
void RevealPlayback::breakGuard(render::Point at, bool gone) {
  view_.breakGuard(at, gone);
  if (gone) sound("crumble", 1.5);
}

// Replaces a batch still in progress without calling finished for it. The landing plan is built
// from this run's events, so the event indices the beats carry also index its recordOf.
void RevealPlayback::start(const rules::RunPtr& run) {
  run_ = run;
  beats_.clear();
  next_ = 0;
  clock_ = 0;
  steps_ = 0;
  damage_ = 0;
  ticked_ = false;
  landing_ = landingPlan(run->events);
  // The health shown as the batch begins: what its first event carries, else
  // the run's with the batch's hits put back.
  startHp_ = run->fight.hp;
  // Without a health figure on the first event, a run at 40 after hits of 25 and 15 is taken to
  // have started at 80.
  if (!run->events.empty() && run->events.front().contains("hp") && run->events.front()["hp"].is_number())
    startHp_ = num(run->events.front(), "hp");
  else
    for (const Json& e : run->events)
      if (e.value("type", "") == "hit") startHp_ += num(e, "damage");
  // Kept at 1 or more because landDamage divides by it.
  maxHp_ = std::max(1, run->fight.maxHp.value_or(startHp_));
  stopPayout(0.15);
  spinShown_ = false;
  path_.clear();
  view_.beginBatch();
  const std::vector<Json>& events = run->events;
  const std::string first = events.empty() ? "" : events.front().value("type", "");
  double start = 0.15;
  scale_ = 1;
  double pace = 1;
  if (first == "spun") {
    // The reels may land on a board the landing hook supplies, while the extras and the beats
    // still work from the run itself.
    const rules::RunPtr landing = hooks_.landing ? hooks_.landing(*run) : nullptr;
    start = view_.spin(landing ? *landing : *run);
    spinShown_ = true;
    spinExtras(*run, events.front());
    // Matched by the false that frame sends once the view has stopped spinning.
    if (hooks_.setSpinning) hooks_.setSpinning(true);
  } else if (const auto moved = std::find_if(events.begin(), events.end(), [](const Json& e) {
               const std::string type = e.value("type", "");
               return type == "nudged" || type == "rerolled";
             });
             first != "fired" && moved != events.end()) {
    // The reel scrolls onto its new symbols before anything it brought plays.
    start = view_.scrollReel(*run, moved->value("reel", -1), moved->value("type", "") == "nudged") + 0.1;
  } else if (first == "fired") {
    for (const auto& c : events.front().value("path", Json::array())) path_.push_back(c.get<int>());
    pace = hooks_.pace ? hooks_.pace() : 1;
    // Only a fired line runs its clock at a different rate; other batches keep a scale of 1. A
    // LINE_SPEED of 1.5 at pace 0.8 would move the clock 1.2 s for each real second.
    scale_ = look("LINE_SPEED") * pace;
  }
  BeatTimings t;
  t.step = look("ACT_STEP_S");
  t.outlawStep = look("OUTLAW_STEP_S");
  t.totalHold = look("TOTAL_HOLD_S");
  t.hush = look("HUSH_S");
  t.shatterGap = look("SHATTER_GAP_S");
  t.tumbleGap = look("TUMBLE_GAP_S");
  t.tumbleFall = look("TUMBLE_FALL_S");
  t.tumble = look("TUMBLE_S");
  t.celebrate = look("CELEBRATE_S") + 3 * look("CELEBRATE_TIER_S");
  beats_ = scheduleBeats(events, path_, run->reels, pace, start, t, hooks_.showHold);
  if (hooks_.log) hooks_.log({"BATTLE", "REVEAL", first.empty() ? "NONE" : first, "START", "PHASE " + run->phase});
}

// Does not call finished. The orbs go together with the run, because their landing callbacks would
// write to this batch's tallies.
void RevealPlayback::drop() {
  stopPayout(0.15);
  view_.dropOrbs();
  run_.reset();
  beats_.clear();
  view_.lightLine({}, -1);
}

void RevealPlayback::slam() {
  if (!run_ || !view_.spinning()) return;
  const double saved = view_.slam();
  // A beat is never moved behind the clock: at clock 1.0 with 0.9 saved, a beat due at 1.5 becomes
  // due at 1.0, not 0.6. Beats brought to the same time still play in list order, since frame
  // walks them by index.
  for (std::size_t i = next_; i < beats_.size(); ++i) beats_[i].at = std::max(clock_, beats_[i].at - saved);
}

bool RevealPlayback::frame(double dt) {
  // The payout counts down in real seconds, not on the scaled clock, and goes on after the end
  // beat has reset run_. stopPayout puts the countdown back to -1, so the win sounds once.
  if (payoutEnds_ >= 0 && (payoutEnds_ -= dt) <= 0) {
    stopPayout(0.15);
    sound("fight-won");
  }
  // With no batch left, this still answers true while the coin bed has time to run.
  if (!run_) return payoutEnds_ >= 0;
  clock_ += dt * scale_;
  // Clearing spinShown_ means the hook hears of the stop once, and before this frame's beats play.
  if (spinShown_ && !view_.spinning()) {
    spinShown_ = false;
    if (hooks_.setSpinning) hooks_.setSpinning(false);
  }
  // run_ is tested on every pass because the end beat resets it in the middle of the loop. A long
  // frame plays all the beats that have come due, in order.
  while (run_ && next_ < beats_.size() && beats_[next_].at <= clock_) {
    // The beat is copied and next_ moved on before it plays, because the end beat clears beats_
    // and its finished hook may call start, which sets next_ back to 0. A reference would dangle,
    // and a later increment would skip the new batch's first beat.
    const Beat beat = beats_[next_++];
    if (hooks_.log)
      hooks_.log({"BATTLE", "BEAT", beat.name, "SCHEDULED " + secs(beat.at) + " ACTUAL " + secs(clock_) + " HOLD " + secs(beat.hold)});
    run(beat);
  }
  return true;
}

void RevealPlayback::run(const Beat& beat) {
  // This refers into run_ and is not a copy, so the end branch has to be done with it before
  // resetting run_.
  const rules::Run& run = *run_;
  const Json empty = Json::object();
  // A beat without an event has a negative index and reads an empty object, so num gives 0 and
  // value gives its default.
  const Json& e = beat.event >= 0 ? run.events[static_cast<std::size_t>(beat.event)] : empty;
  const float textPx = static_cast<float>(look("FLOAT_STAT_PX"));
  const auto at = [&](const std::string& mark) { return view_.markPoint(mark); };
  if (beat.name == "act" || beat.name == "blank" || beat.name == "burn") {
    const auto pos = std::find(path_.begin(), path_.end(), beat.cell);
    // A cell that is not on the fired path gets -1 and leaves the lit line as it was.
    const int index = pos == path_.end() ? -1 : static_cast<int>(pos - path_.begin());
    if (index >= 0) view_.lightLine(path_, index);
    // Acts, blanks and burns all count as steps, including those whose cell has no point on the
    // view. The count feeds the step and act cues.
    ++steps_;
    // Cells are numbered down each reel in turn: with 3 rows, cell 7 is on reel 2.
    const int reel = run.rows > 0 ? beat.cell / run.rows : 0;
    if (beat.name != "burn") sounds(lineStepCues(steps_, beat.name == "blank", reel, run.reels));
    auto p = view_.slotPoint(beat.cell);
    if (!p) return;
    if (beat.name == "blank") return;
    if (beat.name == "burn") {
      sound("burn");
      view_.floatText("BURNT", p->x, p->y, colour("--tease-hot"), 16);
      view_.shake(0.5);
      return;
    }
    const Json a = e.value("amounts", Json::object());
    // Gored shots come off both the figure and the orb, since the gore beat lands its damage by
    // itself: 12 shots with 4 gored show as 8.
    const int shoot = static_cast<int>(std::lround(a.value("shoot", 0.0))) - num(e, "gored");
    const int guard = static_cast<int>(std::lround(a.value("guard", 0.0)));
    const int pays = static_cast<int>(std::lround(a.value("pays", 0.0)));
    const int hex = num(e, "hex");
    view_.flashCell(beat.cell, shoot > 0 ? colour("--shot") : guard > 0 ? colour("--shield") : colour("--line"));
    float y = p->y - 22 * view_.scale();
    // Each call moves y up by 20, so the figures below stack from bottom to top in the order they
    // are called.
    auto stat = [&](const std::string& text, std::uint32_t c) {
      view_.floatText(text, p->x, y, c, textPx);
      y -= 20;
    };
    if (e.value("lucky", false)) stat("LUCKY!", colour("--tile-luck"));
    if (shoot > 0) stat(screens::withCommas(shoot), colour("--shot"));
    if (guard > 0) stat(screens::withCommas(guard), colour("--shield"));
    if (pays > 0) stat("+" + screens::withCommas(pays), colour("--pay"));
    if (hex > 0) stat("\u2212" + std::to_string(hex), colour("--suit-sin"));
    if (num(e, "next") > 0) stat("NEXT +" + std::to_string(num(e, "next")), colour("--tease"));
    if (num(e, "respin") > 0) stat("+" + std::to_string(num(e, "respin")) + " RESPIN", colour("--tease"));
    // A cell with no shots, guard, pay or hex shows 0, even when it also shows a NEXT or RESPIN
    // figure.
    if (shoot <= 0 && guard <= 0 && pays <= 0 && hex <= 0) stat("0", colour("--dim"));
    const bool desert = hooks_.desert && hooks_.desert(e.value("kind", std::string()));
    sounds(actCues(e, steps_, desert, look("LINE_SHOT_LAG_S")));
    // A hex takes its coins at once; the figures fly to the HUD's tallies as
    // orbs in the symbol's suit colour and count in as each lands, the first
    // landing of the batch with a tick.
    if (hex > 0)
      tally([&](rules::UiState::Patch& p, const rules::UiState& s) {
        // Built on the stored extras so that their other keys survive the write.
        Json x = s.tallyExtra.value_or(Json::object());
        x["coinsIn"] = x.value("coinsIn", 0) - hex;
        p.tallyExtra = std::optional<Json>(x);
        rules::Tally t = s.tally;
        t.coins -= hex;
        p.tally = t;
      });
    const std::string suit = hooks_.suit ? hooks_.suit(e.value("kind", std::string())) : std::string();
    static const std::vector<std::string> kSuits{"cowboy", "desert", "gold", "luck", "outlaw", "sin", "wild"};
    // A suit outside the list never reaches the token lookup; the orb then takes the colour of its
    // kind.
    const bool known = std::find(kSuits.begin(), kSuits.end(), suit) != kSuits.end();
    for (const OrbLaunch& orb : orbLaunches(shoot, guard, pays)) {
      const std::string target = orb.kind == "shots" ? "strip-tally" : orb.kind == "guard" ? "guard-spot" : "coins";
      const std::uint32_t c = known ? colour("--suit-" + suit)
                              : orb.kind == "shots" ? colour("--shot")
                              : orb.kind == "guard" ? colour("--shield")
                                                    : colour("--pay");
      // Your shield shows only once you have guard: the guard's orb makes for the purse until then.
      const render::Point to = view_.markShown(target) ? at(target) : at("coins");
      // The landing callback can run after this beat is gone, so it captures the orb, the target
      // and the event index by value.
      const int event = beat.event;
      view_.flyOrb(*p, to, c, orb.delay, [this, orb, to, event] {
        if (!ticked_) {
          ticked_ = true;
          sound("tick", 1.2);
        }
        view_.floatText("+" + screens::withCommas(orb.amount), to.x, to.y - 10, colour("--parchment"), 16, 0, 30, 1.6);
        tally([&](rules::UiState::Patch& p, const rules::UiState& s) {
          Json x = s.tallyExtra.value_or(Json::object());
          rules::Tally t = s.tally;
          if (orb.kind == "shots") x["shots"] = x.value("shots", 0) + orb.amount;
          else if (orb.kind == "guard") x["guard"] = x.value("guard", 0) + orb.amount;
          else {
            // Coins count in two places, the batch's coinsIn and the purse itself, while shots and
            // guard go only into the extras.
            x["coinsIn"] = x.value("coinsIn", 0) + orb.amount;
            t.coins += orb.amount;
          }
          p.tallyExtra = std::optional<Json>(x);
          p.tally = t;
        });
        // Only shots go on to the outlaw's health, once the strip has counted them.
        if (orb.kind == "shots") landDamage(event, orb.amount);
      });
    }
  } else if (beat.name == "gore") {
    const int gored = num(e, "damage");
    // The figure needs a slot on the view, but the damage below lands either way.
    if (auto p = view_.slotPoint(e.value("slot", -1)))
      view_.floatText("GORE " + std::to_string(gored), p->x, p->y - 22 * view_.scale(), colour("--danger"), 20);
    landDamage(beat.event, gored);
  } else if (beat.name == "hit") {
    const int damage = num(e, "damage"), blocked = num(e, "blocked");
    const auto hp = at("hp");
    if (e.value("open", false) && damage > 0) view_.floatText("OPEN!", hp.x, hp.y - 26, colour("--tease"), 24);
    sounds(hitCues(damage, blocked));
    if (blocked > 0)
      view_.floatText("BLOCKED " + std::to_string(blocked), hp.x, hp.y + 18, colour("--suit-desert"), 18, 0.1);
    if (damage > 0) {
      // The shake tops out at 32 damage and the pulse at 35; a hit of 20 gives 0.5 and 0.4.
      view_.shake(std::min(0.8, damage / 40.0));
      view_.pulse(std::min(0.7, damage / 50.0));
      // The cheer: the largest whose share the damage reaches, or the top one when the line kills.
      if (hooks_.content && !hooks_.content->cheers.empty()) {
        const auto& cheers = hooks_.content->cheers;
        std::vector<double> shares;
        for (const auto& c : cheers) shares.push_back(c.share);
        auto has = [&](const char* type) {
          return std::any_of(run.events.begin(), run.events.end(), [&](const Json& x) { return x.value("type", "") == type; });
        };
        // A defeat is not put down to the line when the batch also holds an outlaw or volley
        // event.
        const bool kills = has("defeated") && !has("outlaw") && !has("volley");
        const int maxHp = std::max(1, run.fight.maxHp.value_or(1));
        if (auto i = cheerFor(shares, damage, maxHp, kills)) {
          const auto& cheer = cheers[*i];
          // Each step up the list holds the banner a quarter of CHEER_S longer, so the third cheer
          // stays for 1.5 times CHEER_S.
          view_.banner(cheer.title, colour("--gold"), look("CHEER_S") * (1 + 0.25 * static_cast<double>(*i)));
          if (hooks_.sound.cheer) hooks_.sound.cheer(cheer.id, run.spins);
          if (cheer.coins > 0) sound("coin-in", 1.2);
        }
      }
      tally([&](rules::UiState::Patch& p, const rules::UiState& s) {
        rules::Tally t = s.tally;
        t.hits += 1;
        p.tally = t;
      });
    }
    // What the landed shots have not yet brought through comes now.
    landDamage(beat.event, std::nullopt);
  } else if (beat.name == "show") {
    if (hooks_.show) hooks_.show(e);
  } else if (beat.name == "charged") {
    const int lamp = num(e, "charge");
    // Until the charge is full the pitch climbs with each lamp: lamp 3 sounds at 1.36.
    if (view_.chargeLit(lamp)) {
      view_.banner("FULL CHARGE!", colour("--tease"), look("CHEER_S") * 1.25);
      sound("lucky");
    } else {
      sound("grow", 1 + 0.12 * lamp);
    }
  } else if (beat.name == "called") {
    view_.chargeCalled();
  } else if (beat.name == "bloomed") {
    sound("grow", 1.2);
  } else if (beat.name == "scrapped") {
    if (num(e, "coins") > 0) sound("curse");
  } else if (beat.name == "pinned") {
    sound("lucky");
  } else if (beat.name == "bonus-block") {
    const auto top = view_.markPoint("machine");
    view_.floatText("BONUS REWARDS USED", top.x, top.y - 20, colour("--shield"), 18);
    sound("guard");
  } else if (beat.name == "braced") {
    const auto o = at("outlaw");
    view_.floatText("GUARD " + std::to_string(num(e, "guard")), o.x, o.y, colour("--shield"), 20);
    sound("guard");
  } else if (beat.name == "lulled") {
    const auto o = at("outlaw");
    view_.floatText("LULLED! Zzz\u2026", o.x, o.y, colour("--tease"), 22);
    sound("doze");
  } else if (beat.name == "outlaw") {
    view_.lightLine({}, -1);
    const auto o = at("outlaw"), coins = at("coins");
    view_.outlawActed(o);
    const int stole = num(e, "stole"), blocked = num(e, "blocked"), healed = num(e, "healed");
    const int corrupted = num(e, "corrupted"), hearts = num(e, "hearts"), blind = num(e, "blind");
    const int reflected = num(e, "reflected"), tax = num(e, "tax"), enrage = num(e, "enrage");
    // The random part keeps the pitch between 0.9 and 1.15, so it varies from turn to turn.
    sounds(outlawCues(e, 0.9 + 0.25 * random01()));
    bool any = false;
    double delay = 0;
    // Each line waits 0.25 s longer than the one before, so a third appears after 0.5 s. Setting
    // `any` keeps the snore below for a turn that said nothing.
    auto say = [&](const std::string& text, float x, float y, std::uint32_t c, float size = 22) {
      view_.floatText(text, x, y, c, size, delay);
      delay += 0.25;
      any = true;
    };
    if (stole > 0) {
      say("\u2212" + screens::withCommas(stole), coins.x, coins.y, colour("--danger"), 26);
      view_.shake(0.4);
      view_.pulse(0.4);
    }
    if (blocked > 0) {
      say("BLOCKED " + std::to_string(blocked), coins.x, coins.y + 24, colour("--suit-desert"), 18);
    }
    if (healed > 0) {
      say("+" + std::to_string(healed), o.x, o.y, colour("--heal"), 32);
    }
    if (corrupted > 0) {
      say("CURSE \u00d7" + std::to_string(corrupted), o.x, o.y, colour("--suit-sin"));
    }
    if (hearts > 0) {
      say("KISSES \u00d7" + std::to_string(hearts), o.x, o.y, colour("--art-pink"));
    }
    if (!e.value("snub", std::string()).empty()) {
      say("SNUB!", o.x, o.y, colour("--suit-sin"));
    }
    if (blind > 0) {
      say(blind == 1 ? "A REEL GOES BLIND" : std::to_string(blind) + " REELS GO BLIND", o.x, o.y, colour("--suit-sin"));
    }
    // Being enraged outright takes precedence, so the two messages never appear together.
    if (e.value("enraged", false)) {
      say("ENRAGED \u00d72", o.x, o.y, colour("--danger"));
    } else if (enrage > 0) {
      say("ENRAGED +" + std::to_string(enrage), o.x, o.y, colour("--danger"));
    }
    if (tax > 0) {
      say("TAX +" + std::to_string(tax), coins.x, coins.y, colour("--suit-sin"));
    }
    if (reflected > 0) {
      say("THORNS \u2212" + std::to_string(reflected), o.x, o.y, colour("--tease-hot"));
    }
    if (!any) {
      say("Zzz\u2026", o.x, o.y, colour("--dim"));
    }
    // Where your shield stands before the blow (it goes with the last of your guard; the purse until it shows).
    const render::Point shield = view_.markShown("guard-spot") ? at("guard-spot") : coins;
    std::optional<int> guardLeft;
    tally([&](rules::UiState::Patch& p, const rules::UiState& s) {
      rules::Tally t = s.tally;
      t.coins -= stole;
      // Healing and thorns are netted in one write: 10 healed with 4 reflected raises the outlaw's
      // health by 6.
      t.hp += healed - reflected;
      p.tally = t;
      // The extras are written only when something was blocked, and that also sets guardLeft for
      // the break below. Guard 5 against 8 blocked stops at 0, which makes it crumble.
      if (blocked > 0) {
        Json x = s.tallyExtra.value_or(Json::object());
        guardLeft = std::max(0, x.value("guard", 0) - blocked);
        x["guard"] = *guardLeft;
        x["guardHit"] = true;
        p.tallyExtra = std::optional<Json>(x);
      }
    });
    if (guardLeft) breakGuard(shield, *guardLeft == 0);
  } else if (beat.name == "turn-coins") {
    const int c = num(e, "coins");
    const auto coins = at("coins");
    view_.floatText(screens::signedText(c), coins.x, coins.y, colour("--pay"), 24);
    sound("coin-in");
    tally([&](rules::UiState::Patch& p, const rules::UiState& s) {
      rules::Tally t = s.tally;
      t.coins += c;
      p.tally = t;
    });
  } else if (beat.name == "hush") {
    if (hooks_.sound.hush) hooks_.sound.hush(true, 0, look("HUSH_S"));
  } else if (beat.name == "kill-cam") {
    sounds(killCues());
    view_.banner("DEAD", colour("--danger"), 2.2);
  } else if (beat.name == "bounty") {
    const int reward = num(e, "reward"), bounty = num(e, "bounty");
    const auto coins = at("coins");
    // The two banners are delayed by 0.6 s and 1.2 s, so the bounty follows the reward.
    if (reward > 0) view_.floatText("PAID! +" + screens::withCommas(reward), coins.x, coins.y + 10, colour("--pay"), 24, 0.6);
    if (bounty > 0) view_.floatText("BOUNTY! +" + screens::withCommas(bounty), coins.x, coins.y + 40, colour("--gold"), 24, 1.2);
    sound("bounty");
    // The coin bed runs from the first banner until the last coin lands, then the fight is won.
    const double payout = payoutTime(reward, bounty);
    if (payout > 0) {
      // The loop is asked for 1 s more than the payout, and frame fades it out when payoutEnds_
      // runs down.
      if (hooks_.sound.loop) payoutLoop_ = hooks_.sound.loop("bounty-payout", payout + 1);
      payoutEnds_ = payout;
    } else {
      sound("fight-won");
    }
    tally([&](rules::UiState::Patch& p, const rules::UiState& s) {
      rules::Tally t = s.tally;
      // The purse takes the whole sum at this beat, not coin by coin while the bed plays.
      t.coins += reward + bounty;
      p.tally = t;
    });
  } else if (beat.name == "bust") {
    // The whole batch is searched, so a won wheel anywhere in it changes the cues and holds back
    // the banner and the shake.
    const bool saved = std::any_of(run.events.begin(), run.events.end(), [](const Json& x) {
      return x.value("type", "") == "wheeled" && x.value("won", false);
    });
    sounds(bustCues(saved));
    if (!saved) {
      view_.banner("BUSTED", colour("--danger"), 1.6);
      view_.shake(1);
    }
  } else if (beat.name == "fury") {
    view_.furyShown();
    view_.banner("TRUE FACE!", colour("--danger"), 0.75);
    sound("cheer-huge");
    view_.shake(0.9);
    view_.pulse(1);
  } else if (beat.name == "jackpot") {
    view_.banner("JACKPOT " + std::to_string(num(e, "damage")), colour("--tease"), 0.75);
    sound("voice-jackpot");
    view_.shake(0.7);
    view_.pulse(0.8);
  } else if (beat.name == "free-spin") {
    if (hooks_.sound.hush) hooks_.sound.hush(false, 0.3, std::nullopt);
    view_.banner("FREE SPIN!", colour("--gold"), 0.75);
    sound("cheer");
  } else if (beat.name == "won") {
    view_.banner("THE TOWN IS YOURS!", colour("--gold"), 5);
    sound("won-town");
  } else if (beat.name == "end") {
    // Orbs are landed before the run is reset and finished is called, because their landings still
    // belong to this batch's tallies and landing plan.
    view_.landOrbs();
    view_.lightLine({}, -1);
    if (!run.events.empty() && run.events.front().value("type", "") == "fired") view_.settleFiredGrid(run);
    else view_.showGrid(run);
    if (hooks_.log) hooks_.log({"BATTLE", "REVEAL", "END"});
    // Cleared before finished is called, so playing() is already false there and a batch the hook
    // starts is not wiped afterwards.
    run_.reset();
    beats_.clear();
    if (hooks_.finished) hooks_.finished();
  }
}

}  // namespace jamboree::view
