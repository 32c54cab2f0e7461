#include "app/desktop/ui_drawer.h"

#include <vector>

namespace desktop {
namespace {

const char* kVertex = R"(
precision highp float;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aKind;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColour;
out float vKind;
void main() {
  vUv = aUv;
  vColour = aColour;
  vKind = aKind;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Both atlases are sampled every time, so the derivative that sharpens text edges is taken
// outside any branch.
const char* kFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColour;
in float vKind;
uniform sampler2D uAtlas;
uniform sampler2D uFont;
out vec4 fragColour;
void main() {
  vec4 image = texture(uAtlas, vUv) * vColour;
  float d = texture(uFont, vUv).r;
  float w = max(fwidth(d) * 0.7, 0.004);
  vec4 text = vec4(vColour.rgb, vColour.a * smoothstep(0.5 - w, 0.5 + w, d));
  vec4 shadow = vec4(vColour.rgb, vColour.a * smoothstep(0.5 - w - 0.18, 0.5 + w, d));
  fragColour = vKind < 0.5 ? image : vKind < 1.5 ? text : shadow;
}
)";

gl::Uint Texture(int w, int h, gl::Int internalFormat, gl::Enum format, const void* pixels) {
  gl::Uint id = 0;
  gl::GenTextures(1, &id);
  gl::BindTexture(gl::kTexture2D, id);
  gl::PixelStorei(gl::kUnpackAlignment, 1);
  gl::TexImage2D(gl::kTexture2D, 0, internalFormat, w, h, 0, format, gl::kUnsignedByte, pixels);
  gl::TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kLinear);
  gl::TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kLinear);
  gl::TexParameteri(gl::kTexture2D, gl::kTextureWrapS, gl::kClampToEdge);
  gl::TexParameteri(gl::kTexture2D, gl::kTextureWrapT, gl::kClampToEdge);
  return id;
}

}  // namespace

UiDrawer::~UiDrawer() {
  if (!program_) return;
  gl::DeleteProgram(program_);
  gl::DeleteVertexArrays(1, &vao_);
  gl::DeleteBuffers(1, &vbo_);
  gl::DeleteBuffers(1, &ibo_);
  gl::DeleteTextures(1, &atlasTex_);
  gl::DeleteTextures(1, &fontTex_);
}

bool UiDrawer::Init(const SpriteAtlas& atlas, const Font& font, GlslDialect dialect,
                    std::string& error) {
  program_ = BuildProgram(kVertex, kFragment, dialect, error);
  if (!program_) {
    error = "UI shader: " + error;
    return false;
  }
  gl::UseProgram(program_);
  gl::Uniform1i(gl::GetUniformLocation(program_, "uAtlas"), 0);
  gl::Uniform1i(gl::GetUniformLocation(program_, "uFont"), 1);
  screenLoc_ = gl::GetUniformLocation(program_, "uScreen");

  atlasTex_ = Texture(atlas.Width(), atlas.Height(), gl::kRgba8, gl::kRgba, atlas.Pixels().data());
  fontTex_ =
      Texture(font.AtlasSize(), font.AtlasSize(), gl::kR8, gl::kRed, font.AtlasPixels().data());

  gl::GenVertexArrays(1, &vao_);
  gl::GenBuffers(1, &vbo_);
  gl::GenBuffers(1, &ibo_);
  gl::BindVertexArray(vao_);
  gl::BindBuffer(gl::kArrayBuffer, vbo_);
  const auto stride = static_cast<gl::Sizei>(sizeof(UiVertex));
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, gl::kFloat, 0, stride, reinterpret_cast<void*>(0));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, gl::kFloat, 0, stride, reinterpret_cast<void*>(8));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, gl::kUnsignedByte, 1, stride, reinterpret_cast<void*>(16));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 1, gl::kUnsignedByte, 0, stride, reinterpret_cast<void*>(20));
  gl::BindBuffer(gl::kElementArrayBuffer, ibo_);
  gl::BindVertexArray(0);
  Reserve(1024);
  return true;
}

// Grows the buffers (and the fixed quad index pattern) when a frame has more quads than ever.
void UiDrawer::Reserve(size_t quads) {
  if (quads <= quadCapacity_) return;
  size_t capacity = quadCapacity_ ? quadCapacity_ : 1024;
  while (capacity < quads)
    capacity *= 2;
  std::vector<uint32_t> indices(capacity * 6);
  for (uint32_t q = 0; q < capacity; ++q) {
    uint32_t v = q * 4, *i = &indices[q * 6];
    i[0] = v, i[1] = v + 1, i[2] = v + 2, i[3] = v + 2, i[4] = v + 3, i[5] = v;
  }
  gl::BindVertexArray(vao_);
  gl::BindBuffer(gl::kElementArrayBuffer, ibo_);
  gl::BufferData(gl::kElementArrayBuffer, static_cast<gl::Sizeiptr>(indices.size() * 4),
                 indices.data(), gl::kStaticDraw);
  gl::BindBuffer(gl::kArrayBuffer, vbo_);
  gl::BufferData(gl::kArrayBuffer, static_cast<gl::Sizeiptr>(capacity * 4 * sizeof(UiVertex)),
                 nullptr, gl::kStreamDraw);
  gl::BindVertexArray(0);
  quadCapacity_ = capacity;
}

void UiDrawer::Draw(const UiMesh& mesh, int width, int height) {
  if (mesh.QuadCount() == 0) return;
  Reserve(mesh.QuadCount());
  gl::Disable(gl::kDepthTest);
  gl::Disable(gl::kCullFaceCap);
  gl::Enable(gl::kBlend);
  // Colour blends over; alpha accumulates coverage, so the framebuffer stays opaque.
  gl::BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
  gl::UseProgram(program_);
  gl::Uniform2f(screenLoc_, static_cast<float>(width), static_cast<float>(height));
  gl::ActiveTexture(gl::kTexture0);
  gl::BindTexture(gl::kTexture2D, atlasTex_);
  gl::ActiveTexture(gl::kTexture0 + 1);
  gl::BindTexture(gl::kTexture2D, fontTex_);
  gl::BindVertexArray(vao_);
  gl::BindBuffer(gl::kArrayBuffer, vbo_);
  // Orphan the storage, so the driver need not wait for the previous frame's draw.
  gl::BufferData(gl::kArrayBuffer, static_cast<gl::Sizeiptr>(quadCapacity_ * 4 * sizeof(UiVertex)),
                 nullptr, gl::kStreamDraw);
  gl::BufferSubData(gl::kArrayBuffer, 0,
                    static_cast<gl::Sizeiptr>(mesh.Vertices().size() * sizeof(UiVertex)),
                    mesh.Vertices().data());
  gl::DrawElements(gl::kTriangles, static_cast<gl::Sizei>(mesh.QuadCount() * 6), gl::kUnsignedInt,
                   nullptr);
  gl::BindVertexArray(0);
  gl::ActiveTexture(gl::kTexture0);
  gl::Disable(gl::kBlend);
}

}  // namespace desktop
