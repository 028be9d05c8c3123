// The web build's art contact sheet (?sheet=art, and &set=2 for another art
// set): the client starts, loads every page of the set and shows the sheet
// instead of the game. The mouse wheel scrolls it; the page gets
// globalThis.artSheet ({built, width, height, pictures, set}) and
// globalThis.artSheetScroll(y) and globalThis.artSheetState() (the pages in,
// the scroll and the last drawing's counts) for the browser tests.
#pragma once
#include "view/web_entry.hpp"

namespace jamboree::view {

// Whether the page's address asks for the sheet.
bool artSheetWanted();
// Starts `w` (made by makeWebClient with the sheet's set) showing the sheet.
void startArtSheet(WebClient& w);
// The art set the sheet shows ("" for the build's own).
std::string artSheetSet();
// The sheet's state as JSON ("{}" before it is built).
const char* sheetState();

}  // namespace jamboree::view
