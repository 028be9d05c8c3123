// Options for laying out a screen document in a test: the shared document and
// sheet, the headless platform's text, blank pictures of one size, and a
// window of the given size.
#pragma once
#include <memory>
#include <string>

#include "decl/css/tokens.hpp"
#include "decl/engine/screen_ui.hpp"
#include "platform/headless/headless.hpp"

namespace jamboree::screens::testing {

inline decl::ScreenUiOptions documentOptions(platform::headless::HeadlessPlatform& platform, float w = 390,
                                             float h = 844, float picture = 96) {
  decl::ScreenUiOptions o;
  o.sharedDocument = "kdl:src\\screens\\shared.kdl";
  o.sharedSheet = std::string(css::sharedSheetText());
  o.ui.raster = &platform.text();
  o.ui.texture = [picture](const std::string&) { return std::make_shared<render::Texture>(picture, picture); };
  o.ui.viewport = [w, h] { return decl::Viewport{w, h, 44, {}}; };
  return o;
}

}  // namespace jamboree::screens::testing
