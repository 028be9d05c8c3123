// Feeds arbitrary text to the sheet reader: it must compile or stop with a
// sheet error, never crash. A sheet that compiles is then used the way the
// engine uses it: nodes styled, transitions and animations played, inline
// styles and tuning blocks read from the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "decl/css/css.hpp"
#include "decl/css/tokens.hpp"

using namespace jamboree::css;

namespace {

const Registry& props() {
  static Registry r = [] {
    Registry out;
    defineSharedProps(out);
    return out;
  }();
  return r;
}

template <typename F>
void expectSheetErrorsOnly(F&& run) {
  try {
    run();
  } catch (const SheetError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  // The block cache would otherwise keep every input alive.
  clearBlockCache();

  expectSheetErrorsOnly([&] { rootVariables(text); });
  expectSheetErrorsOnly([&] { parseInlineStyle(text, "/fuzz", props()); });
  expectSheetErrorsOnly([&] { parseAnimations(text); });
  expectSheetErrorsOnly([&] { parseTransitions(text, props()); });
  expectSheetErrorsOnly([&] { parseEasing(text); });
  expectSheetErrorsOnly([&] {
    auto block = TuningBlock::read("fuzz.css", text, ".a");
    for (auto& [name, value] : block.variables()) {
      expectSheetErrorsOnly([&] { block.number(name); });
      expectSheetErrorsOnly([&] { block.color(name); });
    }
  });

  SheetPtr sheet;
  expectSheetErrorsOnly([&] { sheet = compileSheet(text, {{"--touch-size", "44px"}}, props()); });
  if (!sheet) return 0;

  // A small tree whose classes come from the sheet's own selectors.
  std::vector<std::string> classes;
  for (auto& rule : sheet->rules())
    for (auto& c : rule.rule->chain)
      for (auto& cls : c.classes)
        if (classes.size() < 8) classes.push_back(cls);
  std::vector<std::string> types = {"panel", "button", "text"};
  std::vector<Element> path;
  std::vector<Computed> styles;
  Motion motion;
  for (std::size_t depth = 0; depth < 4; depth++) {
    std::span<const std::string> some(classes.data(), std::min(classes.size(), depth * 2 + 1));
    path.push_back({types[depth % types.size()], some});
    expectSheetErrorsOnly([&] {
      Computed c = cascade(*sheet, path, styles.empty() ? nullptr : &styles.back());
      if (c.size() != props().size()) std::abort();
      Computed shown = c;
      restyleMotion(motion, *sheet, styles.empty() ? c : styles.back(), c, shown, false);
      for (int tick = 0; tick < 5; tick++) {
        advanceMotion(motion, 0.13);
        showValues(motion, props(), c, shown);
      }
      replayMotion(motion);
      styles.push_back(std::move(c));
    });
    if (styles.size() != depth + 1) break;
  }
  return 0;
}
