#include "rules/flow/run_rules.hpp"

#include "rules/trail/trail.hpp"

namespace jamboree::rules {

namespace {

RunPtr visitPlace(const RunPtr& input, const std::string& id, const Catalog&) {
  const Run& in = *input;
  auto choices = forkChoices(in);
  if (in.phase != "map" || std::find(choices.begin(), choices.end(), id) == choices.end()) return input;
  auto run = std::make_shared<Run>(in);
  run->events.clear();
  int fork = currentFork(in);
  run->route.resize(static_cast<std::size_t>(fork));
  run->route.push_back(id);
  run->phase = "place";
  run->place = id;
  run->offer.clear();
  run->picks = 0;
  return run;
}

RunPtr leavePlace(const RunPtr& input, const Catalog&) {
  if (input->phase != "place") return input;
  auto run = std::make_shared<Run>(*input);
  run->events.clear();
  run->phase = "map";
  run->place.reset();
  run->offer.clear();
  run->picks = 0;
  run->swap.reset();
  run->cuts = 0;
  run->gamble.reset();
  run->arrival.reset();
  run->barterDrops.reset();
  return run;
}

void bust(Run& run, const Catalog&, bool) {
  run.phase = "lost";
  run.events.push_back(Json{{"type", "busted"}});
}

}  // namespace

RunRules gameRunRules() {
  RunRules rules;
  rules.visitPlace = visitPlace;
  rules.leavePlace = leavePlace;
  rules.bust = bust;
  rules.spinSecondChance = [](const RunPtr& run) { return run; };
  rules.collectSecondChance = [](const RunPtr& run, const Catalog&) { return run; };
  return rules;
}

}  // namespace jamboree::rules
