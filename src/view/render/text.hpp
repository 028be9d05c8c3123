// Canvas text: styled runs laid out in C++ (tags, wrapping, alignment) and
// painted by the platform's text rasteriser, with stroke and drop shadow, into
// a rectangle of the shared text pages (so texts batch together). Bitmap text
// draws glyphs from a prepared set.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "view/render/node.hpp"
#include "view/render/text_atlas.hpp"
#include "view/render/texture.hpp"

namespace jamboree::render {

enum class TextAlign : std::uint8_t { left, center, right };

struct TagStyle {
  std::optional<std::uint32_t> fill;
  std::optional<int> weight;
  std::optional<float> fontSize;
  std::optional<std::string> fontFamily;
  std::optional<std::uint32_t> stroke;  // outlines the run in this colour
  float strokeWidth = 0;
  bool operator==(const TagStyle&) const = default;
  // A run in another colour, and weight when given.
  static TagStyle colour(std::uint32_t fill, std::optional<int> weight = std::nullopt) {
    TagStyle t;
    t.fill = fill;
    t.weight = weight;
    return t;
  }
};

struct TextStyle {
  std::string fontFamily = "Barlow Semi Condensed, Arial Narrow, sans-serif";
  float fontSize = 16;
  int fontWeight = 500;
  bool italic = false;
  std::uint32_t fill = 0xffffff;
  TextAlign align = TextAlign::left;
  float letterSpacing = 0;
  float lineHeight = 0;  // 0: the font's own height
  bool wordWrap = false;
  float wordWrapWidth = 0;
  float strokeWidth = 0;
  std::uint32_t stroke = 0;
  bool dropShadow = false;
  std::uint32_t shadowColor = 0;
  float shadowAlpha = 1, shadowBlur = 0, shadowAngle = 0.5236f, shadowDistance = 0;
  // Room kept around the painted text (a glow reaches past the letters).
  float padding = 0;
  // A vertical gradient: `fill` down to the middle, then fading to this colour at the bottom.
  std::optional<std::uint32_t> fade;
  // Runs written <name>like this</name> take these styles; other tags stay text.
  std::map<std::string, TagStyle> tagStyles;
  bool operator==(const TextStyle&) const = default;
};

// Laid-out text in design units.
struct TextLayout {
  struct Line {
    std::vector<platform::TextRun> runs;  // x relative to the line, y unset
    float width = 0;
  };
  std::vector<Line> lines;
  float width = 0, height = 0, lineHeight = 0, ascent = 0;
};

TextLayout layoutText(platform::TextRaster& raster, const std::string& text, const TextStyle& style);

class Text : public Node {
 public:
  Text() = default;
  Text(std::string text, TextStyle style) : text_(std::move(text)), style_(std::move(style)) {}
  void setText(const std::string& text);
  void setStyle(const TextStyle& style);
  const std::string& text() const { return text_; }
  const TextStyle& style() const { return style_; }
  float anchorX = 0, anchorY = 0;
  // Design size of the text (stroke included); lays out if needed.
  float width(platform::TextRaster& raster);
  float height(platform::TextRaster& raster);
  const TextLayout& layout(platform::TextRaster& raster);
  Rect ownBounds() const override;
  void draw(RenderContext& ctx, const Matrix& world, float alpha, std::uint32_t tint) override;
  // Where the text is painted (for tests): a rectangle of a shared page, or,
  // when it is too large for one or none had room, a texture of its own.
  const std::shared_ptr<TextAtlasEntry>& atlasEntry() const { return entry_; }
  const std::shared_ptr<TextureSource>& source() const { return source_; }
  int rasterCount() const { return rasterCount_; }

 private:
  TextJob makeJob(const TextLayout& lay, float res, float pad, int pw, int ph) const;
  void paint(RenderContext& ctx, const TextJob& job, float res, bool ownValid);

  std::string text_;
  TextStyle style_;
  bool layoutDirty_ = true, paintDirty_ = true;
  TextLayout layout_;
  std::shared_ptr<TextAtlasEntry> entry_;
  std::shared_ptr<TextureSource> source_;
  bool ownForRoom_ = false;        // on its own texture only because the pages were full
  std::uint64_t atlasVersion_ = 0;  // the pages' version when they had no room
  float paintedResolution_ = 0;
  std::uint64_t paintedGeneration_ = 0;
  int rasterCount_ = 0;
};

// A prepared glyph set: glyphs painted once into one rectangle of the text
// pages (or a texture of its own when the pages have no room).
class BitmapFont {
 public:
  struct Glyph {
    Rect frame;  // in the texture, design units
    float advance = 0;
  };
  BitmapFont(std::string name, TextStyle style, std::string chars, float resolution = 2)
      : name(std::move(name)), style(std::move(style)), chars(std::move(chars)), resolution(resolution) {}
  std::string name;
  TextStyle style;
  std::string chars;
  float resolution;
  // Paints the glyphs if they are not on the GPU (first use, after a context
  // loss, or after the pages took their rectangle back).
  void prepare(RenderContext& ctx);
  const Glyph* glyph(std::uint32_t codepoint) const;
  // Where the prepared glyphs are, and a glyph's texture coordinates there.
  platform::TextureId texture() const;
  void uv(const Glyph& g, float& u0, float& v0, float& u1, float& v1) const;
  float lineHeight = 0, ascent = 0;
  // Room around each glyph's cell (strokes and glows reach past the letters).
  float padding() const;
  std::shared_ptr<TextAtlasEntry> entry;   // on the text pages
  std::shared_ptr<TextureSource> source;   // or on a texture of its own
  std::uint64_t generation = 0;

 private:
  std::map<std::uint32_t, Glyph> glyphs_;
};

class BitmapText : public Node {
 public:
  BitmapText(std::shared_ptr<BitmapFont> font, std::string text) : font(std::move(font)), text(std::move(text)) {}
  std::shared_ptr<BitmapFont> font;
  std::string text;
  float anchorX = 0, anchorY = 0;
  float letterSpacing = 0;
  // Width in design units (needs the font prepared).
  float width() const;
  Rect ownBounds() const override;
  void draw(RenderContext& ctx, const Matrix& world, float alpha, std::uint32_t tint) override;
};

std::vector<std::uint32_t> decodeUtf8(std::string_view s);

}  // namespace jamboree::render
