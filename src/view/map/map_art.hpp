// The map's painted street, as the custom element `map-street`: an old
// survey map of Main Street on parchment (stains and darkened edges), the
// road's broken ink edges, the survey title and compass at the far end, the
// town gate at the foot, desert doodles beside the road, dashed survey lots,
// and the red route: the road ridden (dashed and worn), the roads to the
// fork's places, and the leg ahead with its arrow. Props: `street` (the fork
// counts joined by "."), `route` (the route's points as the map screen writes
// them) and `beaten`.
#pragma once

namespace jamboree::view {

// Registers `map-street` (before the map's UI is created).
void registerMapElements();

}  // namespace jamboree::view
