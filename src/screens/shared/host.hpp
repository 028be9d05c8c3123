// What every screen UI is given by the client: pictures from the art store,
// text measured by the platform, the design space with its touch size and
// bleed, and the debug log.
#pragma once
#include "decl/engine/screen_ui.hpp"
#include "view/client/client.hpp"

namespace jamboree::screens {

// The key of the shared document in the content registry.
inline constexpr const char* kSharedDocument = "kdl:src\\screens\\shared.kdl";

decl::ScreenUiOptions screenUiOptions(view::Client& client, bool top = false);

}  // namespace jamboree::screens
