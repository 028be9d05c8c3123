/*
 * Turns an act and its three figures into JSON objects, with the figures and the multiplier
 * passing through stored::numberJson and the amounts nested as one object.
 */
#include "rules/line/act_json.hpp"

#include "rules/run/run_json.hpp"

namespace jamboree::rules {

Json figuresToJson(const Figures& f) {
  return Json{{"shoot", stored::numberJson(f.shoot)}, {"guard", stored::numberJson(f.guard)},
              {"pays", stored::numberJson(f.pays)}};
}

Json actToJson(const Act& act) {
  Json o{{"slot", act.slot},     {"uid", act.uid},     {"kind", act.kind},   {"amounts", figuresToJson(act.amounts)},
         {"chain", act.chain},   {"mult", stored::numberJson(act.mult)},     {"lucky", act.lucky},
         {"hex", act.hex},       {"next", act.next},   {"respin", act.respin}, {"grows", act.grows},
         {"burnt", act.burnt},   {"broke", act.broke}, {"back", act.back},   {"gored", act.gored}};
  // The key is left out, not written as null, when no ledger was kept.
  if (act.why) o["why"] = ledgerToJson(*act.why);
  return o;
}

}  // namespace jamboree::rules
