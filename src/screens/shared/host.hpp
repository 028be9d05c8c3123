// What every screen UI is given by the client: pictures from the art store,
// text measured by the platform, the design space with its touch size and
// bleed, and the debug log.
#pragma once
#include <string>

#include "decl/engine/screen_ui.hpp"
#include "screens/shared/bitmap_faces.hpp"
#include "view/silhouettes.hpp"
#include "view/client/client.hpp"

namespace jamboree::screens {

// The key of the shared document in the content registry.
inline constexpr const char* kSharedDocument = "kdl:src\\screens\\shared.kdl";

// With `faces`, texts that ask for bitmap digit fonts get them from there;
// with `silhouettes`, sprites with `silhouette-bake` show baked pictures.
decl::ScreenUiOptions screenUiOptions(view::Client& client, bool top = false, BitmapFaces* faces = nullptr,
                                      view::Silhouettes* silhouettes = nullptr);

}  // namespace jamboree::screens
