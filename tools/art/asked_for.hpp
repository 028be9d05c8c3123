// The pictures the game asks for: every name a content record, a screen
// document or a view's code names, so that the art build can refuse to ship
// without one of them.
#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace jamboree::art {

// Picture name -> the first file (relative to root) that asks for it.
//  - content/*.kdl: symbol-<id> for every symbol, charm-<id> for every charm
//    without a pic=, outlaw-<id> and outlaw-<id>-full for every outlaw,
//    building-<building> for every place, medal-<suit> for every suit, and
//    every pic=, portrait=, picture= and texture= anywhere;
//  - src/screens/*.kdl: those properties and the first value of `sprite` nodes;
//  - src/screens/*.css: the picture of every panel-art;
//  - src/view/** and src/screens/** C++: picture("...") and pictureSize("...")
//    with a whole picture name of a picture family (ui-coin, tile-socket...).
// Throws std::runtime_error naming a document that does not parse.
std::map<std::string, std::string> askedForPictures(const std::filesystem::path& root);

// Whether a text is a whole picture name of one of the game's families.
bool isPictureName(const std::string& text);

}  // namespace jamboree::art
