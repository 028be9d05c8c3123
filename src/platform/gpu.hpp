// The GPU as the renderer sees it: textures, render targets and one draw
// list per frame. The web backend runs the list on WebGL2; the headless
// backend records it so tests can read exactly what would have been drawn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace jamboree::platform {

using TextureId = std::uint32_t;  // 0 is "no texture" (and, as a target, the screen)
using ImageId = std::uint32_t;    // a decoded image the platform holds until released

// One vertex: position in target pixels, texture coordinates, premultiplied
// RGBA colour (tint times alpha), and which of the batch's textures it samples
// (kFlatSlot: none, the colour alone).
struct Vertex {
  float x, y, u, v;
  std::uint32_t color;  // 0xAABBGGRR in memory order R,G,B,A
  float slot;
};
constexpr float kFlatSlot = -1;

enum class Blend : std::uint8_t { normal, add, multiply, erase };
enum class FilterKind : std::uint8_t { blurX, blurY, colorMatrix, outline, inkOutline };

// How draws use the target's 8-bit stencil buffer, which holds masks. Each
// level of nesting is one step: a pixel shows the masked content when its
// stencil value equals the current depth.
enum class StencilOp : std::uint8_t {
  clear,      // every stencil value of the target to 0 (before the first mask on a target)
  test,       // draws that follow show where the stencil equals `ref` (ref 0: no masking)
  increment,  // draws that follow write no colour; where the stencil equals `ref`
  decrement,  //   and the drawn alpha is above `cut`, they step it up or down by one
};

// WebGL2 guarantees 16 texture units to a fragment shader.
constexpr int kBatchTextures = 16;

struct FilterPass {
  FilterKind kind = FilterKind::blurX;
  TextureId source = 0;  // a render target
  TextureId target = 0;  // a render target
  int width = 0, height = 0;  // both targets' pixel size
  float params[20] = {};  // blur: strength, quality; outline: thickness, r, g, b, a; ink outline: step, r, g, b; matrix: 20 numbers
};

// A frame's commands, in order. Draw commands index into `indices`.
struct DrawCommand {
  enum class Op : std::uint8_t { target, clear, draw, scissor, filter, stencil };
  Op op = Op::draw;
  static DrawCommand of(Op op) {
    DrawCommand c;
    c.op = op;
    return c;
  }
  // target: which texture to draw into (0 = the screen) and its pixel size
  TextureId target = 0;
  int width = 0, height = 0;
  // clear: premultiplied colour
  float clear[4] = {0, 0, 0, 0};
  // draw
  std::uint32_t first = 0, count = 0;
  TextureId textures[kBatchTextures] = {};
  std::uint8_t textureCount = 0;
  Blend blend = Blend::normal;
  // scissor: enabled with a pixel rectangle (origin top left)
  bool scissorOn = false;
  int sx = 0, sy = 0, sw = 0, sh = 0;
  // filter
  FilterPass pass;
  // stencil
  StencilOp stencil = StencilOp::test;
  std::uint8_t ref = 0;
  float cut = 0;  // writes: alpha (texture times vertex) at or below this leaves the stencil alone
};

struct DrawList {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  std::vector<DrawCommand> commands;
  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  int drawCalls() const {
    int n = 0;
    for (const auto& c : commands) n += (c.op == DrawCommand::Op::draw || c.op == DrawCommand::Op::filter);
    return n;
  }
};

enum class Sampling : std::uint8_t { linear, nearest };

struct GpuInfo {
  std::string name;        // "WebGL 2", "headless"
  std::string vendor;
  std::string renderer;
  int maxTextureSize = 0;
  bool astc = false;
};

class Gpu {
 public:
  virtual ~Gpu() = default;
  // Textures hold premultiplied RGBA. Sizes are in pixels.
  virtual TextureId createTexture(int width, int height, Sampling sampling = Sampling::linear) = 0;
  // Replaces the texture's pixels; a null rgba gives it cleared (transparent) storage of that size.
  virtual void uploadPixels(TextureId texture, int width, int height, const std::uint8_t* rgba) = 0;
  virtual void uploadImage(TextureId texture, ImageId image) = 0;
  // ASTC blocks of blockW x blockH (no header); false when the context cannot take them.
  virtual bool uploadCompressed(TextureId texture, int width, int height, const std::uint8_t* data, std::size_t size,
                                int blockW = 4, int blockH = 4) = 0;
  virtual TextureId createTarget(int width, int height) = 0;
  virtual void destroyTexture(TextureId texture) = 0;
  // Sizes the screen's drawing buffer in pixels.
  virtual void resize(int pixelWidth, int pixelHeight) = 0;
  virtual void submit(const DrawList& list) = 0;
  virtual bool lost() const = 0;
  virtual GpuInfo info() const = 0;
};

}  // namespace jamboree::platform
