/*
 * Builds the records of scripted spins and coach's steps from their nodes. Each kind function
 * keeps the caller's id check inside its build lambda, so symbols and charms are looked up when a
 * node is built. A faulty node still yields a partly filled record, with the problems recorded on
 * Fields. Rules that span several fields come after those fields are read; the line and wait rules
 * are skipped when what they depend on is already broken.
 */
#include "content/practice.hpp"

#include <sstream>

namespace jamboree::content {
namespace {

std::vector<std::string> splitWhite(std::string_view s) {
  std::vector<std::string> out;
  std::istringstream in{std::string(s)};
  std::string token;
  while (in >> token) out.push_back(token);
  return out;
}

// "1", "12": one or more digits, not starting with 0.
bool isCount(std::string_view s) {
  // Nine digits at most keeps the value at or below 999999999, which fits a 32-bit int, so
  // std::stoi cannot overflow on text that passes.
  if (s.empty() || s[0] == '0' || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

PracticeSpin buildSpin(Fields& f, const IdCheck& isSymbol) {
  PracticeSpin spin;
  if (isCount(f.id())) spin.n = std::stoi(f.id());
  else f.issue("id", "a spin is numbered 1, 2, 3...");
  const std::string lineText = f.string("line");

  if (f.children().empty()) f.issue("children", "a spin needs its rows: row \"...\" inside its braces");
  bool unequal = false, rowsBroken = false;
  for (size_t i = 0; i < f.children().size(); ++i) {
    const ChildDescriptor& c = f.children()[i];
    const std::string path = "children." + std::to_string(i);
    // A bad child is reported at its own path and left out, so rows can be shorter than children.
    // rowsBroken then keeps the line from being judged against the wrong row count.
    if (c.name != "row" || c.args.size() != 1 || !c.args[0].isString() || !c.props.empty()) {
      f.issue(path, "a spin's children are rows, each row \"...\" with one string and no properties");
      rowsBroken = true;
      continue;
    }
    std::vector<PracticeCell> row;
    for (const std::string& token : splitWhite(c.args[0].string)) {
      PracticeCell cell;
      std::string name = token;
      // "seven*" is a lucky "seven"; the size check keeps a lone "*" as an ordinary name.
      if (name.size() > 1 && name.back() == '*') {
        cell.lucky = true;
        name.pop_back();
      }
      if (name != "-") {
        if (isSymbol(name)) cell.kind = name;
        else f.issue("", "no symbol \"" + name + "\"");
      }
      // A cell with an unknown symbol is still added, with an empty kind, so the row keeps its
      // length and does not also count as unequal.
      row.push_back(cell);
    }
    if (!spin.rows.empty() && row.size() != spin.rows.front().size()) unequal = true;
    spin.rows.push_back(std::move(row));
  }
  // Rows are compared with the first one, so when all have equal length, testing the first for
  // emptiness covers the rest.
  if (unequal || (!spin.rows.empty() && spin.rows.front().empty())) {
    f.issue("", "every row needs a symbol (or -) for every reel");
    rowsBroken = true;
  }

  // The line: one row number per reel, each within one row of the last.
  const size_t reels = spin.rows.empty() ? 0 : spin.rows.front().size();
  const long rowCount = static_cast<long>(spin.rows.size());
  bool lineOk = true;
  std::vector<std::string> entries = splitWhite(lineText);
  if (entries.size() != reels || reels == 0) lineOk = false;
  for (const std::string& e : entries) {
    // isCount must come first, since std::stol throws on text without digits.
    if (!isCount(e) || std::stol(e) > rowCount) {
      lineOk = false;
      break;
    }
    int row = std::stoi(e);
    // With three rows, "2 1 2" passes, while "1 3 2" fails because 1 to 3 is a jump of two.
    if (!spin.line.empty() && std::abs(row - spin.line.back()) > 1) lineOk = false;
    spin.line.push_back(row);
  }
  // The line is judged against sound rows only.
  if (!lineOk && f.has("line") && !rowsBroken && !spin.rows.empty())
    f.issue("", "line= is a row (from 1) per reel, each a row up, down or level with the last");
  return spin;
}

PracticeStep buildStep(Fields& f, const IdCheck& isCharm) {
  PracticeStep step;
  step.id = f.id();
  step.text = f.string("text");
  step.mark = f.oneOf("mark", {"center", "coins", "poster", "intent", "spin", "reels", "bag", "ledger", "charge"});
  step.wait = f.oneOf("wait", {"tap", "spin", "line", "fire", "cut"});
  f.noChildren();

  const std::string at = f.string("at");
  bool atOk = false;
  if (at == "down") {
    step.at = "down";
    atOk = true;
  } else {
    for (std::string_view moment : {"spin", "line"}) {
      std::string prefix = std::string(moment) + " ";
      // "spin 3" gives at "spin" and n 3; "spin 03" and a bare "spin" are refused. The prefix is
      // compared first because a match proves the text is long enough for substr.
      if (at.compare(0, prefix.size(), prefix) == 0 && isCount(std::string_view(at).substr(prefix.size()))) {
        step.at = std::string(moment);
        step.n = std::stoi(at.substr(prefix.size()));
        atOk = true;
      }
    }
  }
  // A missing at= was already reported by f.string, so has() avoids a second issue for it.
  if (!atOk && f.has("at")) f.issue("at", "at= is \"spin <n>\", \"line <n>\" or \"down\"");

  if (atOk && !step.wait.empty()) {
    bool spinWait = step.wait == "spin" || step.wait == "cut";
    bool lineWait = step.wait == "line" || step.wait == "fire";
    if ((spinWait && step.at != "spin") || (lineWait && step.at != "line"))
      f.issue("wait", "wait=\"spin\" and wait=\"cut\" go with at=\"spin <n>\"; wait=\"line\" and wait=\"fire\" with at=\"line <n>\"");
  }

  if (auto gift = f.optionalString("gift")) {
    if (!isCharm(*gift) || step.wait != "tap") f.issue("gift", "gift= is a charm id, on a wait=\"tap\" step");
    else step.gift = *gift;
  }
  return step;
}

}  // namespace

KindSchema practiceSpinKind(IdCheck isSymbol) {
  return recordKind<PracticeSpin>("spin", [isSymbol](Fields& f) { return buildSpin(f, isSymbol); });
}

KindSchema practiceStepKind(IdCheck isCharm) {
  return recordKind<PracticeStep>("step", [isCharm](Fields& f) { return buildStep(f, isCharm); });
}

}  // namespace jamboree::content
