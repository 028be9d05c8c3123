// The art contact sheet lays out every frame of a set once, by family, and
// refuses a frame of a family it does not know (so none is left off).
#include <gtest/gtest.h>

#include <set>

#include "platform/headless/headless.hpp"
#include "view/art.hpp"
#include "view/contact_sheet.hpp"
#include "view/render/sprite.hpp"

namespace jamboree::view {
namespace {

using platform::headless::HeadlessPlatform;

// Gathers the textures of the sprites in a tree, the node itself included. A multiset keeps
// repeats, so a picture shown twice can be told from one shown once.
void collect(render::Node& n, std::multiset<const render::Texture*>& out) {
  if (auto* s = dynamic_cast<render::Sprite*>(&n)) out.insert(s->texture.get());
  for (auto& c : n.children()) collect(*c, out);
}

TEST(ContactSheet, ShowsEveryFrameOfEverySetOnceWithinItsWidth) {
  const ArtAtlas* atlas = compiledArtAtlas();
  ASSERT_NE(atlas, nullptr);
  for (auto& [key, set] : atlas->sets) {
    // Each set gets its own platform and store, so no art carries over from the set before.
    HeadlessPlatform platform;
    ArtStore art(platform, atlas, key);
    art.loadSceneArt("sheet", false, false, nullptr);
    auto sheet = buildContactSheet(art, set, platform.text(), 1024);
    EXPECT_EQ(sheet.pictures, static_cast<int>(set.frames.size())) << key;
    std::multiset<const render::Texture*> shown;
    collect(*sheet.node, shown);
    // Textures are matched by address. A count of 0 is a frame left off the sheet and 2 is a frame
    // laid out twice.
    for (auto& [name, frame] : set.frames) EXPECT_EQ(shown.count(art.picture(name).get()), 1u) << key << " " << name;
    auto bounds = sheet.node->bounds(render::Matrix{});
    // Allows half a pixel over the width of 1024 that the sheet was built for.
    EXPECT_LE(bounds.x + bounds.width, 1024.5f) << key;
    EXPECT_GT(sheet.height, 844) << key;
  }
}

TEST(ContactSheet, RefusesAFrameOfAnUnknownFamily) {
  ArtAtlas atlas;
  atlas.names = {"ui-coin", "gadget-thing"};
  ArtSet set;
  set.pages.push_back({"p.webp", "", 1, true, "chrome", 64, 32});
  // The two frames lie side by side on one page of 64 by 32, so only the unknown family can be at
  // fault.
  set.frames["ui-coin"] = {0, 0, 0, 32, 32};
  set.frames["gadget-thing"] = {0, 32, 0, 32, 32};
  atlas.sets["1"] = set;
  HeadlessPlatform platform;
  ArtStore art(platform, &atlas, "1");
  // The error is caught by hand because its exact text is checked, including the family name,
  // gadget, taken from the front of the frame's name.
  try {
    buildContactSheet(art, atlas.sets["1"], platform.text(), 600);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "art sheet: \"gadget-thing\" is of no family the sheet knows; add \"gadget\" to kSheetFamilies");
  }
}

}  // namespace
}  // namespace jamboree::view
