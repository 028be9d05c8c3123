/*
 * Draws recorded command lists with WebGL2 and keeps the table that maps texture ids to GL
 * objects. The constructor makes the context and calls setup, which builds the programs, buffers
 * and vertex layouts; restored runs setup again after a context loss. submit uploads a list's
 * vertices and indices once, then replays its commands in order, handing filter passes to
 * runFilter and target changes to bindTarget. Colours blend with alpha already multiplied in, and
 * the shaders, clears and blend modes all depend on that. The lost_ flag and a context_ of zero or
 * less hold back the work that needs a live context.
 */
#include "platform/web/webgl_gpu.hpp"

#include <GLES3/gl3.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <vector>

// Takes the GL texture name held in textures_, not the TextureId that callers use.
extern "C" void jb_upload_image(unsigned glName, unsigned image);

namespace jamboree::platform::web {

namespace {

// The extension's RGBA formats, in its order from 4x4 (0x93B0) to 12x12; 0 for other sizes.
unsigned astcFormat(int blockW, int blockH) {
  // A row's position is its offset from the first format, so rows can't be reordered: 8x8 is row 7
  // and gives 0x93B7.
  static const int sizes[][2] = {{4, 4}, {5, 4}, {5, 5}, {6, 5}, {6, 6}, {8, 5}, {8, 6},
                                 {8, 8}, {10, 5}, {10, 6}, {10, 8}, {10, 10}, {12, 10}, {12, 12}};
  for (unsigned i = 0; i < 14; i++)
    if (sizes[i][0] == blockW && sizes[i][1] == blockH) return 0x93B0 + i;
  return 0;
}

// Maps pixels to clip space: x = 200 on a width of 800 gives 200 / 800 * 2 - 1 = -0.5. With uFlip
// at -1, y = 0 lands at the top of the screen; targets use 1. The slot arrives as a float, so
// adding 0.5 rounds it to the nearest integer, and a negative slot such as -1 means no texture.
const char* kBatchVertex = R"(#version 300 es
in vec2 aPos;
in vec2 aUV;
in vec4 aColor;
in float aSlot;
uniform vec2 uSize;
uniform float uFlip;
out vec2 vUV;
out vec4 vColor;
flat out int vSlot;
void main() {
  vec2 p = aPos / uSize * 2.0 - 1.0;
  gl_Position = vec4(p.x, p.y * uFlip, 0.0, 1.0);
  vUV = aUV;
  vColor = aColor;
  vSlot = aSlot < -0.5 ? -1 : int(aSlot + 0.5);
})";

// GLSL ES 3.00 allows only constant indices into a sampler array, hence the chain of tests instead
// of uT[vSlot]. A slot below zero samples nothing and uses white, so the vertex colour comes out
// unchanged as a solid fill.
const char* kBatchFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uT[16];
in vec2 vUV;
in vec4 vColor;
flat in int vSlot;
out vec4 outColor;
void main() {
  vec4 c;
  if (vSlot < 0) c = vec4(1.0);
  else if (vSlot == 0) c = texture(uT[0], vUV);
  else if (vSlot == 1) c = texture(uT[1], vUV);
  else if (vSlot == 2) c = texture(uT[2], vUV);
  else if (vSlot == 3) c = texture(uT[3], vUV);
  else if (vSlot == 4) c = texture(uT[4], vUV);
  else if (vSlot == 5) c = texture(uT[5], vUV);
  else if (vSlot == 6) c = texture(uT[6], vUV);
  else if (vSlot == 7) c = texture(uT[7], vUV);
  else if (vSlot == 8) c = texture(uT[8], vUV);
  else if (vSlot == 9) c = texture(uT[9], vUV);
  else if (vSlot == 10) c = texture(uT[10], vUV);
  else if (vSlot == 11) c = texture(uT[11], vUV);
  else if (vSlot == 12) c = texture(uT[12], vUV);
  else if (vSlot == 13) c = texture(uT[13], vUV);
  else if (vSlot == 14) c = texture(uT[14], vUV);
  else c = texture(uT[15], vUV);
  outColor = c * vColor;
})";

// Writes masks into the stencil: no colour, and pixels whose alpha is at or
// below the cut are dropped so a picture masks by its shape, not its box.
const char* kMaskFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uT[16];
uniform float uCut;
in vec2 vUV;
in vec4 vColor;
flat in int vSlot;
out vec4 outColor;
void main() {
  float a;
  if (vSlot < 0) a = 1.0;
  else if (vSlot == 0) a = texture(uT[0], vUV).a;
  else if (vSlot == 1) a = texture(uT[1], vUV).a;
  else if (vSlot == 2) a = texture(uT[2], vUV).a;
  else if (vSlot == 3) a = texture(uT[3], vUV).a;
  else if (vSlot == 4) a = texture(uT[4], vUV).a;
  else if (vSlot == 5) a = texture(uT[5], vUV).a;
  else if (vSlot == 6) a = texture(uT[6], vUV).a;
  else if (vSlot == 7) a = texture(uT[7], vUV).a;
  else if (vSlot == 8) a = texture(uT[8], vUV).a;
  else if (vSlot == 9) a = texture(uT[9], vUV).a;
  else if (vSlot == 10) a = texture(uT[10], vUV).a;
  else if (vSlot == 11) a = texture(uT[11], vUV).a;
  else if (vSlot == 12) a = texture(uT[12], vUV).a;
  else if (vSlot == 13) a = texture(uT[13], vUV).a;
  else if (vSlot == 14) a = texture(uT[14], vUV).a;
  else a = texture(uT[15], vUV).a;
  if (a * vColor.a <= uCut) discard;
  outColor = vec4(1.0);
})";

// Stretches the 0 to 1 quad over the whole viewport and reuses the corner as the texture
// coordinate. Nothing is flipped, so a filtered picture keeps the row order of its source.
const char* kQuadVertex = R"(#version 300 es
in vec2 aPos;
out vec2 vUV;
void main() {
  gl_Position = vec4(aPos * 2.0 - 1.0, 0.0, 1.0);
  vUV = aPos;
})";

// Blurs along one axis; uStep is zero on the other, so a full blur takes two passes. The centre
// weight plus twice the other four adds up to 1, which keeps the overall brightness.
const char* kBlurFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uSrc;
uniform vec2 uStep;
in vec2 vUV;
out vec4 outColor;
void main() {
  float w[5] = float[](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162);
  vec4 c = texture(uSrc, vUV) * w[0];
  for (int i = 1; i < 5; i++) {
    vec2 o = uStep * float(i);
    c += (texture(uSrc, vUV + o) + texture(uSrc, vUV - o)) * w[i];
  }
  outColor = c;
})";

// The matrix works on plain colour, so alpha is divided out first and multiplied back at the end.
// Fully transparent pixels skip the division by zero. Each output channel takes five values: four
// factors and an offset, in the 0 to 1 range.
const char* kMatrixFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uSrc;
uniform float uM[20];
in vec2 vUV;
out vec4 outColor;
void main() {
  vec4 c = texture(uSrc, vUV);
  if (c.a > 0.0) c.rgb /= c.a;
  vec4 r;
  r.r = dot(c, vec4(uM[0], uM[1], uM[2], uM[3])) + uM[4];
  r.g = dot(c, vec4(uM[5], uM[6], uM[7], uM[8])) + uM[9];
  r.b = dot(c, vec4(uM[10], uM[11], uM[12], uM[13])) + uM[14];
  r.a = dot(c, vec4(uM[15], uM[16], uM[17], uM[18])) + uM[19];
  r = clamp(r, 0.0, 1.0);
  outColor = vec4(r.rgb * r.a, r.a);
})";

// Takes the highest alpha found at 16 directions on two rings, at half and at full thickness; the
// inner ring catches shapes too thin for the outer one to hit. The line is then laid behind the
// source, showing only where the source isn't opaque.
const char* kOutlineFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uSrc;
uniform vec2 uTexel;
uniform float uThickness;
uniform vec4 uColor;
in vec2 vUV;
out vec4 outColor;
void main() {
  float a = 0.0;
  for (int ring = 1; ring <= 2; ring++) {
    float r = uThickness * float(ring) / 2.0;
    for (int i = 0; i < 16; i++) {
      float t = 6.2831853 * float(i) / 16.0;
      a = max(a, texture(uSrc, vUV + vec2(cos(t), sin(t)) * r * uTexel).a);
    }
  }
  vec4 src = texture(uSrc, vUV);
  vec4 line = vec4(uColor.rgb, 1.0) * uColor.a * a;
  outColor = src + line * (1.0 - src.a);
})";

// Outputs the edge alone, without the source picture. A pixel counts as edge when its own alpha is
// at least 0.3 and a neighbour uStep pixels away is below it, so the line lies inside the shape.
const char* kInkOutlineFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uSrc;
uniform vec2 uTexel;
uniform float uStep;
uniform vec3 uColor;
in vec2 vUV;
out vec4 outColor;
void main() {
  float a = texture(uSrc, vUV).a;
  bool edge = false;
  if (a >= 0.3) {
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++)
        if (texture(uSrc, vUV + vec2(float(dx), float(dy)) * uStep * uTexel).a < 0.3) edge = true;
  }
  outColor = edge ? vec4(uColor, 1.0) : vec4(0.0);
})";

// A failed compile is reported on stderr and the shader name is still returned, so the caller gets
// no failure signal from here.
unsigned compile(unsigned type, const char* source) {
  unsigned s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  int ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "renderer: a shader did not compile: %s\n", log);
  }
  return s;
}

}  // namespace

WebGlGpu::WebGlGpu(const char* selector, bool antialias) {
  EmscriptenWebGLContextAttributes a;
  emscripten_webgl_init_context_attributes(&a);
  a.alpha = 1;
  // Tells the browser that canvas colours are already multiplied by alpha, matching what the
  // shaders write.
  a.premultipliedAlpha = 1;
  a.antialias = antialias ? 1 : 0;
  a.depth = 0;
  a.stencil = 1;  // masks
  a.majorVersion = 2;
  a.minorVersion = 0;
  a.enableExtensionsByDefault = 1;
  context_ = emscripten_webgl_create_context(selector, &a);
  // Zero or a negative value means there is no context. No GL call may follow, and submit checks
  // the same condition before it draws.
  if (context_ <= 0) return;
  emscripten_webgl_make_context_current(context_);
  setup();
}

// Needs the context to be current. It creates everything from nothing, because programs, buffers
// and vertex arrays don't survive a context loss.
void WebGlGpu::setup() {
  astc_ = emscripten_webgl_enable_extension(context_, "WEBGL_compressed_texture_astc");
  batchProgram_ = program(kBatchVertex, kBatchFragment);
  maskProgram_ = program(kBatchVertex, kMaskFragment);
  // Sampler bindings are stored in each program, so tying uT[i] to texture unit i once here is
  // enough for later draws.
  for (unsigned p : {batchProgram_, maskProgram_}) {
    glUseProgram(p);
    for (int i = 0; i < kBatchTextures; i++) {
      char name[16];
      std::snprintf(name, sizeof name, "uT[%d]", i);
      glUniform1i(glGetUniformLocation(p, name), i);
    }
  }
  // Locations belong to one program, so the batch and mask programs need their own even for
  // uniforms of the same name.
  uSize_ = glGetUniformLocation(batchProgram_, "uSize");
  uFlip_ = glGetUniformLocation(batchProgram_, "uFlip");
  uMaskSize_ = glGetUniformLocation(maskProgram_, "uSize");
  uMaskFlip_ = glGetUniformLocation(maskProgram_, "uFlip");
  uMaskCut_ = glGetUniformLocation(maskProgram_, "uCut");
  blurProgram_ = program(kQuadVertex, kBlurFragment);
  matrixProgram_ = program(kQuadVertex, kMatrixFragment);
  outlineProgram_ = program(kQuadVertex, kOutlineFragment);
  inkOutlineProgram_ = program(kQuadVertex, kInkOutlineFragment);

  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // The index buffer binding is recorded in the bound vertex array, so vao_ has to be bound before
  // this.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  // The offsets below must match Vertex: position at byte 0, texture coordinate at 8, four colour
  // bytes at 16 and slot at 20. Colour bytes are normalised, so 255 reaches the shader as 1.0.
  const int stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(16));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(20));
  // Zero sizes make the next submit with data allocate storage, as the new buffers have none yet.
  vboBytes_ = iboBytes_ = 0;

  glGenVertexArrays(1, &quadVao_);
  glBindVertexArray(quadVao_);
  glGenBuffers(1, &quadVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
  // Two triangles that cover the unit square, drawn by runFilter as six vertices.
  const float quad[12] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
  glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
  glBindVertexArray(0);
}

unsigned WebGlGpu::program(const char* vertex, const char* fragment) {
  unsigned p = glCreateProgram();
  unsigned v = compile(GL_VERTEX_SHADER, vertex), f = compile(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(p, v);
  glAttachShader(p, f);
  // Locations take effect at link time, so they must be bound first. Fixed numbers let both batch
  // programs share vao_, and the filter programs find aPos at 0 in quadVao_. Binding a name that a
  // shader lacks does no harm.
  glBindAttribLocation(p, 0, "aPos");
  glBindAttribLocation(p, 1, "aUV");
  glBindAttribLocation(p, 2, "aColor");
  glBindAttribLocation(p, 3, "aSlot");
  glLinkProgram(p);
  // An attached shader is only marked for deletion here and goes away together with its program.
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

// The old GL names died with the context, so the table is dropped without deleting them. Ids given
// out earlier are no longer found, and their textures must be created and filled again. next_
// keeps counting, so a stale id can't match a new texture.
void WebGlGpu::restored() {
  textures_.clear();
  lost_ = false;
  emscripten_webgl_make_context_current(context_);
  setup();
}

// Allocates no storage; an upload or createTarget does that. The texture stays bound on return,
// and createTarget relies on this.
TextureId WebGlGpu::createTexture(int width, int height, Sampling sampling) {
  Tex t;
  t.width = width;
  t.height = height;
  glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  unsigned filter = sampling == Sampling::nearest ? GL_NEAREST : GL_LINEAR;
  // There are no mipmaps, so the minifying filter must be one that doesn't use them, or the
  // texture would be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  TextureId id = next_++;
  textures_[id] = t;
  return id;
}

void WebGlGpu::uploadPixels(TextureId texture, int width, int height, const std::uint8_t* rgba) {
  auto it = textures_.find(texture);
  if (it == textures_.end()) return;
  glBindTexture(GL_TEXTURE_2D, it->second.name);
  // Replaces the storage as well as the pixels, so the size may differ from the one given at
  // creation.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  it->second.width = width;
  it->second.height = height;
}

void WebGlGpu::uploadImage(TextureId texture, ImageId image) {
  auto it = textures_.find(texture);
  if (it == textures_.end() || lost_) return;
  jb_upload_image(it->second.name, image);
}

// Returns false for an unknown texture, a missing extension, a lost context, an unsupported block
// size or a GL error, so the caller can tell that the data wasn't taken.
bool WebGlGpu::uploadCompressed(TextureId texture, int width, int height, const std::uint8_t* data, std::size_t size,
                                int blockW, int blockH) {
  auto it = textures_.find(texture);
  if (it == textures_.end() || !astc_ || lost_) return false;
  unsigned format = astcFormat(blockW, blockH);
  if (!format) return false;
  glBindTexture(GL_TEXTURE_2D, it->second.name);
  // The size must fit the format exactly: each ASTC block takes 16 bytes, so 256x256 in 8x8 blocks
  // is 32 * 32 * 16 = 16384 bytes.
  glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, static_cast<int>(size), data);
  return glGetError() == GL_NO_ERROR;
}

TextureId WebGlGpu::createTarget(int width, int height) {
  TextureId id = createTexture(width, height, Sampling::linear);
  auto& t = textures_[id];
  // Gives the texture storage before it is attached, since a framebuffer with an empty attachment
  // is incomplete. WebGL starts it out as transparent black.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.name, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return id;
}

void WebGlGpu::destroyTexture(TextureId texture) {
  auto it = textures_.find(texture);
  if (it == textures_.end()) return;
  // After a loss the GL objects are already gone, so only the table entry is removed.
  if (!lost_) {
    if (it->second.stencil) glDeleteRenderbuffers(1, &it->second.stencil);
    if (it->second.framebuffer) glDeleteFramebuffers(1, &it->second.framebuffer);
    glDeleteTextures(1, &it->second.name);
  }
  textures_.erase(it);
}

// Returns 0 for an unknown id; binding 0 leaves the unit without a texture.
unsigned WebGlGpu::glName(TextureId texture) const {
  auto it = textures_.find(texture);
  return it == textures_.end() ? 0 : it->second.name;
}

void WebGlGpu::resize(int w, int h) {
  width_ = w;
  height_ = h;
  // Setting the canvas size also clears its drawing buffer, so the screen needs drawing again
  // afterwards.
  emscripten_set_canvas_element_size("#jamboree-canvas", w, h);
}

// Sets toScreen_ and targetH_ along with the framebuffer. Scissors and draw uniforms are worked
// out from these, so they must be applied after this call. For the screen the passed size is
// ignored in favour of the one from resize.
void WebGlGpu::bindTarget(TextureId target, int width, int height) {
  if (target == 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    toScreen_ = true;
    targetH_ = height_;
  } else {
    auto it = textures_.find(target);
    glBindFramebuffer(GL_FRAMEBUFFER, it == textures_.end() ? 0 : it->second.framebuffer);
    glViewport(0, 0, width, height);
    toScreen_ = false;
    targetH_ = height;
  }
}

void WebGlGpu::ensureStencil(TextureId target) {
  // The screen got its stencil with the context; a render target gets one the
  // first time something masks inside it, so targets without masks cost no more.
  if (target == 0) return;
  auto it = textures_.find(target);
  // Does nothing if a stencil already exists, so it can be called before each stencil clear.
  if (it == textures_.end() || it->second.stencil || !it->second.framebuffer) return;
  auto& t = it->second;
  glGenRenderbuffers(1, &t.stencil);
  glBindRenderbuffer(GL_RENDERBUFFER, t.stencil);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
  // The target's framebuffer stays bound afterwards, so the clear that follows in submit reaches
  // the new stencil.
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.stencil);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

// Source and target must be different textures, as WebGL refuses to sample the one being drawn
// into. The framebuffer, viewport, program, vertex array and several state switches are left
// changed, and submit sets them again.
void WebGlGpu::runFilter(const FilterPass& pass) {
  auto src = textures_.find(pass.source);
  auto dst = textures_.find(pass.target);
  if (src == textures_.end() || dst == textures_.end()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, dst->second.framebuffer);
  glViewport(0, 0, pass.width, pass.height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The result replaces the target's pixels instead of mixing with them, so no clear is needed
  // first.
  glDisable(GL_BLEND);
  unsigned prog = pass.kind == FilterKind::colorMatrix ? matrixProgram_
                  : pass.kind == FilterKind::outline   ? outlineProgram_
                  : pass.kind == FilterKind::inkOutline ? inkOutlineProgram_
                                                       : blurProgram_;
  glUseProgram(prog);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, src->second.name);
  glUniform1i(glGetUniformLocation(prog, "uSrc"), 0);
  const float tx = 1.f / pass.width, ty = 1.f / pass.height;
  if (pass.kind == FilterKind::blurX || pass.kind == FilterKind::blurY) {
    // A strength of 8 gives a step of 2 pixels, with taps at 0, 2, 4, 6 and 8 pixels to either
    // side.
    float step = pass.params[0] / 4;  // nine taps across the strength
    glUniform2f(glGetUniformLocation(prog, "uStep"), pass.kind == FilterKind::blurX ? step * tx : 0,
                pass.kind == FilterKind::blurY ? step * ty : 0);
  } else if (pass.kind == FilterKind::colorMatrix) {
    glUniform1fv(glGetUniformLocation(prog, "uM"), 20, pass.params);
  } else if (pass.kind == FilterKind::inkOutline) {
    glUniform2f(glGetUniformLocation(prog, "uTexel"), tx, ty);
    glUniform1f(glGetUniformLocation(prog, "uStep"), pass.params[0]);
    glUniform3f(glGetUniformLocation(prog, "uColor"), pass.params[1], pass.params[2], pass.params[3]);
  } else {
    glUniform2f(glGetUniformLocation(prog, "uTexel"), tx, ty);
    glUniform1f(glGetUniformLocation(prog, "uThickness"), pass.params[0]);
    glUniform4f(glGetUniformLocation(prog, "uColor"), pass.params[1], pass.params[2], pass.params[3], pass.params[4]);
  }
  glBindVertexArray(quadVao_);
  glDrawArrays(GL_TRIANGLES, 0, 6);
  // submit expects blending to be on. The blend function wasn't touched, so its record of the
  // current mode still holds.
  glEnable(GL_BLEND);
}

void WebGlGpu::submit(const DrawList& list) {
  if (lost_ || context_ <= 0) return;
  emscripten_webgl_make_context_current(context_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  std::size_t vb = list.vertices.size() * sizeof(Vertex), ib = list.indices.size() * 4;
  // Streamed each frame; growing the buffers only when needed.
  if (vb > vboBytes_) {
    // Growing by half plus 4096 bytes avoids a new allocation for each slightly larger list: 10000
    // bytes needed gives 19096.
    vboBytes_ = vb * 3 / 2 + 4096;
    glBufferData(GL_ARRAY_BUFFER, static_cast<long>(vboBytes_), nullptr, GL_STREAM_DRAW);
  }
  if (vb) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<long>(vb), list.vertices.data());
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  if (ib > iboBytes_) {
    iboBytes_ = ib * 3 / 2 + 4096;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<long>(iboBytes_), nullptr, GL_STREAM_DRAW);
  }
  if (ib) glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<long>(ib), list.indices.data());

  glEnable(GL_BLEND);
  // Must agree with the starting value of `blend` below, because later draws set the function only
  // when the mode changes.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  TextureId target = 0;
  int tw = width_, th = height_;
  // False means the program and its uniforms must be set before the next draw. Whatever changes
  // the target, the program or the vertex array has to reset it.
  bool batchState = false;
  Blend blend = Blend::normal;
  bool scissorOn = false;
  int sc[4] = {};
  auto applyScissor = [&] {
    if (!scissorOn) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    glEnable(GL_SCISSOR_TEST);
    // Scissors are given from the top left; the screen counts rows from the bottom.
    int y = toScreen_ ? targetH_ - (sc[1] + sc[3]) : sc[1];
    // On a screen 600 rows high, a box at y 50 with height 100 starts at 600 - 150 = 450. In
    // targets y is used as given, since they are drawn unflipped.
    glScissor(sc[0], y, sc[2], sc[3]);
  };
  // Masks: draws test the stencil against `ref`, or write it without colour.
  StencilOp stencil = StencilOp::test;
  // The mask depth: 0 is unmasked, and a pixel inside two nested masks holds 2.
  int stencilRef = 0;
  float cut = 0;
  auto writing = [&] { return stencil == StencilOp::increment || stencil == StencilOp::decrement; };
  auto applyStencil = [&] {
    if (stencil == StencilOp::test && stencilRef == 0) {
      glDisable(GL_STENCIL_TEST);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xff);
    // Only pixels at exactly this depth pass. An increment with ref 1 raises them to 2, so the new
    // mask counts only inside the outer one. Overlapping shapes in one mask don't count twice,
    // because a raised pixel no longer equals ref. A decrement with ref 2 brings them back to 1.
    glStencilFunc(GL_EQUAL, stencilRef, 0xff);
    if (writing()) {
      glStencilOp(GL_KEEP, GL_KEEP, stencil == StencilOp::increment ? GL_INCR : GL_DECR);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    } else {
      glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
  };
  for (const auto& c : list.commands) {
    switch (c.op) {
      case DrawCommand::Op::target:
        target = c.target;
        tw = c.width;
        th = c.height;
        bindTarget(target, tw, th);
        scissorOn = false;
        applyScissor();
        // A target starts without masks.
        stencil = StencilOp::test;
        stencilRef = 0;
        applyStencil();
        // The size and flip uniforms depend on the target.
        batchState = false;
        break;
      case DrawCommand::Op::stencil:
        if (c.stencil == StencilOp::clear) {
          ensureStencil(target);
          // The scissor and the stencil write mask both limit a clear, so they are opened up to
          // reach the whole stencil.
          glDisable(GL_SCISSOR_TEST);
          glStencilMask(0xff);
          glClearStencil(0);
          glClear(GL_STENCIL_BUFFER_BIT);
          applyScissor();
          break;
        }
        // Compares with the old mode, so it must run before `stencil` is assigned. Going from
        // increment to decrement keeps the mask program.
        if (writing() != (c.stencil != StencilOp::test)) batchState = false;  // another program
        stencil = c.stencil;
        stencilRef = c.ref;
        cut = c.cut;
        applyStencil();
        // If the mask program is already in use, the next draw skips its uniforms, so a new cut
        // has to be sent here.
        if (writing() && batchState) glUniform1f(uMaskCut_, cut);
        break;
      case DrawCommand::Op::clear:
        glDisable(GL_SCISSOR_TEST);
        // The command holds plain colour, so it is multiplied by alpha: red 1 at alpha 0.5 clears
        // to 0.5.
        glClearColor(c.clear[0] * c.clear[3], c.clear[1] * c.clear[3], c.clear[2] * c.clear[3], c.clear[3]);
        glClear(GL_COLOR_BUFFER_BIT);
        applyScissor();
        break;
      case DrawCommand::Op::scissor:
        scissorOn = c.scissorOn;
        sc[0] = c.sx;
        sc[1] = c.sy;
        sc[2] = c.sw;
        sc[3] = c.sh;
        applyScissor();
        break;
      case DrawCommand::Op::filter:
        runFilter(c.pass);
        // Puts back the target, scissor and mask that the filter pass replaced, so later commands
        // continue as before.
        bindTarget(target, tw, th);
        applyScissor();
        applyStencil();
        batchState = false;
        break;
      case DrawCommand::Op::draw: {
        if (!batchState) {
          const bool mask = writing();
          glUseProgram(mask ? maskProgram_ : batchProgram_);
          glBindVertexArray(vao_);
          glUniform2f(mask ? uMaskSize_ : uSize_, static_cast<float>(toScreen_ ? width_ : tw),
                      static_cast<float>(toScreen_ ? height_ : th));
          glUniform1f(mask ? uMaskFlip_ : uFlip_, toScreen_ ? -1.f : 1.f);
          if (mask) glUniform1f(uMaskCut_, cut);
          batchState = true;
        }
        // The mode carries over between draws and targets, so GL is called only on a change.
        if (c.blend != blend) {
          blend = c.blend;
          switch (blend) {
            case Blend::normal: glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); break;
            case Blend::add: glBlendFunc(GL_ONE, GL_ONE); break;
            // Gives source * destination + destination * (1 - alpha), so transparent parts leave
            // the picture below unchanged.
            case Blend::multiply: glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA); break;
            // Adds no colour and scales what is there by 1 - alpha, so an opaque source erases it
            // fully.
            case Blend::erase: glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA); break;
          }
        }
        // The position in the list is the slot number stored in the vertices.
        for (int i = 0; i < c.textureCount; i++) {
          glActiveTexture(GL_TEXTURE0 + i);
          glBindTexture(GL_TEXTURE_2D, glName(c.textures[i]));
        }
        // Unused slots must not hold the texture being drawn into (WebGL refuses feedback loops).
        for (int i = c.textureCount; i < kBatchTextures; i++) {
          glActiveTexture(GL_TEXTURE0 + i);
          glBindTexture(GL_TEXTURE_2D, glName(c.textures[0]));
        }
        // The offset is in bytes while `first` counts 4-byte indices: 300 becomes 1200.
        glDrawElements(GL_TRIANGLES, static_cast<int>(c.count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::uintptr_t>(c.first) * 4));
        break;
      }
    }
  }
  // Texture calls outside submit bind to the active unit, so it goes back to 0.
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_STENCIL_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

GpuInfo WebGlGpu::info() const {
  GpuInfo i;
  i.name = "WebGL 2";
  // Strings and limits can be read only from a live context; otherwise these fields keep their
  // defaults.
  if (context_ > 0 && !lost_) {
    auto str = [](unsigned e) {
      auto* s = reinterpret_cast<const char*>(glGetString(e));
      // glGetString may return null, which std::string can't be built from.
      return std::string(s ? s : "");
    };
    i.vendor = str(GL_VENDOR);
    i.renderer = str(GL_RENDERER);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &i.maxTextureSize);
  }
  i.astc = astc_;
  return i;
}

}  // namespace jamboree::platform::web
