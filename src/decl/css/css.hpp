// The sheet language of the UI engine, in one include.
//
// How the engine uses it:
//
//   // once, before any UI: the shared screen code's properties
//   css::defineSharedProps(css::registry());          // or css::defineProp(name, def)
//
//   // per UI (and again when the touch size or host variables change)
//   css::SheetPtr sheet = css::compileSheet(sharedCss + screenCss, {{"--touch-size", "44px"}});
//
//   // per restyled node, walking down from the root with the path of
//   // (type, classes) elements and the parent's values
//   css::Computed next = css::cascade(*sheet, path, &parent.computed, inlineStyle.get());
//   css::restyleMotion(node.motion, *sheet, node.computed, next, node.shown, reducedMotion, log);
//   node.computed = std::move(next);
//
//   // per tick
//   css::advanceMotion(node.motion, dt, log);
//   css::showValues(node.motion, sheet->registry(), node.computed, node.shown);
//
// Faults are css::SheetError with "{where}: {what}; {fix}" messages.
#pragma once
#include "decl/css/cascade.hpp"
#include "decl/css/easing.hpp"
#include "decl/css/error.hpp"
#include "decl/css/motion.hpp"
#include "decl/css/registry.hpp"
#include "decl/css/sheet.hpp"
#include "decl/css/value.hpp"
