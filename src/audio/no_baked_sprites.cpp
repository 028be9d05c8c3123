#include "audio/baked_sprites.hpp"

namespace jamboree::audio {

// Native builds ship no baked sheets.
const SpriteTable& bakedSprites() {
  static const SpriteTable table;
  return table;
}

}  // namespace jamboree::audio
