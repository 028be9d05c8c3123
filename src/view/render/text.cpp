/*
 * Turns styled strings into textured quads in two ways. Text splits tagged text into styled
 * pieces, breaks them into lines, scales the result to pixels and has it rasterised into a
 * rectangle of the shared pages, or into its own texture when the pages give none. BitmapText
 * instead draws one quad per glyph from a set that BitmapFont paints once. Both work lazily:
 * setters only mark state dirty, and draw lays out or repaints when the content, resolution, GPU
 * context or page rectangle is no longer current. Layout stays in design units throughout; pixels
 * appear only when a paint job is built.
 */
#include "view/render/text.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "view/render/context.hpp"
#include "view/render/text_atlas.hpp"

namespace jamboree::render {

using platform::Font;
using platform::TextRun;

namespace {

// Measuring crosses into the browser: remember answers.
float measureCached(platform::TextRaster& raster, const Font& f, const std::string& s, float spacing) {
  // One cache serves the whole program and holds widths from a single rasteriser, so meeting a
  // different one empties it.
  static std::unordered_map<std::string, float> cache;
  static platform::TextRaster* owner = nullptr;
  if (owner != &raster) {
    cache.clear();
    owner = &raster;
  }
  // Keeps changing texts, such as counters, from growing the cache without bound. Dropping
  // everything is harmless because widths are returned by value and are simply measured again.
  if (cache.size() > 20000) cache.clear();
  // Everything that affects the width must be in the key. The string goes last, so whatever
  // characters it holds cannot run into the other fields.
  std::string key = f.family + '\x1f' + std::to_string(f.size) + '\x1f' + std::to_string(f.weight) +
                    (f.italic ? "i" : "n") + std::to_string(spacing) + '\x1f' + s;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  float w = raster.measure(f, s, spacing);
  cache.emplace(std::move(key), w);
  return w;
}

struct Piece {
  std::string text;
  Font font;
  std::uint32_t fill;
  float strokeWidth = -1;  // below 0: the text's own stroke
  std::uint32_t stroke = 0;
};

// Splits tagged text into pieces with their styles. Tags not in the style's
// table are kept as text.
std::vector<Piece> parseTags(const std::string& text, const TextStyle& style) {
  std::vector<Piece> out;
  // An open tag with the complete style in force inside it. Each level starts as a copy of the one
  // around it, so a nested tag overrides only what it sets and closing it brings the outer style
  // back.
  struct Level {
    Font font;
    std::uint32_t fill;
    std::string tag;
    float strokeWidth = -1;
    std::uint32_t stroke = 0;
  };
  Font base{style.fontFamily, style.fontSize, style.fontWeight, style.italic};
  std::vector<Level> stack{{base, style.fill, "", -1, 0}};
  std::string cur;
  // Ends the current piece with the style on top of the stack, so it has to run before the stack
  // changes. Empty pieces are dropped, which means an empty text yields no pieces at all.
  auto push = [&] {
    const Level& l = stack.back();
    if (!cur.empty()) out.push_back({cur, l.font, l.fill, l.strokeWidth, l.stroke});
    cur.clear();
  };
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<' && !style.tagStyles.empty()) {
      auto close = text.find('>', i);
      if (close != std::string::npos) {
        // Reading i + 1 stays in range because a '>' was found after i. The flag also counts as 0
        // or 1 below, to skip the slash: "</b>" and "<b>" both give the name "b".
        bool ending = text[i + 1] == '/';
        std::string name = text.substr(i + 1 + ending, close - i - 1 - ending);
        auto it = style.tagStyles.find(name);
        if (it != style.tagStyles.end()) {
          push();
          if (ending) {
            // The bottom level is never popped, and a closing tag pops only when it matches the
            // innermost open one. A known closing tag that does not match vanishes from the text
            // without changing the style.
            if (stack.size() > 1 && stack.back().tag == name) stack.pop_back();
          } else {
            Level l = stack.back();
            l.tag = name;
            const TagStyle& t = it->second;
            if (t.fill) l.fill = *t.fill;
            if (t.weight) l.font.weight = *t.weight;
            if (t.fontSize) l.font.size = *t.fontSize;
            if (t.fontFamily) l.font.family = *t.fontFamily;
            if (t.stroke && t.strokeWidth > 0) {
              l.strokeWidth = t.strokeWidth;
              l.stroke = *t.stroke;
            }
            stack.push_back(l);
          }
          i = close + 1;
          continue;
        }
      }
    }
    // For an unknown tag only the '<' is taken here. The scan goes on right behind it, so a known
    // tag that starts before the same '>' is still found.
    cur += text[i++];
  }
  push();
  return out;
}

}  // namespace

// The lead byte gives the length, and 0x7f >> len masks off its marker bits. For C3 A9, len is 2,
// C3 & 1F is 3, and (3 << 6) | 29 gives E9 (all hex). A byte that cannot lead a sequence comes out
// as its own value, and a sequence cut off by the end of the string gives the bits read so far.
std::vector<std::uint32_t> decodeUtf8(std::string_view s) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    std::uint32_t cp = len == 1 ? c : c & (0x7f >> len);
    for (int k = 1; k < len && i + k < s.size(); k++) cp = (cp << 6) | (s[i + k] & 0x3f);
    out.push_back(cp);
    i += len;
  }
  return out;
}

// Line height and ascent come from the base font alone, so a tag with a larger font does not make
// its line taller. The line being filled carries over from piece to piece; only a newline or a
// wrap ends it.
TextLayout layoutText(platform::TextRaster& raster, const std::string& text, const TextStyle& style) {
  TextLayout out;
  Font base{style.fontFamily, style.fontSize, style.fontWeight, style.italic};
  auto m = raster.metrics(base);
  out.ascent = m.ascent;
  out.lineHeight = style.lineHeight > 0 ? style.lineHeight : m.ascent + m.descent;
  const float sp = style.letterSpacing;
  const bool wrap = style.wordWrap && style.wordWrapWidth > 0;

  TextLayout::Line line;
  // Appends to the current line. A new run starts at the width reached so far, and a joined run
  // keeps its old x, so the widths of the parts must be added in order.
  auto addText = [&](const std::string& s, const Piece& p) {
    if (s.empty()) return;
    float w = measureCached(raster, p.font, s, sp);
    // Join with the previous run when it has the same look.
    const auto same = [&](const TextRun& r) {
      return r.font == p.font && r.fill == p.fill && r.strokeWidth == p.strokeWidth && r.stroke == p.stroke;
    };
    if (!line.runs.empty() && same(line.runs.back())) {
      line.runs.back().text += s;
    } else {
      TextRun r;
      r.x = line.width;
      r.text = s;
      r.font = p.font;
      r.fill = p.fill;
      r.strokeWidth = p.strokeWidth;
      r.stroke = p.stroke;
      r.letterSpacing = sp;
      line.runs.push_back(r);
    }
    line.width += w;
  };
  auto endLine = [&] {
    // Trailing blanks do not count towards the width.
    while (!line.runs.empty() && !line.runs.back().text.empty() && line.runs.back().text.back() == ' ') {
      auto& r = line.runs.back();
      // Takes off the difference between the run with and without its last blank, so letter
      // spacing is accounted for as the rasteriser measures it. A run that becomes empty is
      // removed, and trimming continues in the run before it.
      float before = measureCached(raster, r.font, r.text, sp);
      r.text.pop_back();
      line.width -= before - measureCached(raster, r.font, r.text, sp);
      if (r.text.empty()) line.runs.pop_back();
    }
    out.lines.push_back(std::move(line));
    line = {};
  };

  for (auto& piece : parseTags(text, style)) {
    std::size_t i = 0;
    while (i <= piece.text.size()) {
      auto nl = piece.text.find('\n', i);
      std::string part = piece.text.substr(i, nl == std::string::npos ? std::string::npos : nl - i);
      if (!wrap) {
        addText(part, piece);
      } else {
        // Words and the blanks after them; a word that does not fit goes to the next line.
        std::size_t j = 0;
        while (j < part.size()) {
          std::size_t end = part.find(' ', j);
          std::size_t next = end == std::string::npos ? part.size() : part.find_first_not_of(' ', end);
          if (next == std::string::npos) next = part.size();
          std::string word = part.substr(j, (end == std::string::npos ? part.size() : end) - j);
          float ww = measureCached(raster, piece.font, word, sp);
          // Only the word is tested, not the blanks after it, since endLine trims those anyway.
          // With a wrap width of 100 and 70 already used, a word of 30 stays and one of 35 moves
          // down. The small tolerance absorbs rounding in the summed widths. A word wider than the
          // limit stays whole, and the check for width above 0 avoids an empty line before it.
          if (line.width > 0 && line.width + ww > style.wordWrapWidth + 0.01f) endLine();
          addText(part.substr(j, next - j), piece);
          j = next;
        }
      }
      if (nl == std::string::npos) break;
      endLine();
      i = nl + 1;
    }
  }
  // Closes the last line even when nothing is on it, so an empty text still has one line of height
  // and "a\n" has two.
  endLine();
  for (auto& l : out.lines) out.width = std::max(out.width, l.width);
  out.height = out.lineHeight * static_cast<float>(out.lines.size());
  return out;
}

// Setting the same text again keeps the layout and the painted pixels, so callers may do it every
// frame.
void Text::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  layoutDirty_ = paintDirty_ = true;
}

void Text::setStyle(const TextStyle& style) {
  if (style == style_) return;
  style_ = style;
  layoutDirty_ = paintDirty_ = true;
}

// The returned reference is to the cached layout and changes with the next layout after setText or
// setStyle.
const TextLayout& Text::layout(platform::TextRaster& raster) {
  if (layoutDirty_) {
    layout_ = layoutText(raster, text_, style_);
    layoutDirty_ = false;
    paintDirty_ = true;
  }
  return layout_;
}

float Text::width(platform::TextRaster& raster) { return layout(raster).width + style_.strokeWidth; }
float Text::height(platform::TextRaster& raster) { return layout(raster).height + style_.strokeWidth; }

Rect Text::ownBounds() const {
  // Bounds are known after the first layout; before it the text has no size.
  float w = layout_.width + style_.strokeWidth, h = layout_.height + style_.strokeWidth;
  return {-anchorX * w, -anchorY * h, w, h};
}

void Text::draw(RenderContext& ctx, const Matrix& m, float alpha, std::uint32_t tint) {
  const TextLayout& lay = layout(ctx.text);
  if (lay.width <= 0 || alpha <= 0) return;
  // Paint at the pixel density the text is shown at, so it stays sharp when scaled.
  float scale = std::sqrt(std::abs(m.a * m.d - m.b * m.c));
  // The square root of the determinant is the mean scale of the matrix. Rounding up to quarter
  // steps lets an animated scale reuse one painting for a while: 1.1 gives 4.4, then 5, then 1.25.
  float res = std::clamp(std::ceil(scale * 4) / 4, 0.25f, 8.f);
  const float half = style_.strokeWidth / 2;
  float shadowPad = style_.padding;
  if (style_.dropShadow) shadowPad = std::max(shadowPad, style_.shadowDistance + style_.shadowBlur * 2);
  // Half the stroke lies outside the letters and is already part of ownBounds; shadowPad is not.
  // That is why the quad below moves out by shadowPad only.
  float pad = half + shadowPad;
  float w = lay.width + 2 * pad, h = lay.height + 2 * pad;
  int pw = std::max(1, static_cast<int>(std::ceil(w * res)));
  int ph = std::max(1, static_cast<int>(std::ceil(h * res)));

  const bool same = !paintDirty_ && res == paintedResolution_;
  const bool onPage = same && entry_ && entry_->resident();
  const bool ownValid = same && !entry_ && source_ && paintedGeneration_ == ctx.generation &&
                        source_->pixelWidth == pw && source_->pixelHeight == ph;
  // A text that found the shared pages full tries again once space was freed there.
  const bool retry = ownValid && ownForRoom_ && ctx.atlas && ctx.atlas->version() != atlasVersion_;
  // Afterwards either entry_ or source_ holds the text. On a mere retry ownValid is still true,
  // which lets paint fall back on the existing texture.
  if (!onPage && (!ownValid || retry)) paint(ctx, makeJob(lay, res, pad, pw, ph), res, ownValid);

  Rect b = ownBounds();
  // The texture reaches past the bounds by the shadow's padding.
  float x0 = b.x - shadowPad, y0 = b.y - shadowPad;
  // Uses the rounded pixel size rather than w and h, so texels keep their scale. A width of 10.3
  // at 1.25 needs 12.875 pixels, so 13 are painted and the quad is 10.4 wide.
  float x1 = x0 + pw / res, y1 = y0 + ph / res;
  Point p[4] = {m.apply(x0, y0), m.apply(x1, y0), m.apply(x1, y1), m.apply(x0, y1)};
  // Tint and alpha go into the quad's colour, so changing them needs no repaint.
  if (entry_) {
    ctx.atlas->touch(*entry_);
    float u0, v0, u1, v1;
    entry_->uv(u0, v0, u1, v1);
    ctx.batcher.quad(entry_->texture(), p, u0, v0, u1, v1, packColor(tint, alpha));
  } else {
    ctx.batcher.quad(source_->id, p, 0, 0, 1, 1, packColor(tint, alpha));
  }
}

// Converts the layout from design units to pixels, with y as the baseline of each line. In a
// layout 100 wide, a line of 60 is shifted by 20 when centred and by 40 when right-aligned.
TextJob Text::makeJob(const TextLayout& lay, float res, float pad, int pw, int ph) const {
  TextJob job;
  job.width = pw;
  job.height = ph;
  float y = pad + lay.ascent;
  for (auto& line : lay.lines) {
    float off = 0;
    if (style_.align == TextAlign::center) off = (lay.width - line.width) / 2;
    if (style_.align == TextAlign::right) off = lay.width - line.width;
    for (std::size_t i = 0; i < line.runs.size(); ++i) {
      // A copy, because the cached layout must stay in design units for the next resolution.
      auto r = line.runs[i];
      // A run extends to the start of the next one, or to the end of the line for the last.
      r.width = ((i + 1 < line.runs.size() ? line.runs[i + 1].x : line.width) - r.x) * res;
      r.x = (r.x + off + pad) * res;
      r.y = y * res;
      r.font.size *= res;
      r.letterSpacing *= res;
      if (r.strokeWidth >= 0) r.strokeWidth *= res;
      // The fade spans the whole block, so all lines share one gradient.
      if (style_.fade) {
        r.fade = true;
        r.fadeColor = *style_.fade;
        r.fadeTop = pad * res;
        r.fadeBottom = (pad + lay.height) * res;
      }
      job.runs.push_back(std::move(r));
    }
    y += lay.lineHeight;
  }
  auto& paint = job.paint;
  paint.strokeWidth = style_.strokeWidth * res;
  paint.stroke = style_.stroke;
  paint.shadow = style_.dropShadow;
  paint.shadowColor = style_.shadowColor;
  paint.shadowAlpha = style_.shadowAlpha;
  paint.shadowBlur = style_.shadowBlur * res;
  // The angle is in radians. The default 0.5236 with distance 4 at resolution 2 gives about 6.9
  // across and 4 down.
  paint.shadowDx = std::cos(style_.shadowAngle) * style_.shadowDistance * res;
  paint.shadowDy = std::sin(style_.shadowAngle) * style_.shadowDistance * res;
  return job;
}

void Text::paint(RenderContext& ctx, const TextJob& job, float res, bool ownValid) {
  // Has to be read before paintedGeneration_ is overwritten below.
  const bool oldContext = paintedGeneration_ != ctx.generation;
  paintDirty_ = false;
  paintedResolution_ = res;
  paintedGeneration_ = ctx.generation;
  const int pw = job.width, ph = job.height;

  // The old rectangle is freed when the frame ends; the new one is painted now.
  entry_.reset();
  if (ctx.atlas) {
    // Read before add, so any version change from here on makes draw try the pages again.
    const std::uint64_t before = ctx.atlas->version();
    entry_ = ctx.atlas->add(job);
    if (entry_) {
      rasterCount_++;
      source_.reset();  // a texture of its own is no longer needed
      return;
    }
    // Too large for a page, or no room: a texture of its own, and another try
    // at the pages once something there is freed.
    ownForRoom_ = std::max(pw, ph) <= ctx.atlas->options().largest;
    atlasVersion_ = before;
  }
  // atlasVersion_ is already updated, so the next try waits for another change in the pages.
  if (ownValid) return;  // a second try that found no room: the own texture still shows the text
  rasterCount_++;
  // In the same context and at the same size, the texture is kept and painted over.
  if (!source_ || oldContext || source_->pixelWidth != pw || source_->pixelHeight != ph) {
    if (source_ && oldContext) source_->owned = false;  // died with the old context
    source_ = std::make_shared<TextureSource>();
    source_->id = ctx.gpu.createTexture(pw, ph);
    source_->pixelWidth = pw;
    source_->pixelHeight = ph;
    source_->bin = ctx.bin;
  }
  source_->resolution = res;
  ctx.text.rasterize(ctx.gpu, source_->id, pw, ph, job.runs, job.paint);
}

// ---- Bitmap text ----------------------------------------------------------

void BitmapFont::prepare(RenderContext& ctx) {
  if (entry && entry->resident()) {
    ctx.atlas->touch(*entry);
    return;
  }
  // Unlike Text, a font on its own texture stays there until the context changes. These checks
  // look only at where the glyphs are, so style, chars and resolution must be set before the first
  // call.
  if (!entry && source && generation == ctx.generation) return;
  Font f{style.fontFamily, style.fontSize, style.fontWeight, style.italic};
  auto met = ctx.text.metrics(f);
  ascent = met.ascent;
  lineHeight = style.lineHeight > 0 ? style.lineHeight : met.ascent + met.descent;
  const float pad = padding();
  // Rows of cells, wrapped at 1024 pixels.
  std::vector<platform::TextRun> runs;
  // Invalidates pointers that glyph() returned earlier.
  glyphs_.clear();
  float x = 0, y = 0, rowH = lineHeight + 2 * pad, usedW = 0;
  const float maxW = 1024 / resolution;
  for (auto cp : decodeUtf8(chars)) {
    std::string s;
    if (cp < 0x80) s = static_cast<char>(cp);
    else {
      // Re-encode this code point.
      if (cp < 0x800) s = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3f))};
      else if (cp < 0x10000) s = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3f)), char(0x80 | (cp & 0x3f))};
      else s = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3f)), char(0x80 | ((cp >> 6) & 0x3f)), char(0x80 | (cp & 0x3f))};
    }
    float adv = ctx.text.measure(f, s, 0);
    float cw = std::ceil(adv + 2 * pad);
    // Cells are laid out in design units, so at resolution 2 a row holds 512. The check on x keeps
    // an overwide glyph from leaving an empty row.
    if (x + cw > maxW && x > 0) {
      x = 0;
      y += rowH;
    }
    // A character listed twice is painted twice, and its later cell is the one used.
    glyphs_[cp] = Glyph{{x, y, cw, rowH}, adv};
    platform::TextRun r;
    r.x = (x + pad) * resolution;
    r.y = (y + pad + ascent) * resolution;
    r.text = s;
    r.font = f;
    r.font.size *= resolution;
    r.fill = style.fill;
    // Here the fade spans one row of cells, so each glyph gets the full gradient.
    if (style.fade) {
      r.fade = true;
      r.fadeColor = *style.fade;
      r.fadeTop = (y + pad) * resolution;
      r.fadeBottom = (y + pad + lineHeight) * resolution;
    }
    runs.push_back(r);
    x += cw;
    usedW = std::max(usedW, x);
  }
  TextJob job;
  job.width = std::max(1, static_cast<int>(std::ceil(usedW * resolution)));
  job.height = std::max(1, static_cast<int>(std::ceil((y + rowH) * resolution)));
  job.runs = std::move(runs);
  job.paint.strokeWidth = style.strokeWidth * resolution;
  job.paint.stroke = style.stroke;
  job.paint.shadow = style.dropShadow;
  job.paint.shadowColor = style.shadowColor;
  job.paint.shadowAlpha = style.shadowAlpha;
  job.paint.shadowBlur = style.shadowBlur * resolution;
  job.paint.shadowDx = std::cos(style.shadowAngle) * style.shadowDistance * resolution;
  job.paint.shadowDy = std::sin(style.shadowAngle) * style.shadowDistance * resolution;
  const bool oldContext = generation != ctx.generation;
  generation = ctx.generation;
  // The glyphs share the text pages when they fit, like any text.
  entry.reset();
  if (ctx.atlas && (entry = ctx.atlas->add(job))) {
    source.reset();
    return;
  }
  if (source && oldContext) source->owned = false;  // died with the old context
  source = std::make_shared<TextureSource>();
  source->id = ctx.gpu.createTexture(job.width, job.height);
  source->pixelWidth = job.width;
  source->pixelHeight = job.height;
  source->resolution = resolution;
  source->bin = ctx.bin;
  ctx.text.rasterize(ctx.gpu, source->id, job.width, job.height, job.runs, job.paint);
}

// prepare and draw must get the same value, since it places the glyph in its cell and the cell on
// screen. A stroke of 3 needs 3; a shadow with blur 4 and distance 1.5 needs 2 + 6 = 8, and the
// largest wins.
float BitmapFont::padding() const {
  // Room for the stroke, and 2 plus the shadow's blur for a glow.
  const float stroke = std::ceil(style.strokeWidth / 2 + 1);
  const float shadow = style.dropShadow ? 2 + std::ceil(style.shadowBlur + style.shadowDistance) : 0;
  return std::max({stroke, shadow, std::ceil(style.padding)});
}

platform::TextureId BitmapFont::texture() const {
  if (entry) return entry->texture();
  return source ? source->id : 0;
}

// Needs a prepared font. Frames are in design units, so they are multiplied by the resolution to
// get pixels and then divided by the size of the rectangle or texture: x 14 at resolution 2 is
// pixel 28.
void BitmapFont::uv(const Glyph& g, float& u0, float& v0, float& u1, float& v1) const {
  if (entry) {
    // The glyph's cell inside the font's rectangle of the page.
    float eu0, ev0, eu1, ev1;
    entry->uv(eu0, ev0, eu1, ev1);
    const auto r = entry->rect();
    const float su = (eu1 - eu0) / static_cast<float>(r.w), sv = (ev1 - ev0) / static_cast<float>(r.h);
    u0 = eu0 + g.frame.x * resolution * su;
    v0 = ev0 + g.frame.y * resolution * sv;
    u1 = eu0 + g.frame.right() * resolution * su;
    v1 = ev0 + g.frame.bottom() * resolution * sv;
    return;
  }
  const auto& src = *source;
  const float r = src.resolution;
  u0 = g.frame.x * r / src.pixelWidth;
  v0 = g.frame.y * r / src.pixelHeight;
  u1 = g.frame.right() * r / src.pixelWidth;
  v1 = g.frame.bottom() * r / src.pixelHeight;
}

const BitmapFont::Glyph* BitmapFont::glyph(std::uint32_t cp) const {
  auto it = glyphs_.find(cp);
  return it == glyphs_.end() ? nullptr : &it->second;
}

// Characters without a glyph add nothing, and letter spacing is also counted after the last glyph.
// The font must be set.
float BitmapText::width() const {
  float w = 0;
  for (auto cp : decodeUtf8(text))
    if (auto* g = font->glyph(cp)) w += g->advance + letterSpacing;
  return w;
}

Rect BitmapText::ownBounds() const {
  float w = width(), h = font->lineHeight;
  return {-anchorX * w, -anchorY * h, w, h};
}

void BitmapText::draw(RenderContext& ctx, const Matrix& m, float alpha, std::uint32_t tint) {
  if (!font || text.empty() || alpha <= 0) return;
  // Must come before ownBounds and the glyph lookups, which use the line height and cells it fills
  // in.
  font->prepare(ctx);
  const float pad = font->padding();
  Rect b = ownBounds();
  float x = b.x;
  std::uint32_t color = packColor(tint, alpha);
  const auto texture = font->texture();
  for (auto cp : decodeUtf8(text)) {
    const auto* g = font->glyph(cp);
    if (!g) continue;
    float x0 = x - pad, y0 = b.y - pad;
    Point p[4] = {m.apply(x0, y0), m.apply(x0 + g->frame.width, y0), m.apply(x0 + g->frame.width, y0 + g->frame.height),
                  m.apply(x0, y0 + g->frame.height)};
    float u0, v0, u1, v1;
    font->uv(*g, u0, v0, u1, v1);
    ctx.batcher.quad(texture, p, u0, v0, u1, v1, color);
    // Moves on by the advance, not the cell width, so padded cells overlap. With advance 9.4 and
    // padding 2 the cell is 14 wide and reaches 4.6 into the next one.
    x += g->advance + letterSpacing;
  }
}

}  // namespace jamboree::render
