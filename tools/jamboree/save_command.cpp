// jamboree save --check FILE [--content DIR]: reads a save file as a restore
// would, and prints what it holds or why the game would refuse it.
#include <fstream>
#include <iostream>
#include <sstream>

#include "commands.hpp"
#include "content/catalog.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "rules/records/score.hpp"
#include "rules/run/load_stored_run.hpp"
#include "rules/run/run_json.hpp"
#include "rules/store/game_session.hpp"
#include "rules/store/save_file.hpp"

namespace jamboree::cli {

namespace {

using namespace jamboree::rules;

// Words for the on/off settings in the report.
const char* onOff(bool b) { return b ? "on" : "off"; }

// Expects a save that readSaveFile has accepted: the run and the summaries are dereferenced below
// with no test of their own, so the check has to come first. It only reads the save.
void describe(const SaveFile& save, const Catalog& catalog, std::ostream& out) {
  out << "a Cinderwick Jamboree save written " << utcDay(save.savedAt) << " (" << save.savedAt << " ms)\n";
  // A key that is absent from storage is not an error here: the line then describes a player who
  // has not stored that part yet.
  if (auto it = save.storage.find(kMetaKey); it != save.storage.end()) {
    Meta m = metaFromJson(Json::parse(it->second), catalog);
    out << "lifetime: " << m.runs << " runs, " << m.wins << " won, furthest " << m.furthest << " outlaws, "
        << m.downed.size() << " outlaws brought down, " << m.seen.size() << " things seen, best hit " << m.bestHit
        << ", heat " << m.heat << " unlocked" << (m.tutored ? "" : ", target practice not done") << "\n";
  } else {
    out << "lifetime: none (a new player)\n";
  }
  if (auto it = save.storage.find(kSettingsKey); it != save.storage.end()) {
    Settings s = settingsFromJson(Json::parse(it->second));
    out << "settings: music " << onOff(s.music) << " at " << s.musicLevel << ", sounds " << onOff(s.sounds) << " at "
        << s.soundLevel << ", calm " << onOff(s.calm) << ", battery saver " << onOff(s.saver) << ", speed " << s.speed
        << "\n";
  } else {
    out << "settings: the defaults\n";
  }
  if (auto it = save.storage.find(kRunKey); it != save.storage.end()) {
    Json slot = Json::parse(it->second);
    auto run = loadStoredRun(slot["run"], catalog);
    // A slot without an "active" entry counts as inactive, as does one whose entry is anything but
    // true.
    bool active = slot.contains("active") && slot["active"] == true;
    // Both signs have to agree. A slot marked active whose phase is already "lost" is still
    // printed as a last run.
    bool going = active && run->phase != "won" && run->phase != "lost";
    out << (going ? "run in progress: " : "last run (cannot be continued): ") << run->gunslinger << " at heat "
        << run->heat << ", " << run->phase << ", " << run->beaten << " outlaws down, " << run->coins << " coins, "
        << run->bag.size() << " symbols, " << run->charms.size() << " charms" << (run->trophy ? ", a trophy" : "")
        << "\n";
  } else {
    out << "run: none\n";
  }
  int won = 0, lost = 0, abandoned = 0, best = 0;
  for (const auto& r : save.runs) {
    // Wins and abandoned runs are matched by name and whatever else is stored counts as lost, so
    // the three counts add up to the size of the archive. A new outcome would land under "busted"
    // until it gets a branch.
    auto s = summaryFromJson(r.summary);
    if (s->outcome == "won") ++won;
    else if (s->outcome == "abandoned") ++abandoned;
    else ++lost;
    // The score is optional. Runs without one leave best alone, and a best of 0 is left out of the
    // printed line.
    if (s->score) best = std::max(best, *s->score);
  }
  out << "archive: " << save.runs.size() << " runs (" << won << " won, " << lost << " busted, " << abandoned
      << " gave up)";
  if (best > 0) out << ", best score " << best;
  out << "\n";
}

}  // namespace

int saveCommand(const Args& input) {
  Args args = input;
  // Works on a copy and comes before the size test, which leaves room for just --check and FILE:
  // with --content DIR still in the list, a valid call would be turned down.
  if (!loadContentFor(args)) return 1;
  const char* usage = "usage: jamboree save --check FILE [--content DIR]\n";
  if (args.size() != 2 || args[0] != "--check") {
    std::cerr << usage;
    return 2;
  }
  const std::string& path = args[1];
  // Binary mode keeps the bytes as they are on disk, with no newline translation before the check
  // sees them.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::cerr << path << ": cannot be read\n";
    return 1;
  }
  std::ostringstream text;
  text << file.rdbuf();
  CatalogPtr catalog = rulesCatalog();
  if (!catalog) return 1;
  SaveCheck check = readSaveFile(text.str(), *catalog);
  // A refusal is the answer the command was asked for, so it goes to standard output, while usage
  // and read errors go to standard error. Refused and unreadable files both exit with 1, a wrong
  // command line with 2.
  if (!check.ok()) {
    std::cout << path << ": refused: " << check.why << "\n" << check.problem << "\n";
    return 1;
  }
  std::cout << path << ": ";
  describe(*check.save, *catalog, std::cout);
  return 0;
}

}  // namespace jamboree::cli
