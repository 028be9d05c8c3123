// A text node's style from its shown values: canvas text with strokes, glows
// and colour-tagged runs, or a bitmap digit font where the sheet asks for one.
#include <cmath>

#include "decl/css/registry.hpp"
#include "decl/engine/detail.hpp"

namespace jamboree::decl {
namespace {

using P = css::Prop;

std::string unquote(std::string s) {
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
  return s;
}

// Adds a tag style for every distinct <#rrggbb> run of the text, outlined
// when the sheet gives marks a stroke.
void colourTags(const std::string& text, render::TextStyle& style, std::optional<std::uint32_t> stroke,
                float strokeWidth) {
  for (std::size_t i = text.find("<#"); i != std::string::npos; i = text.find("<#", i + 1)) {
    if (i + 9 > text.size() || text[i + 8] != '>') continue;
    const std::string hex = text.substr(i + 2, 6);
    bool ok = true;
    for (char c : hex) ok = ok && std::isxdigit(static_cast<unsigned char>(c));
    if (!ok) continue;
    render::TagStyle t = render::TagStyle::colour(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
    if (stroke && strokeWidth > 0) {
      t.stroke = stroke;
      t.strokeWidth = strokeWidth;
    }
    style.tagStyles["#" + hex] = t;
  }
}

}  // namespace

void Ui::Impl::setText(UiNode& n) {
  const auto& v = n.shown.values;
  render::TextStyle st;
  st.fontFamily = unquote(v[P::FontFamily].text);
  st.fontSize = std::isnan(v[P::FontSize].v[0]) ? 18.0f : static_cast<float>(v[P::FontSize].v[0]);
  st.fontWeight = v[P::FontWeight].text == "bold" ? 700 : 500;
  st.fill = v[P::FontColor].none ? 0xffffff : v[P::FontColor].rgb;
  const std::string& align = v[P::TextAlign].text;
  st.align = align == "center" ? render::TextAlign::center : align == "right" ? render::TextAlign::right
                                                                               : render::TextAlign::left;
  st.letterSpacing = std::isnan(v[P::LetterSpacing].v[0]) ? 0.0f : static_cast<float>(v[P::LetterSpacing].v[0]);
  st.lineHeight = std::isnan(v[P::LineHeight].v[0]) ? 0.0f : static_cast<float>(v[P::LineHeight].v[0]);
  if (v[P::TextWrap].text == "wrap") {
    st.wordWrap = true;
    st.wordWrapWidth = std::max(1.0f, n.textW);
  }
  if (!v[P::TextStrokeColor].none && v[P::TextStrokeWidth].v[0] > 0) {
    st.stroke = v[P::TextStrokeColor].rgb;
    st.strokeWidth = static_cast<float>(v[P::TextStrokeWidth].v[0]);
  }
  if (auto glow = colorOf(n, ids.textGlowColor); glow && numberOr(n, ids.textGlowSize, 0) > 0) {
    st.dropShadow = true;
    st.shadowColor = *glow;
    st.shadowBlur = static_cast<float>(numberOr(n, ids.textGlowSize, 0));
    st.shadowDistance = 0;
    st.shadowAlpha = 1;
    // The glow reaches past the letters: keep room for it.
    st.padding = std::ceil(1.5f * st.shadowBlur);
  }
  st.fade = colorOf(n, ids.textFade);
  const std::string text = n.text.value_or("");
  const double markWidth = v[P::MarkStrokeWidth].v[0];
  colourTags(text, st, v[P::MarkStrokeColor].none ? std::nullopt : std::optional<std::uint32_t>(v[P::MarkStrokeColor].rgb),
             std::isnan(markWidth) ? 0.0f : static_cast<float>(markWidth));

  // A bitmap digit font when the sheet asks for one and the service has it.
  std::optional<BitmapChoice> font;
  if (v[P::TextRender].text == "bitmap" && o.bitmapFont) {
    BitmapRequest r{st.fontFamily, std::round(st.fontSize), st.fontWeight, st.fill, st.strokeWidth, st.stroke,
                    st.dropShadow ? st.shadowBlur : 0, st.shadowColor, colorOf(n, ids.textFade)};
    font = o.bitmapFont(r);
  }
  const bool wantBitmap = font && font->font;
  if (wantBitmap != n.bitmap) {
    // Swap the scene object in place: same place among its siblings, same wiring.
    render::NodeRef next = wantBitmap ? render::NodeRef(std::make_shared<render::BitmapText>(font->font, text))
                                      : render::NodeRef(std::make_shared<render::Text>());
    next->eventMode = n.el->eventMode;
    render::Node* parent = n.el->parent();
    if (parent) {
      std::size_t at = 0;
      for (; at < parent->children().size(); ++at)
        if (parent->children()[at] == n.el) break;
      parent->removeChild(n.el.get());
      parent->addChildAt(next, at);
    }
    unwire(n);
    byEl.erase(n.el.get());
    n.el = next;
    byEl[n.el.get()] = &n;
    n.bitmap = wantBitmap;
    wire(n);
    n.drawn.valid = false;
    for (UiNode* a = n.parent; a; a = a->parent) a->drawn.valid = false;
  }
  if (auto* b = dynamic_cast<render::BitmapText*>(n.el.get())) {
    b->font = font->font;
    b->text = text;
    b->letterSpacing = st.letterSpacing;
    b->tint = font->tinted ? st.fill : 0xffffff;
    return;
  }
  auto* t = static_cast<render::Text*>(n.el.get());
  t->setStyle(st);
  t->setText(text);
}

}  // namespace jamboree::decl
