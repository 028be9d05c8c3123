// The unbox document and sheet render the head over a place's box, with and
// without a price, on a phone and on a laptop.
#include <gtest/gtest.h>

#include "decl/css/tokens.hpp"
#include "decl/engine/screen_ui.hpp"
#include "place_fixture.hpp"
#include "platform/headless/headless.hpp"
#include "screens/shared/elements.hpp"
#include "screens/unbox/unbox_screen.hpp"

// Declared outside the namespaces on purpose: inside them it would name a different variable and
// fail to link. As a const at namespace scope it also needs extern to be visible from another
// source file.
extern const char* const kUnboxSheet;

namespace jamboree::screens {
namespace {

TEST(UnboxDocument, TheHeadRendersOnAPhoneAndALaptop) {
  const content::Content& c = testing::shippedContent();
  registerSharedElements({});
  platform::headless::HeadlessPlatform platform;
  for (auto [w, h] : std::vector<std::pair<float, float>>{{390, 844}, {1152, 720}}) {
    // The list and the layer are declared before the ui that is built on them, so they are
    // destroyed after it.
    decl::ScreenUis list;
    auto layer = std::make_shared<render::Node>();
    decl::ScreenUiOptions o;
    o.sharedDocument = "kdl:src\\screens\\shared.kdl";
    o.sharedSheet = std::string(css::sharedSheetText());
    o.ui.raster = &platform.text();
    // Every image name gets the same blank 96 by 96 texture, so the test needs no picture files.
    o.ui.texture = [](const std::string&) { return std::make_shared<render::Texture>(96.0f, 96.0f); };
    o.ui.viewport = [w, h] { return decl::Viewport{w, h, 44, {}}; };
    decl::ScreenUi ui(list, "unbox", "kdl:src\\screens\\unbox.kdl", kUnboxSheet, *layer, o);
    for (const char* place : {"trading-post", "cursed-mine", "outlaw-hideout"}) {
      SCOPED_TRACE(::testing::Message() << place << " at " << w << "x" << h);
      rules::RunPtr at = testing::rideIn(testing::atFork(place), place);
      // Nothing is checked about the look, only that building, showing and half a second of
      // ticking do not throw. The ui is kept from place to place, so show also has to replace the
      // tree before it.
      EXPECT_NO_THROW({
        ui.show(unboxTree({*at, c, std::string("bag"), false, false, w}));
        list.tick(0.5);
      });
    }
  }
}

}  // namespace
}  // namespace jamboree::screens
