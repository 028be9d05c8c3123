import re, os, shutil
root='/tmp/fight-s2'
def rw(p, f):
    p=os.path.join(root,p); s=open(p).read(); t=f(s); open(p,'w').write(t)
# 1. run_json
def rj(s):
    old='  for (const auto& [name, round] : r.rounds) o[name] = round;\n'
    assert old in s
    s=s.replace(old,'  roundsToJson(r, o);\n')
    a=s.index('  for (const auto& name : bonusRoundFields()) {\n    const Json* round = field(v, name.c_str());')
    b=s.index('  int outlaws = static_cast<int>(catalog.outlaws.size());\n  r.beaten')
    s=s[:a]+'  roundsFromJson(v, r, catalog);\n'+s[b:]
    s=s.replace('#include "rules/tuning.hpp"','#include "rules/run/bonus_rounds_json.hpp"\n#include "rules/tuning.hpp"',1)
    return s
rw('src/rules/run/run_json.cpp', rj)
# 2. load_stored_run
def ls(s):
    a=s.index('Amounts amountsOf(const Json& v) {')
    b=s.index('}  // namespace\n\nstd::string brokenInvariant')
    s=s[:a]+open('/tmp/s2/check_rounds.cpp').read()+s[b:]
    old=s[s.index('  const auto& phaseRounds = roundOfPhase();'):s.index('  if (run.wheel.has_value() != (run.phase == "wheel"))')]
    s=s.replace(old,'''  const auto& phaseRounds = roundOfPhase();
  auto own = phaseRounds.find(run.phase);
  for (const auto& name : bonusRoundFields()) {
    bool has = hasRound(run, name);
    bool wanted = own != phaseRounds.end() && own->second == name;
    if (has != wanted) return wanted ? "a bonus phase without its round" : "a bonus round outside its phase";
  }
  if (std::string why = brokenRound(run, catalog); !why.empty()) return why;
''')
    a=s.index('    // 8. A stampede')
    b=s.index('    // 10. An old trail')
    s=s[:a]+'''    // 8. A stampede's coins not yet banked leave the purse again.
    if (run.stampedeRound && !run.stampedeRound->banked.value_or(false)) {
      run.coins = std::max(0, run.coins - run.stampedeRound->coins);
      run.stampedeRound->banked = true;
    }
    // 9. A buffalo spin without a base takes the bag's worth.
    if (run.spinRound && !run.spinRound->base) {
      Modifiers mods = catalog.modifiers ? catalog.modifiers(run) : Modifiers{};
      run.spinRound->base = bagWorth(run, catalog, mods);
    }
'''+s[b:]
    return s
rw('src/rules/run/load_stored_run.cpp', ls)
# 4. stored_run_test
def st(s):
    s=s.replace('EXPECT_EQ(loaded->rounds.at("stampedeRound")["banked"], true);','EXPECT_EQ(loaded->stampedeRound->banked, true);')
    s=s.replace('EXPECT_FALSE(loaded->rounds.at("spinRound").contains("ring"));','EXPECT_EQ(loaded->spinRound->wedges, (std::vector<std::string>{"cowboy", "gold"}));')
    s=s.replace('EXPECT_EQ(loaded->rounds.at("spinRound")["base"], (Json{{"shoot", 11}, {"guard", 9}, {"pays", 5}}));','EXPECT_EQ(loaded->spinRound->base, (Amounts{11, 9, 5}));')
    return s
rw('tests/rules/stored_run_test.cpp', st)
# 5. copy files
for d,_,files in os.walk('/tmp/s2/src'):
    for f in files:
        src=os.path.join(d,f); dst=os.path.join(root, os.path.relpath(src,'/tmp/s2'))
        os.makedirs(os.path.dirname(dst),exist_ok=True); shutil.copy(src,dst)
for d,_,files in os.walk('/tmp/s2/tests'):
    for f in files:
        src=os.path.join(d,f); dst=os.path.join(root, os.path.relpath(src,'/tmp/s2'))
        shutil.copy(src,dst)
with open(os.path.join(root,'tests/rules/CMakeLists.txt'),'a') as f:
    f.write('jamboree_test(bonus_tests SOURCES bonus_test.cpp LIBS jamboree_rules_content)\n')
print("applied")
def bj(s):
    s=s.replace('''  if (const auto& b = r.blastRound) {
    Json chain = Json::array();
    for (const auto& l : b->chain)
      chain.push_back(Json{{"along", l.along}, {"from", l.from}, {"path", cells(l.path)}, {"acts", actsJson(l.acts)},
                           {"amounts", amounts(l.amounts)}});
    o["blastRound"] = Json{{"grid", gridToJson(b->grid)},        {"chosen", b->chosen ? Json(*b->chosen) : Json(nullptr)},
                           {"row", amounts(b->row)},             {"column", amounts(b->column)},
                           {"totals", amounts(b->totals)},       {"rowActs", actsJson(b->rowActs)},
                           {"columnActs", actsJson(b->columnActs)}, {"chain", chain}};
  }''','''  if (const auto& b = r.blastRound) o["blastRound"] = blastRoundToJson(*b);''')
    s=s.replace('''void roundsToJson(const Run& r, Json& o) {''','''Json blastRoundToJson(const BlastRound& b) {
  Json chain = Json::array();
  for (const auto& l : b.chain)
    chain.push_back(Json{{"along", l.along}, {"from", l.from}, {"path", cells(l.path)}, {"acts", actsJson(l.acts)},
                         {"amounts", amounts(l.amounts)}});
  return Json{{"grid", gridToJson(b.grid)},        {"chosen", b.chosen ? Json(*b.chosen) : Json(nullptr)},
              {"row", amounts(b.row)},             {"column", amounts(b.column)},
              {"totals", amounts(b.totals)},       {"rowActs", actsJson(b.rowActs)},
              {"columnActs", actsJson(b.columnActs)}, {"chain", chain}};
}

void roundsToJson(const Run& r, Json& o) {''')
    return s
rw('src/rules/run/bonus_rounds_json.cpp', bj)
rw('src/rules/run/bonus_rounds_json.hpp', lambda s: s.replace('Json roundActToJson(const RoundAct& act);','Json roundActToJson(const RoundAct& act);\nJson blastRoundToJson(const BlastRound& round);'))
print("blast json")
