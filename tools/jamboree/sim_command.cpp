// jamboree sim --runs N --seed S [--heat H] [--gunslinger ID] [--json]: a bot
// plays N whole runs through the player's own actions and the summary is
// printed. The same arguments print the same summary natively and on the
// web; the time taken goes to standard error with the progress bar.
#include <chrono>
#include <cstdio>
#include <iostream>

#include "commands.hpp"
#include "content/catalog.hpp"
#include "rules/flow/fight_rules.hpp"
#include "rules/flow/run_rules.hpp"
#include "rules/from_content/content_catalog.hpp"
#include "rules/sim/simulation.hpp"

namespace jamboree::cli {

namespace {

constexpr const char* kUsage =
    "usage: jamboree sim [--runs N] [--seed S] [--heat H] [--gunslinger ID] [--json] [--content DIR]\n";

// Parses a whole decimal number within low and high, both included. On failure out keeps its old
// value, so the caller can simply try the next branch.
bool number(const std::string& text, long long low, long long high, long long& out) {
  try {
    std::size_t used = 0;
    long long n = std::stoll(text, &used);
    // stoll stops at the first character it cannot use, so "12x" would pass as 12 without
    // comparing used with the length.
    if (used != text.size() || n < low || n > high) return false;
    out = n;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// A bar on standard error, redrawn at each whole percent.
class ProgressBar {
 public:
  // Fewer than 200 runs show no bar at all. The same test keeps a total of 0 from reaching the
  // division in update.
  explicit ProgressBar(int total) : total_(total), shown_(total >= 200) {}
  void update(int done) {
    if (!shown_) return;
    int pct = done * 100 / total_;
    // Called once per progress report but drawn at most once per percent. last_ starts at -1 so
    // that 0 percent is drawn too.
    if (pct == last_) return;
    last_ = pct;
    // One mark stands for 4 percent: at 37 percent, 37 / 4 gives 9 marks and resize fills the
    // other 16 places with dots. The carriage return below then redraws over the same line.
    std::string bar(static_cast<std::size_t>(pct / 4), '#');
    bar.resize(25, '.');
    std::fprintf(stderr, "\r[%s] %d/%d runs", bar.c_str(), done, total_);
    if (done == total_) std::fprintf(stderr, "\n");
    std::fflush(stderr);
  }

 private:
  int total_, last_ = -1;
  bool shown_;
};

}  // namespace

int simCommand(const Args& given) {
  Args args = given;
  if (!loadContentFor(args)) return 1;
  rules::SimOptions options;
  bool json = false;
  // Each branch takes its value and steps i past it. A value that fails its range makes the branch
  // false and falls through to the last else, so "--runs 0" is reported as a bad argument
  // "--runs", and "--runs" at the very end as needing a value.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    long long n = 0;
    if (a == "--json") {
      json = true;
    } else if (a == "--runs" && hasValue && number(args[i + 1], 1, 100000000, n)) {
      options.runs = static_cast<int>(n), ++i;
    } else if (a == "--seed" && hasValue && number(args[i + 1], -2147483648LL, 2147483647LL, n)) {
      options.seed = static_cast<std::int32_t>(n), ++i;
    } else if (a == "--heat" && hasValue && number(args[i + 1], 0, 1000, n)) {
      options.heat = static_cast<int>(n), ++i;
    } else if (a == "--gunslinger" && hasValue) {
      options.gunslinger = args[++i];
    } else {
      std::cerr << "jamboree sim: " << (a.rfind("--", 0) == 0 && !hasValue ? a + " needs a value" : "bad argument \"" + a + "\"")
                << "\n" << kUsage;
      return 2;
    }
  }
  rules::CatalogPtr catalog = rulesCatalog();
  if (!catalog) return 1;
  // The upper bound comes from the catalog, so this test has to wait until the content is loaded.
  // The size itself is allowed: with 8 heat entries, 0 to 8 are valid.
  if (options.heat && *options.heat > static_cast<int>(catalog->heat.size())) {
    std::cerr << "jamboree sim: --heat runs 0 to " << catalog->heat.size() << "\n";
    return 2;
  }
  // "random" is accepted beside the catalog's ids. Other names are checked here, before the
  // simulation starts, so that a typo gets the list of known ids.
  if (options.gunslinger && *options.gunslinger != "random" && !catalog->gunslingers.count(*options.gunslinger)) {
    std::string known;
    for (const auto& g : catalog->gunslingerList) known += (known.empty() ? "" : ", ") + g.id;
    std::cerr << "jamboree sim: unknown gunslinger \"" << *options.gunslinger << "\" (known: " << known << ", random)\n";
    return 2;
  }
  ProgressBar bar(options.runs);
  auto start = std::chrono::steady_clock::now();
  // The callback holds bar by reference, which works because bar outlives this call.
  rules::SimSummary summary = rules::simulate(options, catalog, rules::gameFightRules(), rules::gameRunRules(),
                                              [&](int done) { bar.update(done); });
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << (json ? rules::summaryJson(summary, options, *catalog) : rules::summaryText(summary, options, *catalog));
  std::cout.flush();
  std::fprintf(stderr, "jamboree sim: %d runs in %.2f s, %.0f runs a second\n", summary.runs, seconds,
               seconds > 0 ? summary.runs / seconds : 0.0);
  // Faults found during the runs turn into exit code 1 after the summary is printed, so a script
  // can tell a faulty simulation from a clean one and still has the report.
  return summary.faults.empty() ? 0 : 1;
}

}  // namespace jamboree::cli
