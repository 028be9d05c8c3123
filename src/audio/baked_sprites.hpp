// The sprite table of the baked sheets this build ships with. The web build
// bakes the sheets and writes the table; native builds (tools, tests) ship
// no sheets, so every sound plays live or from the render cache there.
#pragma once
#include "audio/sprite_table.hpp"

namespace jamboree::audio {

const SpriteTable& bakedSprites();

}  // namespace jamboree::audio
