/*
 * Keeps a picture in an offscreen framebuffer and later draws it over a viewport with a single
 * triangle. A caller sizes a RenderTarget, binds it, draws, goes back to the window with
 * BindScreen and hands the colour texture to a TextureQuad whose Init has succeeded. These steps
 * work through the GL context's shared state, so bindings, viewport and scissor stay as the last
 * call left them. PixelRect and LimitDrawing confine drawing to part of a framebuffer, while
 * HashBytes folds data into a key for comparing frames.
 */
#include "app/desktop/render_target.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace desktop {
namespace {

// One triangle that covers the viewport, its corners from the vertex index.
const char* kVertex = R"(
precision highp float;
uniform float uDepth;
out vec2 vUv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID >> 1) * 4 - 1));
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, uDepth * 2.0 - 1.0, 1.0);
}
)";

const char* kFragment = R"(
precision mediump float;
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColour;
void main() { fragColour = vec4(texture(uPicture, vUv).rgb, 1.0); }
)";

}  // namespace

void PixelRect::Add(const PixelRect& r) {
  if (r.Empty()) return;
  // An empty rectangle's corners must stay out of the min and max below: a default one would drag
  // the union to the origin.
  if (Empty()) {
    *this = r;
    return;
  }
  x0 = std::min(x0, r.x0), y0 = std::min(y0, r.y0);
  x1 = std::max(x1, r.x1), y1 = std::max(y1, r.y1);
}

PixelRect PixelRect::Scaled(float sx, float sy) const {
  // Floor for the near edges and ceil for the far ones, so partly covered pixels count: 3 to 5 at
  // a scale of 0.5 becomes 1 to 3.
  return {static_cast<int>(std::floor(static_cast<float>(x0) * sx)),
          static_cast<int>(std::floor(static_cast<float>(y0) * sy)),
          static_cast<int>(std::ceil(static_cast<float>(x1) * sx)),
          static_cast<int>(std::ceil(static_cast<float>(y1) * sy))};
}

void LimitDrawing(const PixelRect* area, int height) {
  if (!area) {
    gl::Disable(gl::kScissorTest);
    return;
  }
  gl::Enable(gl::kScissorTest);
  // GL measures the scissor from the bottom: with a height of 100, rows 10 to 30 from the top
  // start at 70 and are 20 high.
  gl::Scissor(area->x0, height - area->y1, area->x1 - area->x0, area->y1 - area->y0);
}

bool RenderTarget::Resize(int width, int height, bool smooth) {
  // An unchanged size and filter keep the GL objects, the picture in them and the current
  // bindings.
  if (framebuffer_ && width == width_ && height == height_ && smooth == smooth_) return true;
  Release();
  width_ = width;
  height_ = height;
  smooth_ = smooth;
  gl::GenTextures(1, &colour_);
  gl::BindTexture(gl::kTexture2D, colour_);
  gl::TexImage2D(gl::kTexture2D, 0, static_cast<gl::Int>(gl::kRgba8), width, height, 0, gl::kRgba,
                 gl::kUnsignedByte, nullptr);
  const gl::Int filter = smooth ? gl::kLinear : gl::kNearest;
  gl::TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, filter);
  gl::TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, filter);
  gl::TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
  gl::TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);
  gl::TexParameteri(gl::kTexture2D, gl::kTextureMaxLevel, 0);
  gl::BindTexture(gl::kTexture2D, 0);
  gl::GenRenderbuffers(1, &depth_);
  gl::BindRenderbuffer(gl::kRenderbuffer, depth_);
  gl::RenderbufferStorage(gl::kRenderbuffer, gl::kDepthComponent24, width, height);
  gl::BindRenderbuffer(gl::kRenderbuffer, 0);
  gl::GenFramebuffers(1, &framebuffer_);
  gl::BindFramebuffer(gl::kFramebuffer, framebuffer_);
  gl::FramebufferTexture2D(gl::kFramebuffer, gl::kColorAttachment0, gl::kTexture2D, colour_, 0);
  gl::FramebufferRenderbuffer(gl::kFramebuffer, gl::kDepthAttachment, gl::kRenderbuffer, depth_);
  const bool complete = gl::CheckFramebufferStatus(gl::kFramebuffer) == gl::kFramebufferComplete;
  // After a rebuild the window's framebuffer is bound, so Bind must come before drawing into the
  // target.
  gl::BindFramebuffer(gl::kFramebuffer, 0);
  if (!complete) Release();
  return complete;
}

void RenderTarget::Bind() const {
  gl::BindFramebuffer(gl::kFramebuffer, framebuffer_);
  gl::Viewport(0, 0, width_, height_);
}

void RenderTarget::Release() {
  if (framebuffer_) gl::DeleteFramebuffers(1, &framebuffer_);
  if (colour_) gl::DeleteTextures(1, &colour_);
  if (depth_) gl::DeleteRenderbuffers(1, &depth_);
  // Zeroed names leave a second call, such as the destructor's, nothing to delete, and make the
  // next Resize build afresh.
  framebuffer_ = colour_ = depth_ = 0;
  width_ = height_ = 0;
}

void BindScreen(int width, int height) {
  gl::BindFramebuffer(gl::kFramebuffer, 0);
  gl::Viewport(0, 0, width, height);
}

TextureQuad::~TextureQuad() {
  if (program_) gl::DeleteProgram(program_);
  if (vao_) gl::DeleteVertexArrays(1, &vao_);
}

bool TextureQuad::Init(GlslDialect dialect, std::string& error) {
  program_ = BuildProgram(kVertex, kFragment, dialect, error);
  if (!program_) {
    error = "picture shader: " + error;
    return false;
  }
  depthLoc_ = gl::GetUniformLocation(program_, "uDepth");
  gl::UseProgram(program_);
  // The sampler reads unit 0, the one Draw activates. The uniform goes to the program in use,
  // hence UseProgram first.
  gl::Uniform1i(gl::GetUniformLocation(program_, "uPicture"), 0);
  gl::UseProgram(0);
  gl::GenVertexArrays(1, &vao_);  // no attributes, but a draw needs one bound
  return true;
}

void TextureQuad::Draw(gl::Uint texture, float depth) const {
  // Blending and culling stay off afterwards, and the program stays in use; a caller needing
  // otherwise sets them again.
  gl::Disable(gl::kBlend);
  gl::Disable(gl::kCullFaceCap);
  gl::UseProgram(program_);
  gl::Uniform1f(depthLoc_, depth);
  gl::ActiveTexture(gl::kTexture0);
  gl::BindTexture(gl::kTexture2D, texture);
  gl::BindVertexArray(vao_);
  // Indices 0, 1 and 2 give the corners (-1,-1), (3,-1) and (-1,3); clipping leaves exactly the
  // viewport, with vUv from 0 to 1.
  gl::DrawArrays(gl::kTriangles, 0, 3);
  gl::BindVertexArray(0);
  gl::BindTexture(gl::kTexture2D, 0);
}

uint64_t HashBytes(uint64_t h, const void* data, size_t bytes) {
  // Eight bytes at a time through a multiply and a shift, the tail zero-padded.
  constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;
  const auto* p = static_cast<const unsigned char*>(data);
  auto mix = [&](uint64_t word) {
    h = (h ^ word) * kMul;
    // A multiply carries bits only upwards; the shift brings the high ones back down for the next
    // word.
    h ^= h >> 29;
  };
  size_t i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    mix(word);
  }
  if (i < bytes) {
    uint64_t word = 0;
    std::memcpy(&word, p + i, bytes - i);
    // The tail's length, 1 to 7, goes into the top byte, so one zero byte and two zero bytes hash
    // differently.
    mix(word ^ (uint64_t{bytes - i} << 56));
  }
  return h;
}

}  // namespace desktop
