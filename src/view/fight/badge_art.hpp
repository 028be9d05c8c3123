// How a cell's badges look: a row of ink pills, each with its icon, its figure
// and a small star when it may make more, standing on the cell's bottom edge;
// and a bloom's arrow towards a cell it would grow. Drawn in the machine's
// cell units (a cell 106 across, 4 between cells) so that the machine and the
// blast's boulders show them alike.
//
//   auto row = badgeRow(layer, badges);   // origin at the cell's centre
//   bloomArrow(g, cx, cy, 0, 1, 1);       // from the cell at (cx, cy) to the one below
#pragma once
#include <memory>

#include "view/fight/cell_badges.hpp"
#include "view/render/graphics.hpp"
#include "view/render/node.hpp"

namespace jamboree::view {

// One cell's badge row, its origin at the cell's centre, shrunk to fit the
// cell's width; faded badges stand at 0.35. None when the cell shows none.
std::shared_ptr<render::Node> badgeRow(render::Node& parent, const CellBadges& cell);

// A bloom's small arrow from the cell centred at (cx, cy) towards the
// neighbour (dx, dy) reels and rows away; its tip stands in the gap between.
void bloomArrow(render::Graphics& g, float cx, float cy, int dx, int dy, float alpha);

}  // namespace jamboree::view
