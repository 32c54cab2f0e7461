/*
 * Draws a mesh of quads through three shader programs that share one vertex layout, one vertex
 * buffer and one index buffer. Init must succeed before anything is drawn. Draw and DrawOver both
 * call Begin to upload the vertices and set the uniforms, DrawRuns to issue one call per run of
 * like quads, and End to reset the GL state they changed. DrawOver adds a depth-tested pass for
 * opaque quads ahead of the blended ones, which relies on each quad's depth following from its
 * place in the mesh. Picture textures are loaded on first use and kept by file name.
 */
#include "app/desktop/ui_drawer.h"

#include <algorithm>
#include <vector>

#include "platform/voxel/world_picture.h"

namespace desktop {
namespace {

// With indexed drawing gl_VertexID is the index value, so shifting it by two gives the quad's
// number, whichever half of the index buffer is drawn. With 8 quads and a step of 1/10, quad 0
// lies at depth 0.9 and quad 7 at 0.2. Positions are pixels with y down, hence the flipped y.
const char* kVertex = R"(
precision highp float;
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
layout(location = 3) in float aKind;
uniform vec2 uScreen;
uniform float uDepthStep;  // quads painted later lie nearer, for a depth test over a picture
out vec2 vUv;
out vec4 vColour;
out float vKind;
void main() {
  vUv = aUv;
  vColour = aColour;
  vKind = aKind;
  float depth = 1.0 - float((gl_VertexID >> 2) + 1) * uDepthStep;
  gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0,
                     depth * 2.0 - 1.0, 1.0);
}
)";

// Three programs, one per kind of quad, because a software rasteriser pays for every
// instruction on every pixel: flat colour (most of the area: masks, panels), sprite images,
// and text from the distance atlas.
const char* kPlainFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColour;
in float vKind;
out vec4 fragColour;
void main() { fragColour = vColour; }
)";

// Serves pictures too: DrawRuns binds the picture's texture to the unit uAtlas reads. A white
// vertex colour leaves the texels as they are.
const char* kImageFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColour;
in float vKind;
uniform sampler2D uAtlas;
out vec4 fragColour;
void main() { fragColour = texture(uAtlas, vUv) * vColour; }
)";

// The glyph's edge is where the distance is 0.5. fwidth makes the fade follow the text's size on
// screen, and the 0.004 floor keeps smoothstep's two limits apart where d is constant. With w at
// 0.05, text fades in from 0.45 to 0.55 and a shadow from 0.27 to 0.55.
const char* kTextFragment = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColour;
in float vKind;
uniform sampler2D uFont;
out vec4 fragColour;
void main() {
  float d = texture(uFont, vUv).r;
  float w = max(fwidth(d) * 0.7, 0.004);
  float soft = step(1.5, vKind) * 0.18;  // a shadow's edge is softer and reaches further out
  fragColour = vec4(vColour.rgb, vColour.a * smoothstep(0.5 - w - soft, 0.5 + w, d));
}
)";

// A new QuadKind needs a case here, or it falls through to the Image pass.
UiDrawer::Pass PassOf(uint8_t kind) {
  switch (static_cast<QuadKind>(kind)) {
    case QuadKind::Plain:
      return UiDrawer::Pass::Plain;
    case QuadKind::Text:
    case QuadKind::Shadow:
      return UiDrawer::Pass::Text;
    case QuadKind::Image:
    case QuadKind::Picture:
      break;
  }
  return UiDrawer::Pass::Image;
}

// Leaves the new texture bound on the active unit. Rows are tightly packed, so the unpack
// alignment must be 1: with GL's default of 4, a one-byte-per-pixel image whose width is not a
// multiple of four would be read skewed. The minifying filter must be set as well, since the
// default expects mipmaps and none are made.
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

// Needs the GL context to be current still. Programs are deleted first and one by one, because an
// Init that failed on a shader leaves some of them built but no vertex array.
UiDrawer::~UiDrawer() {
  for (gl::Uint program : programs_)
    if (program) gl::DeleteProgram(program);
  if (!vao_) return;
  gl::DeleteVertexArrays(1, &vao_);
  gl::DeleteBuffers(1, &vbo_);
  gl::DeleteBuffers(1, &ibo_);
  gl::DeleteTextures(1, &atlasTex_);
  gl::DeleteTextures(1, &fontTex_);
  for (auto& [file, picture] : pictures_)
    if (picture.texture) gl::DeleteTextures(1, &picture.texture);
}

// Makes a new texture instead of refilling the old one, as added images can change the atlas's
// size.
void UiDrawer::UpdateAtlas(const SpriteAtlas& atlas) {
  ++atlasVersion_;
  if (atlasTex_) gl::DeleteTextures(1, &atlasTex_);
  atlasTex_ = Texture(atlas.Width(), atlas.Height(), gl::kRgba8, gl::kRgba, atlas.Pixels().data());
}

gl::Uint UiDrawer::PictureTexture(const std::string& file) {
  std::error_code ec;
  const auto written = std::filesystem::last_write_time(file, ec);
  auto it = pictures_.find(file);
  // A stored 0 is returned here as well, so a file that failed to load is not tried again until
  // its write time changes.
  if (it != pictures_.end() && !ec && it->second.written == written) return it->second.texture;
  if (it == pictures_.end()) it = pictures_.emplace(file, Picture{}).first;
  Picture& p = it->second;
  if (p.texture) gl::DeleteTextures(1, &p.texture);
  // The time is recorded before loading, so that a failure is remembered too. A file whose time
  // cannot be read gives 0 and is looked up again on each call.
  p = {0, written};
  // Checked as the worlds list checks it: the file may have changed since.
  voxel::WorldPicture picture;
  if (ec || !voxel::LoadPicture(file, picture, nullptr)) return 0;
  p.texture = Texture(picture.width, picture.height, gl::kRgba8, gl::kRgba, picture.rgba.data());
  return p.texture;
}

// Needs a current GL context. On failure the programs built so far stay in programs_ for the
// destructor to delete.
bool UiDrawer::Init(const SpriteAtlas& atlas, const Font& font, GlslDialect dialect,
                    std::string& error) {
  const char* fragments[kPasses] = {kPlainFragment, kImageFragment, kTextFragment};
  for (int i = 0; i < kPasses; ++i) {
    programs_[i] = BuildProgram(kVertex, fragments[i], dialect, error);
    if (!programs_[i]) {
      error = "UI shader: " + error;
      return false;
    }
    gl::UseProgram(programs_[i]);
    // The sprite atlas is read from unit 0 and the font from unit 1, matching the bindings in
    // DrawRuns. A program without the sampler reports -1 and is passed over.
    if (gl::Int at = gl::GetUniformLocation(programs_[i], "uAtlas"); at >= 0) gl::Uniform1i(at, 0);
    if (gl::Int at = gl::GetUniformLocation(programs_[i], "uFont"); at >= 0) gl::Uniform1i(at, 1);
    screenLocs_[i] = gl::GetUniformLocation(programs_[i], "uScreen");
    depthLocs_[i] = gl::GetUniformLocation(programs_[i], "uDepthStep");
  }

  atlasTex_ = Texture(atlas.Width(), atlas.Height(), gl::kRgba8, gl::kRgba, atlas.Pixels().data());
  fontTex_ =
      Texture(font.AtlasSize(), font.AtlasSize(), gl::kR8, gl::kRed, font.AtlasPixels().data());

  gl::GenVertexArrays(1, &vao_);
  gl::GenBuffers(1, &vbo_);
  gl::GenBuffers(1, &ibo_);
  gl::BindVertexArray(vao_);
  gl::BindBuffer(gl::kArrayBuffer, vbo_);
  // The offsets 0, 8, 16 and 20 below must match UiVertex's fields. Colour bytes are normalised,
  // 255 becoming 1.0, while the kind byte is not, so the shader sees its plain number.
  const auto stride = static_cast<gl::Sizei>(sizeof(UiVertex));
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 2, gl::kFloat, 0, stride, reinterpret_cast<void*>(0));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, gl::kFloat, 0, stride, reinterpret_cast<void*>(8));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, gl::kUnsignedByte, 1, stride, reinterpret_cast<void*>(16));
  gl::EnableVertexAttribArray(3);
  gl::VertexAttribPointer(3, 1, gl::kUnsignedByte, 0, stride, reinterpret_cast<void*>(20));
  // The vertex array records the index buffer binding, so this has to happen while vao_ is bound.
  gl::BindBuffer(gl::kElementArrayBuffer, ibo_);
  gl::BindVertexArray(0);
  Reserve(1024);
  return true;
}

// Grows the buffers (and the fixed quad index pattern) when a frame has more quads than ever.
// The pattern is there twice: quads in order, then the same quads last first, so a run of
// opaque quads can be drawn nearest first in one call.
void UiDrawer::Reserve(size_t quads) {
  if (quads <= quadCapacity_) return;
  // Doubling keeps regrowth rare: 5000 quads take the capacity from 1024 to 8192. It never
  // shrinks.
  size_t capacity = quadCapacity_ ? quadCapacity_ : 1024;
  while (capacity < quads)
    capacity *= 2;
  std::vector<uint32_t> indices(capacity * 12);
  for (size_t slot = 0; slot < capacity * 2; ++slot) {
    // With a capacity of 1024, slot 1024 holds quad 1023 and slot 2047 holds quad 0.
    const auto q = static_cast<uint32_t>(slot < capacity ? slot : capacity * 2 - 1 - slot);
    uint32_t v = q * 4, *i = &indices[slot * 6];
    i[0] = v, i[1] = v + 1, i[2] = v + 2, i[3] = v + 2, i[4] = v + 3, i[5] = v;
  }
  gl::BindVertexArray(vao_);
  gl::BindBuffer(gl::kElementArrayBuffer, ibo_);
  gl::BufferData(gl::kElementArrayBuffer, static_cast<gl::Sizeiptr>(indices.size() * 4),
                 indices.data(), gl::kStaticDraw);
  gl::BindBuffer(gl::kArrayBuffer, vbo_);
  // This discards the vertices held so far, so Begin calls Reserve before it uploads.
  gl::BufferData(gl::kArrayBuffer, static_cast<gl::Sizeiptr>(capacity * 4 * sizeof(UiVertex)),
                 nullptr, gl::kStreamDraw);
  gl::BindVertexArray(0);
  quadCapacity_ = capacity;
}

bool UiDrawer::Opaque(const UiMesh& mesh, size_t index) {
  // Alpha is interpolated between the corners, so all four must be 255. Images are never counted
  // as opaque, as their texels may have alpha of their own.
  const UiVertex* v = &mesh.Vertices()[index * 4];
  return v[0].kind == static_cast<uint8_t>(QuadKind::Plain) && v[0].a == 255 && v[1].a == 255 &&
         v[2].a == 255 && v[3].a == 255;
}

// Sets the blend function but does not switch blending or the depth test on or off; that is left
// to Draw and DrawOver.
void UiDrawer::Begin(const UiMesh& mesh, int width, int height) {
  Reserve(mesh.QuadCount());
  gl::Disable(gl::kCullFaceCap);
  // Colour blends over; alpha accumulates coverage, so the framebuffer stays opaque.
  gl::BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
  gl::BindVertexArray(vao_);
  gl::BindBuffer(gl::kArrayBuffer, vbo_);
  // Orphan the storage, so the driver need not wait for the previous frame's draw.
  gl::BufferData(gl::kArrayBuffer, static_cast<gl::Sizeiptr>(quadCapacity_ * 4 * sizeof(UiVertex)),
                 nullptr, gl::kStreamDraw);
  gl::BufferSubData(gl::kArrayBuffer, 0,
                    static_cast<gl::Sizeiptr>(mesh.Vertices().size() * sizeof(UiVertex)),
                    mesh.Vertices().data());
  // Depths from just under the far plane (the picture's) towards the near one, a step a quad.
  const float step = 1.0f / static_cast<float>(mesh.QuadCount() + 2);
  // Uniforms belong to a program, so each of the three needs its own copy.
  for (int i = 0; i < kPasses; ++i) {
    gl::UseProgram(programs_[i]);
    gl::Uniform2f(screenLocs_[i], static_cast<float>(width), static_cast<float>(height));
    gl::Uniform1f(depthLocs_[i], step);
  }
  gl::BindVertexArray(0);
}

// Expects Begin to have run for this same mesh. Blending and depth state are the caller's.
void UiDrawer::DrawRuns(const UiMesh& mesh, size_t first, size_t end, bool skipOpaque) {
  gl::ActiveTexture(gl::kTexture0);
  gl::BindTexture(gl::kTexture2D, atlasTex_);
  gl::ActiveTexture(gl::kTexture0 + 1);
  gl::BindTexture(gl::kTexture2D, fontTex_);
  gl::BindVertexArray(vao_);
  const std::vector<UiVertex>& v = mesh.Vertices();
  int current = -1;
  const auto picture = static_cast<uint8_t>(QuadKind::Picture);
  auto skipped = [&](size_t q) { return skipOpaque && Opaque(mesh, q); };
  // Painting order is kept: each run of quads of one pass is one draw.
  while (first < end) {
    if (skipped(first)) {
      ++first;
      continue;
    }
    const UiVertex& head = v[first * 4];
    const Pass pass = PassOf(head.kind);
    size_t stop = first + 1;
    // A picture is a run of its own: its texture stands in for the atlas while it draws.
    while (stop < end && !skipped(stop) && PassOf(v[stop * 4].kind) == pass &&
           (v[stop * 4].kind == picture) == (head.kind == picture) &&
           (head.kind != picture || v[stop * 4].pad0 == head.pad0))
      ++stop;
    if (static_cast<int>(pass) != current) {
      current = static_cast<int>(pass);
      gl::UseProgram(programs_[current]);
    }
    gl::Uint texture = 0;
    // An index beyond the picture list leaves texture at 0, and the run is then skipped just like
    // a picture that failed to load.
    if (head.kind == picture && head.pad0 < mesh.Pictures().size()) {
      gl::ActiveTexture(gl::kTexture0);  // a picture loaded now binds where the atlas was
      texture = PictureTexture(mesh.Pictures()[head.pad0]);
    }
    if (head.kind != picture || texture) {
      if (texture) gl::BindTexture(gl::kTexture2D, texture);
      // In the forward half quad q sits at slot q: the run [3, 5) draws 12 indices from byte 72.
      gl::DrawElements(gl::kTriangles, static_cast<gl::Sizei>((stop - first) * 6), gl::kUnsignedInt,
                       reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
      // Later image runs expect the atlas on unit 0 again.
      if (texture) gl::BindTexture(gl::kTexture2D, atlasTex_);
    }
    first = stop;
  }
}

void UiDrawer::End() {
  gl::BindVertexArray(0);
  // Unit 1 is cleared first so that unit 0 is the active one afterwards. Depth writes go back on
  // because a depth clear has no effect while they are masked.
  gl::ActiveTexture(gl::kTexture0 + 1);
  gl::BindTexture(gl::kTexture2D, 0);
  gl::ActiveTexture(gl::kTexture0);
  gl::BindTexture(gl::kTexture2D, 0);
  gl::Disable(gl::kBlend);
  gl::Disable(gl::kDepthTest);
  gl::DepthMask(1);
}

void UiDrawer::Draw(const UiMesh& mesh, size_t first, size_t end, int width, int height) {
  // An empty range returns before any GL state is touched.
  end = std::min(end, mesh.QuadCount());
  if (first >= end) return;
  Begin(mesh, width, height);
  gl::Disable(gl::kDepthTest);
  gl::Enable(gl::kBlend);
  DrawRuns(mesh, first, end, false);
  End();
}

void UiDrawer::DrawOver(const UiMesh& mesh, size_t first, int width, int height,
                        const TextureQuad& shower, gl::Uint picture) {
  const size_t end = mesh.QuadCount();
  Begin(mesh, width, height);
  gl::Enable(gl::kDepthTest);
  gl::DepthFunc(gl::kLess);
  // The clear obeys the depth mask, so writing must be enabled before it.
  gl::DepthMask(1);
  gl::Clear(gl::kDepthBufferBit);
  gl::Disable(gl::kBlend);
  // The opaque quads, each run of them last first from the backward half of the indices.
  gl::UseProgram(programs_[static_cast<int>(Pass::Plain)]);
  gl::BindVertexArray(vao_);
  // Walks back from the last quad. Nearer quads write their depth first, and the pixels they cover
  // then fail the test for the quads beneath.
  for (size_t stop = end; stop > first;) {
    if (!Opaque(mesh, stop - 1)) {
      --stop;
      continue;
    }
    size_t start = stop - 1;
    while (start > first && Opaque(mesh, start - 1))
      --start;
    // Quad stop - 1 leads the run in the backward half. With a capacity of 1024, the run [3, 6)
    // starts at slot 2042, which holds quad 5, followed by 4 and 3.
    const size_t slot = quadCapacity_ * 2 - stop;
    gl::DrawElements(gl::kTriangles, static_cast<gl::Sizei>((stop - start) * 6), gl::kUnsignedInt,
                     reinterpret_cast<void*>(slot * 6 * sizeof(uint32_t)));
    stop = start;
  }
  // From here on depth is only tested: blended quads must not hide one another, only give way to
  // opaque quads painted later. The picture's depth falls between quad 0 and the far plane, 0.95
  // against 0.9 and 1.0 with 8 quads.
  gl::DepthMask(0);
  // Behind every quad, where none covers it.
  shower.Draw(picture, 1.0f - 0.5f / static_cast<float>(mesh.QuadCount() + 2));
  // Enabled only after the picture, which is opaque and needs no blending. The opaque quads are
  // already drawn, so DrawRuns leaves them out.
  gl::Enable(gl::kBlend);
  DrawRuns(mesh, first, end, true);
  End();
}

}  // namespace desktop
