/*
 * Turns a symbol's words into small labelled pills and draws them. lineWordTags walks the visible
 * grid, keeps the cells that are on the picked line or could extend it, and has wordTags work out
 * each one's kind, text and colour token. wordTagStack turns one cell's list into nodes and passes
 * each kind to tagIcon for its picture. The two halves share only those strings, so a kind that
 * tagIcon does not name is drawn with the respin arrow.
 */
#include "view/fight/word_tags.hpp"

#include <algorithm>
#include <cmath>

#include "decl/css/tokens.hpp"
#include "rules/line/path.hpp"
#include "rules/line/score.hpp"
#include "rules/tuning.hpp"
#include "view/atlas.hpp"
#include "view/render/graphics.hpp"
#include "view/render/text.hpp"

namespace jamboree::view {

namespace {

// A step of 17 against a height of 16 leaves one unit between stacked pills.
constexpr float kPillH = 16, kTextPx = 10, kStep = 17, kIcon = 10;
constexpr const char* kLuck = "--tile-luck";

std::uint32_t colour(std::string_view token) { return css::token(token).rgb; }

// A tag's icon, white on its pill, centred on (x, y), about 10 units across.
void tagIcon(render::Graphics& g, const std::string& kind, float x, float y) {
  const std::uint32_t w = 0xffffff, ink = colour("--ink");
  const render::StrokeStyle line{1.8f, w, 1};
  if (kind == "boost") {  // an arrow to the right
    g.moveTo(x - 4, y).lineTo(x + 2, y).stroke(line);
    g.poly({x + 4.5f, y, x + 0.5f, y - 3.5f, x + 0.5f, y + 3.5f}).fill(w);
  } else if (kind == "kin") {  // two links of a chain
    g.ellipse(x - 2, y, 3.2f, 2.2f).stroke(line);
    g.ellipse(x + 2, y, 3.2f, 2.2f).stroke(line);
  } else if (kind == "odds") {  // a star
    std::vector<float> pts;
    for (int i = 0; i < 10; ++i) {
      // Ten points 36 degrees apart, starting straight up; even ones lie 4.6 out and odd ones 1.9,
      // which makes five tips.
      const float a = static_cast<float>(i * M_PI / 5 - M_PI / 2), r = i % 2 ? 1.9f : 4.6f;
      pts.push_back(x + r * std::cos(a));
      pts.push_back(y + r * std::sin(a));
    }
    g.poly(pts).fill(w).stroke({0.8f, ink, 1});
  } else if (kind == "next") {  // a rising arrow
    g.moveTo(x - 3.5f, y + 3.5f).lineTo(x + 1.5f, y - 1.5f).stroke(line);
    g.poly({x + 4, y - 4, x - 0.5f, y - 3.5f, x + 3.5f, y + 0.5f}).fill(w);
  } else {  // respin: a circular arrow
    g.arc(x, y, 3.6f, static_cast<float>(-M_PI * 0.35), static_cast<float>(M_PI * 1.35)).stroke(line);
    // The arrowhead sits where the arc starts, so both must keep the same angle and radius.
    const float ex = x + 3.6f * std::cos(static_cast<float>(-M_PI * 0.35)), ey = y + 3.6f * std::sin(static_cast<float>(-M_PI * 0.35));
    g.poly({ex + 2.2f, ey + 1.2f, ex - 1.8f, ey - 1.6f, ex + 1.6f, ey - 2.6f}).fill(w);
  }
}

}  // namespace

// Several words of one kind are merged into a single tag, so a stack holds at most five pills.
std::vector<WordTag> wordTags(const rules::SymbolDef& symbol, int tier, const std::string& tile) {
  using rules::Word;
  std::vector<WordTag> tags;
  if (symbol.has(Word::Boost)) {
    double boost = 1;
    // Boosts multiply where the other words add up: 2 and 1.5 make 3.
    for (const rules::SymbolWord& w : symbol.words)
      if (w.word == Word::Boost) boost *= w.a;
    tags.push_back({"boost", "\u00d7" + shortestNumber(boost), kLuck});
  }
  if (symbol.has(Word::Kin)) {
    // Only kin grows with the tier; the other tags read the same at every tier.
    const double kin = symbol.sum(Word::Kin) * rules::tierMultiplier(tier);
    tags.push_back({"kin", "+" + shortestNumber(kin) + " EACH", tile.empty() ? kLuck : tile});
  }
  if (symbol.has(Word::Odds)) tags.push_back({"odds", shortestNumber(symbol.sum(Word::Odds)) + "%", kLuck});
  if (symbol.has(Word::Next)) tags.push_back({"next", "+" + shortestNumber(symbol.sum(Word::Next)), kLuck});
  if (symbol.has(Word::Respin)) tags.push_back({"respin", "+" + shortestNumber(symbol.sum(Word::Respin)), kLuck});
  return tags;
}

std::vector<std::vector<WordTag>> lineWordTags(const rules::Run& run, const std::vector<int>& line,
                                               const rules::Catalog& catalog,
                                               const std::function<std::string(const std::string& suit)>& tileOf) {
  const rules::Grid grid = rules::visibleGrid(run);
  std::vector<std::vector<WordTag>> out(grid.size());
  // The list still has one empty entry per cell, so it can be indexed by cell even without a line.
  if (line.empty()) return out;
  for (std::size_t c = 0; c < grid.size(); ++c) {
    const rules::Cell& at = grid[c];
    const rules::SymbolDef* d = at ? catalog.symbol(at->kind) : nullptr;
    if (!d || d->dust) continue;
    const int cell = static_cast<int>(c);
    const bool onLine = std::find(line.begin(), line.end(), cell) != line.end();
    // A cell is a candidate only when adding it makes the path exactly one longer: a line of 2
    // must come back as 3.
    const bool candidate = !onLine && rules::extendPath(line, cell, {run.reels, run.rows}, false).size() == line.size() + 1;
    if (!onLine && !candidate) continue;
    out[c] = wordTags(*d, at->tierNumber(), tileOf ? tileOf(d->suit) : std::string());
  }
  return out;
}

std::shared_ptr<render::Node> wordTagStack(render::Node& parent, const std::vector<WordTag>& tags, bool centred) {
  // Nothing is added to the parent here, so callers must expect null.
  if (tags.empty()) return nullptr;
  auto stack = parent.make<render::Node>();
  stack->label = "word-tags";
  auto g = stack->make<render::Graphics>();
  render::TextStyle st;
  st.fontFamily = "Bungee, Impact, sans-serif";
  st.fontSize = kTextPx;
  st.fill = 0xffffff;
  st.stroke = colour("--ink");
  st.strokeWidth = 2.5f;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const WordTag& tag = tags[i];
    // Bungee's capitals run about 0.7 of the size wide, its "%" wider.
    const float chars = static_cast<float>(tag.text.size()) + (tag.text.find('%') != std::string::npos ? 0.5f : 0);
    // Left pad, icon, gap, text, right pad: "+1" gives 4 + 10 + 2 + 14 + 6 = 36.
    const float w = 4 + kIcon + 2 + kTextPx * 0.7f * chars + 6;
    // Right-aligned pills all end at x = 0 whatever their width.
    const float x = centred ? -w / 2 : -w, y = static_cast<float>(i) * kStep;
    g->roundRect(x, y, w, kPillH, kPillH / 2).fill(colour(tag.colour));
    g->roundRect(x, y, w, kPillH, kPillH / 2).stroke({1.5f, colour("--ink"), 1});
    tagIcon(*g, tag.kind, x + 4 + kIcon / 2, y + kPillH / 2);
    auto text = stack->make<render::Text>(tag.text, st);
    text->anchorY = 0.5f;
    text->x = x + 4 + kIcon + 2;
    text->y = y + kPillH / 2;
  }
  return stack;
}

}  // namespace jamboree::view
