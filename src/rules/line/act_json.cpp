#include "rules/line/act_json.hpp"

#include "rules/run/json_object.hpp"
#include "rules/run/run_json.hpp"

namespace jamboree::rules {

// Objects are written in their keys' order: a fight writes one for every act
// of every line, and a braced list builds each pair as an array first.
Json figuresToJson(const Figures& f) {
  return SortedObject()
      .add("guard", stored::numberJson(f.guard))
      .add("pays", stored::numberJson(f.pays))
      .add("shoot", stored::numberJson(f.shoot))
      .done();
}

Json actToJson(const Act& act) {
  SortedObject o;
  o.add("amounts", figuresToJson(act.amounts))
      .add("back", act.back)
      .add("broke", act.broke)
      .add("burnt", act.burnt)
      .add("chain", act.chain)
      .add("gored", act.gored)
      .add("grows", act.grows)
      .add("hex", act.hex)
      .add("kind", act.kind)
      .add("lucky", act.lucky)
      .add("mult", stored::numberJson(act.mult))
      .add("next", act.next)
      .add("respin", act.respin)
      .add("slot", act.slot)
      .add("uid", act.uid);
  if (act.why) o.add("why", ledgerToJson(*act.why));
  return o.done();
}

}  // namespace jamboree::rules
