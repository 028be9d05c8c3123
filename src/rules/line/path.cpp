/*
 * Checks, lists and builds lines over a grid whose cells are numbered reel by reel, so that one
 * integer holds both a reel and a row. Scoring and previews use isLineShape and isValidLine as
 * their gate, and allLines supplies the shapes a search tries. extendPath and stepPath turn
 * pointer and key input into a new path, and hand back the old one when a drag or a key does not
 * fit. Nothing here keeps state, but the machine needs at least one row, since reel and row come
 * from dividing by it.
 */
#include "rules/line/path.hpp"

#include <algorithm>
#include <cstdlib>

namespace jamboree::rules {

namespace {
int reelOf(int cell, MachineSize m) { return cell / m.rows; }
int rowOf(int cell, MachineSize m) { return cell % m.rows; }
bool inside(int cell, MachineSize m) { return cell >= 0 && cell < m.reels * m.rows; }
int sign(int x) { return (x > 0) - (x < 0); }
}  // namespace

Path sortedByReel(Path path, MachineSize machine) {
  // An insertion sort: stable, and a path is a few cells long.
  for (std::size_t i = 1; i < path.size(); ++i) {
    int cell = path[i];
    std::size_t j = i;
    // The strict comparison leaves two cells of one reel in the order they were given.
    for (; j > 0 && reelOf(cell, machine) < reelOf(path[j - 1], machine); --j) path[j] = path[j - 1];
    path[j] = cell;
  }
  return path;
}

bool isLineShape(const Path& path, MachineSize machine) {
  if (static_cast<int>(path.size()) != machine.reels) return false;
  for (int cell : path)
    if (!inside(cell, machine)) return false;
  // Read in reel order without sorting a copy: every search scores many lines.
  auto rowOn = [&](int reel) {
    int row = -1, found = 0;
    for (int cell : path)
      if (reelOf(cell, machine) == reel) row = rowOf(cell, machine), ++found;
    // A reel with no cell or with two gives -1, which the loop below takes as a failure, so a
    // repeated cell is caught here too.
    return found == 1 ? row : -1;
  };
  int last = -1;
  for (int reel = 0; reel < machine.reels; ++reel) {
    int row = rowOn(reel);
    if (row < 0) return false;
    if (reel > 0 && std::abs(row - last) > 1) return false;
    last = row;
  }
  return true;
}

Path practiceLine(const Run& run, const Catalog& catalog) {
  if (!run.practice) return {};
  const PracticeSpin* script = catalog.practiceSpin(run.spins);
  if (!script || static_cast<int>(script->rows.size()) != run.rows ||
      static_cast<int>(script->line.size()) != run.reels)
    return {};
  Path line;
  // Script rows count from 1, hence the minus one: with three rows, reel 2 and row 1 give cell 2 *
  // 3 + 1 - 1 = 6.
  for (int reel = 0; reel < run.reels; ++reel) line.push_back(reel * run.rows + script->line[static_cast<std::size_t>(reel)] - 1);
  return line;
}

bool isValidLine(const Run& run, const Path& path, const Catalog& catalog, const Modifiers& mods) {
  MachineSize machine{run.reels, run.rows};
  if (!isLineShape(path, machine)) return false;
  auto through = [&](int cell) { return std::find(path.begin(), path.end(), cell) != path.end(); };
  for (int heart : run.fight.hearts)
    if (!through(heart)) return false;
  for (int cell : practiceLine(run, catalog))
    if (!through(cell)) return false;
  if (mods.straight)
    for (int cell : path)
      if (rowOf(cell, machine) != rowOf(path[0], machine)) return false;
  return true;
}

std::vector<Path> allLines(MachineSize machine) {
  std::vector<Path> paths;
  for (int row = 0; row < machine.rows; ++row) paths.push_back({row});
  for (int reel = 1; reel < machine.reels; ++reel) {
    // Every path grows by one reel a round: three rows give 3 paths, then 7, then 17 for three
    // reels.
    std::vector<Path> next;
    for (const Path& p : paths) {
      int row = rowOf(p.back(), machine);
      for (int step : {-1, 0, 1}) {
        int r = row + step;
        if (r < 0 || r >= machine.rows) continue;
        Path q = p;
        q.push_back(reel * machine.rows + r);
        next.push_back(std::move(q));
      }
    }
    paths = std::move(next);
  }
  return paths;
}

// A drag that does not fit leaves the path as it was, while a tap that does not fit starts again
// from the tapped cell.
Path extendPath(const Path& path, int cell, MachineSize m, bool dragging) {
  if (!inside(cell, m)) return path;
  if (path.empty()) return Path{cell};
  int last = path.back();
  if (cell == last) return path;
  bool hasPrev = path.size() >= 2;
  int prev = hasPrev ? path[path.size() - 2] : -1;
  if (dragging && reelOf(cell, m) == reelOf(last, m)) {
    if (!hasPrev) return Path{cell};
    if (std::abs(rowOf(cell, m) - rowOf(prev, m)) <= 1) {
      Path p = path;
      p.back() = cell;
      return p;
    }
    return path;
  }
  // Dragging back one reel drops the last cell; the inner call then ends in one of the cases
  // above, so this goes one level deep.
  if (dragging && hasPrev && reelOf(cell, m) == reelOf(prev, m)) {
    Path shorter(path.begin(), path.end() - 1);
    return extendPath(shorter, cell, m, dragging);
  }
  auto at = std::find(path.begin(), path.end(), cell);
  // A tap on a cell of the path cuts it there: tapping 4 in 0, 4, 8 leaves 0, 4.
  if (at != path.end()) return dragging ? path : Path(path.begin(), at + 1);
  // The first two cells fix which way a path runs; 0 means a single cell, which may still grow
  // either way.
  int direction = path.size() >= 2 ? sign(reelOf(path[1], m) - reelOf(path[0], m)) : 0;
  int step = reelOf(cell, m) - reelOf(last, m);
  bool next = std::abs(step) == 1 && std::abs(rowOf(cell, m) - rowOf(last, m)) <= 1 &&
              static_cast<int>(path.size()) < m.reels && (direction == 0 || step == direction);
  if (next) {
    Path p = path;
    p.push_back(cell);
    return p;
  }
  return dragging ? path : Path{cell};
}

Path stepPath(const Path& path, const std::string& key, MachineSize m) {
  if (path.empty()) {
    if (key == "back") return path;
    int row = m.rows / 2 + (key == "up" ? -1 : key == "down" ? 1 : 0);
    // The clamp matters on short reels: with two rows the middle is 1, and "down" would otherwise
    // start at row 2.
    row = std::clamp(row, 0, m.rows - 1);
    return Path{row};
  }
  if (key == "back") return Path(path.begin(), path.end() - 1);
  int last = path.back();
  if (key == "on") {
    if (static_cast<int>(path.size()) >= m.reels) return path;
    // A lone cell on the last reel heads left, as no reel lies to its right.
    int direction = path.size() >= 2 ? sign(reelOf(path[1], m) - reelOf(path[0], m))
                                     : (reelOf(path[0], m) == m.reels - 1 ? -1 : 1);
    int reel = reelOf(last, m) + direction;
    if (reel < 0 || reel >= m.reels) return path;
    Path p = path;
    p.push_back(reel * m.rows + rowOf(last, m));
    return p;
  }
  if (key == "up" || key == "down") {
    int row = rowOf(last, m) + (key == "up" ? -1 : 1);
    if (row < 0 || row >= m.rows) return path;
    // The moved cell is the path's end, so the cell before it is the one neighbour to check.
    if (path.size() >= 2 && std::abs(row - rowOf(path[path.size() - 2], m)) > 1) return path;
    Path p = path;
    p.back() = reelOf(last, m) * m.rows + row;
    return p;
  }
  return path;
}

}  // namespace jamboree::rules
