// Styling nodes: the cascade for what changed, then transitions and
// animations into the values drawn.
#include <algorithm>

#include "decl/css/registry.hpp"
#include "decl/engine/detail.hpp"

namespace jamboree::decl {

// Returns an empty function when there is no log hook. Otherwise the path is captured as text, so
// the logger does not refer to the node, though it does hold on to this Impl.
css::MotionLog Ui::Impl::motionLog(const UiNode& n) {
  if (!o.log) return {};
  return [this, path = Ui::pathOf(n)](const std::vector<std::string>& parts) {
    std::vector<std::string> line{"UI", path};
    line.insert(line.end(), parts.begin(), parts.end());
    log(std::move(line));
  };
}

// Expects `path` to hold the node's ancestors, root first, and leaves it as it found it. Parents
// are handled before children because the cascade reads the parent's computed values.
void Ui::Impl::restyleSubtree(UiNode& n, std::vector<css::Element>& path) {
  path.push_back(css::Element{n.type, n.classes});
  css::InlinePtr inl = n.style ? css::parseInlineStyle(*n.style, Ui::pathOf(n)) : nullptr;
  css::Computed next = css::cascade(*sheet, path, n.parent ? &n.parent->computed : nullptr, inl.get());
  const bool first = !n.styled;
  if (first) {
    n.shown = next;
    ++n.shownVersion;
  }
  // On first styling the previous values are the new ones, so there is no difference to make a
  // transition from. Later this refers to n.computed itself, so `next` may be moved there only
  // after restyleMotion.
  const css::Computed& previous = first ? next : n.computed;
  css::restyleMotion(n.motion, *sheet, previous, next, n.shown, reduced, motionLog(n));
  n.computed = std::move(next);
  n.styled = true;
  n.restyleQueued = false;
  css::Computed shown;
  css::showValues(n.motion, css::registry(), n.computed, shown);
  if (!(shown == n.shown)) {
    // A changed colour, say, needs only paint; a changed layout property sets contentChanged so
    // that tick runs layout as well.
    for (std::size_t i = 0; i < shown.size() && i < n.shown.size(); ++i)
      if (shown.values[i] != n.shown.values[i] && css::isLayoutProp(static_cast<css::PropId>(i))) contentChanged = true;
    if (shown.size() != n.shown.size()) contentChanged = true;
    n.shown = std::move(shown);
    ++n.shownVersion;
  }
  if (first) contentChanged = true;
  if (!css::motionStill(n.motion)) moving.insert(&n);
  n.paintDirty = true;
  ++stats.restyled;
  for (auto& c : n.children) restyleSubtree(*c, path);
  path.pop_back();
}

void Ui::Impl::restyle() {
  std::vector<css::Element> path;
  if (restyleAll) {
    restyleAll = false;
    restyleQueue.clear();
    if (root) restyleSubtree(*root, path);
    return;
  }
  if (restyleQueue.empty()) return;
  std::vector<UiNode*> queue;
  // The queue is emptied up front, but the nodes' flags stay set, as the covered check below
  // relies on them.
  queue.swap(restyleQueue);
  for (UiNode* n : queue) {
    if (!n->restyleQueued) continue;  // covered by an ancestor already
    // Only the highest queued nodes: one under another is covered by it.
    bool covered = false;
    // With a queue of child then parent, the child is skipped here because the parent is still
    // flagged, then styled as part of the parent's subtree. In the opposite order its flag is
    // already cleared.
    for (UiNode* a = n->parent; a; a = a->parent)
      if (a->restyleQueued) covered = true;
    if (covered) continue;
    std::vector<UiNode*> chain;
    for (UiNode* a = n->parent; a; a = a->parent) chain.push_back(a);
    path.clear();
    // The chain was gathered from the nearest ancestor up, so it is walked backwards to give the
    // cascade a root-first path.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) path.push_back(css::Element{(*it)->type, (*it)->classes});
    restyleSubtree(*n, path);
  }
}

void Ui::Impl::replays() {
  std::vector<UiNode*> queue;
  queue.swap(replayQueue);
  std::function<void(UiNode&)> walk = [&](UiNode& n) {
    css::replayMotion(n.motion, motionLog(n));
    if (!css::motionStill(n.motion)) moving.insert(&n);
    for (auto& c : n.children) walk(*c);
  };
  for (UiNode* n : queue) {
    n->replayQueued = false;
    walk(*n);
  }
}

// Returns whether a layout property changed, so that tick can skip layout otherwise. Values are
// taken before the stillness check, so a motion's last value is shown before its node leaves the
// set.
bool Ui::Impl::advanceMotion(double dt) {
  bool layoutChanged = false;
  busyMotion = loopingMotion = false;
  std::vector<UiNode*> still;
  for (UiNode* n : moving) {
    css::advanceMotion(n->motion, dt, motionLog(*n));
    css::Computed shown;
    css::showValues(n->motion, css::registry(), n->computed, shown);
    if (!(shown == n->shown)) {
      for (std::size_t i = 0; i < shown.size() && i < n->shown.size(); ++i)
        if (shown.values[i] != n->shown.values[i] && css::isLayoutProp(static_cast<css::PropId>(i)))
          layoutChanged = true;
      n->shown = std::move(shown);
      ++n->shownVersion;
      n->paintDirty = true;
    }
    if (css::motionBusy(n->motion)) busyMotion = true;
    if (css::motionLooping(n->motion)) loopingMotion = true;
    if (css::motionStill(n->motion)) still.push_back(n);
  }
  // Erased after the loop, since erasing the current node inside it would invalidate the iterator.
  for (UiNode* n : still) moving.erase(n);
  motionRunning = !moving.empty();
  return layoutChanged;
}

}  // namespace jamboree::decl
