/*
 * Reads one scene node into a SceneArt record, taking most measures from a table that pairs
 * property names with member pointers. Width and piece height are required and must be above 0,
 * while the table's measures default to 0 and may not be negative.
 */
#include "content/scene_art.hpp"

#include <utility>

namespace jamboree::content {

KindSchema sceneArtKind() {
  return recordKind<SceneArt>(
      "scene",
      [](Fields& f) {
        SceneArt s;
        s.id = f.id();
        // A new measure needs a member and a row here. The "lot-x" row, for example, makes the
        // loop read that property into s.lotX.
        const std::pair<const char*, double SceneArt::*> measures[] = {
            {"height", &SceneArt::height},           {"wing", &SceneArt::wing},
            {"horizon-y", &SceneArt::horizonY},      {"sky-height", &SceneArt::skyHeight},
            {"end-height", &SceneArt::endHeight},    {"start-height", &SceneArt::startHeight},
            {"foot-height", &SceneArt::footHeight},  {"lot-x", &SceneArt::lotX},
            {"lot-right", &SceneArt::lotRight},      {"lot-y", &SceneArt::lotY},
            {"lot-size", &SceneArt::lotSize},        {"plaza-x", &SceneArt::plazaX},
            {"start-plaza-y", &SceneArt::startPlazaY}, {"plaza-radius", &SceneArt::plazaRadius},
            {"ground-y", &SceneArt::groundY},        {"short-crop", &SceneArt::shortCrop},
            {"fork-y", &SceneArt::forkY},            {"door-y", &SceneArt::doorY},
            {"road-half", &SceneArt::roadHalf},      {"full-height", &SceneArt::fullHeight},
            {"short-height", &SceneArt::shortHeight}, {"lone-height", &SceneArt::loneHeight},
            {"reach-pad", &SceneArt::reachPad},
        };
        s.width = f.number("width", Above{0});
        s.pieceHeight = f.number("piece-height", Above{0});
        for (const auto& [name, field] : measures) s.*field = f.number(name, Default(0), AtLeast{0});
        // Kept out of the table because it has no lower bound: -12 is stored here, but would be an
        // issue in the loop.
        s.plazaY = f.number("plaza-y", Default(0));
        f.noChildren();
        return s;
      },
      false);
}

}  // namespace jamboree::content
