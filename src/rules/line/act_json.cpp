#include "rules/line/act_json.hpp"

#include "rules/run/run_json.hpp"

namespace jamboree::rules {

// Objects are filled key by key: a fight writes one for every act of every
// line, and a braced list builds each pair as an array first.
Json figuresToJson(const Figures& f) {
  Json o = Json::object();
  o["shoot"] = stored::numberJson(f.shoot);
  o["guard"] = stored::numberJson(f.guard);
  o["pays"] = stored::numberJson(f.pays);
  return o;
}

Json actToJson(const Act& act) {
  Json o = Json::object();
  o["slot"] = act.slot;
  o["uid"] = act.uid;
  o["kind"] = act.kind;
  o["amounts"] = figuresToJson(act.amounts);
  o["chain"] = act.chain;
  o["mult"] = stored::numberJson(act.mult);
  o["lucky"] = act.lucky;
  o["hex"] = act.hex;
  o["next"] = act.next;
  o["respin"] = act.respin;
  o["grows"] = act.grows;
  o["burnt"] = act.burnt;
  o["broke"] = act.broke;
  o["back"] = act.back;
  o["gored"] = act.gored;
  if (act.why) o["why"] = ledgerToJson(*act.why);
  return o;
}

}  // namespace jamboree::rules
