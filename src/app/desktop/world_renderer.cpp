#include "app/desktop/world_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/object.h"
#include "platform/voxel/world.h"

namespace desktop {
namespace {

// Quads per row of a chunk's quad texture (as the vertex shader reads them): a chunk's most
// quads, 16^3 cells with six faces each, fit in 24 rows.
constexpr uint32_t kQuadRow = 1024;
constexpr uint32_t kMostQuads = 24 * kQuadRow;
static_assert(sizeof(voxel::PackedQuad) == 12, "a quad is one RGB32UI texel");
static_assert(kMostQuads >= voxel::kChunkSize * voxel::kChunkSize * voxel::kChunkSize * 6);

// The two triangles of every quad a chunk can have, as the vertex shader numbers its corners.
std::vector<uint32_t> QuadIndices() {
  std::vector<uint32_t> indices(size_t{kMostQuads} * 6);
  for (uint32_t q = 0; q < kMostQuads; ++q) {
    const uint32_t v = q * 4;
    uint32_t* i = &indices[size_t{q} * 6];
    i[0] = v, i[1] = v + 1, i[2] = v + 2, i[3] = v + 2, i[4] = v + 1, i[5] = v + 3;
  }
  return indices;
}

// Four vertices per quad, with no vertex attributes: the vertex index picks the quad, read from
// the chunk's quad texture, and its corner; a fixed index buffer makes the two triangles of
// each four, so a vertex cache shades a corner once. (Instancing one quad per instance costs a
// software rasteriser a whole draw per quad.)
const char* kVertex = R"(
precision highp float;
precision highp int;
precision highp usampler2D;
uniform usampler2D uQuads;  // place, colour, tile (see PackedQuad), 1024 to a row
uniform mat4 uViewProj;
uniform vec3 uOffset;  // chunk origin relative to the eye
uniform float uScale;  // cells per mesh cell: a far block's coarse cells are wider
uniform float uDaylight;
uniform vec3 uTint;  // of sunlight or moonlight
uniform float uWhiteTile;  // the layer faces without a tile (or with an unknown one) use
uniform float uTileCount;
out vec4 vColour;
out vec3 vLight;
out vec3 vTexel;  // the tile's u, v and layer
out float vDistance;

float Level(float level) { return pow(0.85, 15.0 - level); }

void main() {
  int q = gl_VertexID >> 2;
  uvec3 quad = texelFetch(uQuads, ivec2(q & 1023, q >> 10), 0).xyz;
  uint place = quad.x;
  vec3 cell = vec3(float(place & 15u), float((place >> 4u) & 15u), float((place >> 8u) & 15u));
  float width = float(((place >> 12u) & 15u) + 1u), height = float(((place >> 16u) & 15u) + 1u);
  int face = int((place >> 20u) & 7u);
  uint light = place >> 24u;
  int axis = face / 2;
  vec3 n = (axis == 0 ? vec3(1, 0, 0) : axis == 1 ? vec3(0, 1, 0) : vec3(0, 0, 1)) *
           ((face & 1) == 0 ? 1.0 : -1.0);
  // Columns run along z for the x faces and x otherwise; rows along z for the y faces.
  vec3 col = axis == 0 ? vec3(0, 0, 1) : vec3(1, 0, 0);
  vec3 row = axis == 1 ? vec3(0, 0, 1) : vec3(0, 1, 0);
  // Corners 0 1 2 3 make the triangles 0 1 2 and 2 1 3 (see QuadIndices).
  int k = gl_VertexID & 3;
  vec2 corner = vec2(float(k & 1), float(k >> 1));
  // Counter-clockwise seen from the front: the faces whose columns and rows turn the other way
  // walk the strip with the two swapped.
  if (face == 0 || face == 2 || face == 5) corner = corner.yx;
  vec3 local = (cell + max(n, vec3(0.0)) + col * (corner.x * width) + row * (corner.y * height)) *
               uScale;

  float shade = face == 2 ? 1.0 : face == 3 ? 0.55 : face < 2 ? 0.80 : 0.68;
  vec3 sun = Level(float(light >> 4u)) * uDaylight * uTint;
  float torch = Level(float(light & 15u)) * step(0.5, float(light & 15u));
  vec3 lit = max(sun, torch * vec3(1.0, 0.83, 0.58));
  // Sun only falls straight down, so shade under a roof would be black without some ambient.
  vLight = max(lit, 0.4 * max(uDaylight, 0.15) * uTint) * shade;
  uint c = quad.y;
  vColour = vec4(float(c & 255u), float((c >> 8u) & 255u), float((c >> 16u) & 255u),
                 float(c >> 24u)) / 255.0;
  // Tiles repeat across merged faces; on the sides v runs down, so a tile's top row is up.
  vec2 uv = axis == 0 ? vec2(local.z, -local.y) : axis == 1 ? local.xz : vec2(local.x, -local.y);
  float tile = float(quad.z & 65535u);
  vTexel = vec3(uv, tile < uTileCount ? tile : uWhiteTile);
  vec3 p = uOffset + local;
  vDistance = length(p);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Multiplies tile, quad colour and light, then fades to the sky colour between the two fog
// distances, so geometry at the end distance matches the cleared background. Fog leaves alpha
// alone; alpha only counts in the translucent pass, where blending is on.
const char* kFragment = R"(
precision highp float;
precision mediump sampler2DArray;
in vec4 vColour;
in vec3 vLight;
in vec3 vTexel;
in float vDistance;
uniform sampler2DArray uTiles;
uniform vec3 uSky;
uniform vec2 uFog;   // start and end distance
out vec4 fragColour;

void main() {
  vec4 texel = texture(uTiles, vTexel);
  vec3 colour = texel.rgb * vColour.rgb * vLight;
  float fog = smoothstep(uFog.x, uFog.y, vDistance);
  fragColour = vec4(mix(colour, uSky, fog), vColour.a * texel.a);
}
)";

// The six clip planes of a view-projection matrix, pointing inwards.
void FrustumPlanes(const Mat4& m, WorldRenderer::Plane out[6]) {
  using Plane = WorldRenderer::Plane;
  // The matrix is stored by columns, so row r is made of elements r, 4 + r, 8 + r and 12 + r.
  auto row = [&](int r) { return Plane{m[r], m[4 + r], m[8 + r], m[12 + r]}; };
  Plane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](Plane a, Plane b, float s) {
    return Plane{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
  };
  // A point is inside when -w <= x, y, z <= w in clip space, and each bound is row 3 plus or minus
  // one other row: x >= -w becomes (r3 + r0) . p >= 0. The planes are not normalised, so only the
  // sign of the result means anything, not its size.
  out[0] = add(r3, r0, 1);
  out[1] = add(r3, r0, -1);
  out[2] = add(r3, r1, 1);
  out[3] = add(r3, r1, -1);
  out[4] = add(r3, r2, 1);
  out[5] = add(r3, r2, -1);
}

bool BoxVisible(const WorldRenderer::Plane planes[], engine::Vec3 lo, float size, int count = 6) {
  for (int i = 0; i < count; ++i) {
    const WorldRenderer::Plane& p = planes[i];
    float x = p.x >= 0 ? lo.x + size : lo.x, y = p.y >= 0 ? lo.y + size : lo.y,
          z = p.z >= 0 ? lo.z + size : lo.z;
    if (p.x * x + p.y * y + p.z * z + p.w < 0) return false;
  }
  return true;
}

}  // namespace

// Gives a bit mask of the face directions that can be seen from eye, which is in the chunk's own
// coordinates. Even faces point along the positive axis, odd ones along the negative, and f / 2 is
// the axis.
uint32_t FacesTowards(engine::Vec3 eye) {
  // Planes of the positive faces lie at 1..16 within the chunk, of the negative ones at 0..15.
  const float e[3] = {eye.x, eye.y, eye.z};
  uint32_t shown = 0;
  for (int f = 0; f < voxel::kFaceCount; ++f) {
    // With 16-block chunks, eye {20, 5, -3} sees +x, both y directions and -z: bits 0, 2, 3 and 5,
    // so 45. Within the chunk both directions of an axis can be visible, hence two overlapping
    // tests and not one choice.
    const bool towards = (f & 1) ? e[f / 2] < voxel::kChunkSize - 1 : e[f / 2] > 1;
    shown |= uint32_t{towards} << f;
  }
  return shown;
}

void VoxelWorldMeshes::ForEachMesh(const Visit& visit) const {
  world_->ForEachShownMesh([&](const voxel::Chunk& chunk, const voxel::ChunkMesh& mesh) {
    // The running world keeps one scene object per chunk there.
    visit({chunk.position(), &mesh, static_cast<const engine::Object*>(chunk.sceneHandle)});
  });
  // Far meshes have no owner: their versions never repeat.
  world_->far().ForEachShown([&](int level, voxel::ChunkPos block, const voxel::ChunkMesh& mesh) {
    visit({block, &mesh, nullptr, level});
  });
}

bool VoxelWorldMeshes::HasFarMesh(int level, voxel::ChunkPos block) const {
  return world_->far().Find(level, block) != nullptr;
}

WorldRenderer::~WorldRenderer() {
  Forget();
  if (program_) gl::DeleteProgram(program_);
  if (tiles_) gl::DeleteTextures(1, &tiles_);
  if (vao_) gl::DeleteVertexArrays(1, &vao_);
  if (indices_) gl::DeleteBuffers(1, &indices_);
}

// Drops all GPU copies; the next DrawOpaque finds every mesh new and queues it again. The visible
// list still points into chunks_, so DrawTranslucent must not run before that.
void WorldRenderer::Forget() {
  for (auto& [pos, gpu] : chunks_)
    Release(gpu);
  chunks_.clear();
}

bool WorldRenderer::Init(const TileSet& tiles, GlslDialect dialect, std::string& error) {
  program_ = BuildProgram(kVertex, kFragment, dialect, error);
  if (!program_) {
    error = "world shader: " + error;
    return false;
  }
  viewProjLoc_ = gl::GetUniformLocation(program_, "uViewProj");
  offsetLoc_ = gl::GetUniformLocation(program_, "uOffset");
  scaleLoc_ = gl::GetUniformLocation(program_, "uScale");
  daylightLoc_ = gl::GetUniformLocation(program_, "uDaylight");
  tintLoc_ = gl::GetUniformLocation(program_, "uTint");
  skyLoc_ = gl::GetUniformLocation(program_, "uSky");
  fogLoc_ = gl::GetUniformLocation(program_, "uFog");
  gl::UseProgram(program_);
  gl::Uniform1i(gl::GetUniformLocation(program_, "uTiles"), 0);
  gl::Uniform1i(gl::GetUniformLocation(program_, "uQuads"), 1);
  gl::Uniform1f(gl::GetUniformLocation(program_, "uWhiteTile"), float(tiles.WhiteTile()));
  gl::Uniform1f(gl::GetUniformLocation(program_, "uTileCount"), float(tiles.count));
  gl::UseProgram(0);
  UploadTiles(tiles);
  // No attributes, only the quads' indices: a draw needs a vertex array bound all the same.
  gl::GenVertexArrays(1, &vao_);
  gl::GenBuffers(1, &indices_);
  gl::BindVertexArray(vao_);
  gl::BindBuffer(gl::kElementArrayBuffer, indices_);
  const std::vector<uint32_t> indices = QuadIndices();
  gl::BufferData(gl::kElementArrayBuffer,
                 static_cast<gl::Sizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 gl::kStaticDraw);
  gl::BindVertexArray(0);
  return true;
}

// One layer per tile, so mipmaps never mix neighbouring tiles and faces can repeat a tile by
// wrapping. Nearest texels up close keep the pixel art; the mip levels calm it far away.
void WorldRenderer::UploadTiles(const TileSet& tiles) {
  gl::GenTextures(1, &tiles_);
  gl::BindTexture(gl::kTexture2DArray, tiles_);
  // The pixel rows are tightly packed, with no padding between them.
  gl::PixelStorei(gl::kUnpackAlignment, 1);
  gl::TexImage3D(gl::kTexture2DArray, 0, static_cast<gl::Int>(gl::kRgba8), tiles.size, tiles.size,
                 tiles.count, 0, gl::kRgba, gl::kUnsignedByte, tiles.rgba.data());
  // Comes after level 0 is filled, since the smaller levels are computed from it; the minifying
  // filter below needs them.
  gl::GenerateMipmap(gl::kTexture2DArray);
  gl::TexParameteri(gl::kTexture2DArray, gl::kTextureMinFilter, gl::kNearestMipmapLinear);
  gl::TexParameteri(gl::kTexture2DArray, gl::kTextureMagFilter, gl::kNearest);
  gl::TexParameteri(gl::kTexture2DArray, gl::kTextureWrapS, gl::kRepeat);
  gl::TexParameteri(gl::kTexture2DArray, gl::kTextureWrapT, gl::kRepeat);
  gl::BindTexture(gl::kTexture2DArray, 0);
}

void WorldRenderer::Upload(GpuChunk& gpu, const voxel::ChunkMesh& mesh) {
  const auto quads = static_cast<uint32_t>(mesh.QuadCount());
  size_t bytes = 0;
  if (quads == 0) {
    if (gpu.texture) gl::DeleteTextures(1, &gpu.texture);
    gpu.texture = 0;
  } else {
    // As many quads as there are up to a row's width, whole rows after that.
    const uint32_t width = std::min(quads, kQuadRow), rows = (quads + kQuadRow - 1) / kQuadRow;
    const uint32_t fullRows = quads / kQuadRow, rest = quads % kQuadRow;
    gl::ActiveTexture(gl::kTexture0 + 1);
    if (!gpu.texture) {
      gl::GenTextures(1, &gpu.texture);
      gl::BindTexture(gl::kTexture2D, gpu.texture);
      // Integer textures are complete only unfiltered.
      gl::TexParameteri(gl::kTexture2D, gl::kTextureMinFilter, gl::kNearest);
      gl::TexParameteri(gl::kTexture2D, gl::kTextureMagFilter, gl::kNearest);
      gl::TexParameteri(gl::kTexture2D, gl::kTextureMaxLevel, 0);
    } else {
      gl::BindTexture(gl::kTexture2D, gpu.texture);
    }
    gl::PixelStorei(gl::kUnpackAlignment, 4);
    const voxel::PackedQuad* data = mesh.quads.data();
    gl::TexImage2D(gl::kTexture2D, 0, static_cast<gl::Int>(gl::kRgb32ui),
                   static_cast<gl::Sizei>(width), static_cast<gl::Sizei>(rows), 0, gl::kRgbInteger,
                   gl::kUnsignedInt, rest == 0 ? data : nullptr);
    if (rest != 0) {
      if (fullRows > 0)
        gl::TexSubImage2D(gl::kTexture2D, 0, 0, 0, static_cast<gl::Sizei>(width),
                          static_cast<gl::Sizei>(fullRows), gl::kRgbInteger, gl::kUnsignedInt,
                          data);
      gl::TexSubImage2D(gl::kTexture2D, 0, 0, static_cast<gl::Int>(fullRows),
                        static_cast<gl::Sizei>(rest), 1, gl::kRgbInteger, gl::kUnsignedInt,
                        data + size_t{fullRows} * kQuadRow);
    }
    gl::BindTexture(gl::kTexture2D, 0);
    gl::ActiveTexture(gl::kTexture0);
    bytes = size_t{width} * rows * sizeof(voxel::PackedQuad);
  }
  gpuBytes_ += bytes;
  gpuBytes_ -= gpu.bytes;
  gpu.bytes = bytes;
  gpu.mesh = &mesh;
  gpu.version = mesh.version;
  gpu.quadCount = quads;
  gpu.faceStart = mesh.faceStart;
  ++uploads_;
}

void WorldRenderer::Release(GpuChunk& gpu) {
  if (gpu.texture) gl::DeleteTextures(1, &gpu.texture);
  gpu.texture = 0;
  gpuBytes_ -= gpu.bytes;
  gpu.bytes = 0;
}

void WorldRenderer::DrawQuads(uint32_t first, uint32_t count) {
  if (count == 0) return;
  gl::DrawElements(gl::kTriangles, static_cast<gl::Sizei>(count * 6), gl::kUnsignedInt,
                   reinterpret_cast<const void*>(size_t{first} * 6 * sizeof(uint32_t)));
}

void WorldRenderer::DrawChunk(const Visible& v, bool translucent) {
  const GpuChunk& c = *v.chunk;
  const auto& fs = c.faceStart;
  if (translucent ? c.quadCount == fs[voxel::kFaceCount] : fs[voxel::kFaceCount] == 0) return;
  gl::Uniform3f(offsetLoc_, v.offset.x, v.offset.y, v.offset.z);
  gl::Uniform1f(scaleLoc_, v.scale);
  gl::BindTexture(gl::kTexture2D, c.texture);  // on the quads' unit
  if (translucent) {
    DrawQuads(fs[voxel::kFaceCount], c.quadCount - fs[voxel::kFaceCount]);
    return;
  }
  // In the mesh's own cells, which a far block's are wider.
  const uint32_t shown =
      FacesTowards({-v.offset.x / v.scale, -v.offset.y / v.scale, -v.offset.z / v.scale});
  uint32_t first = 0, end = 0;
  for (int k = 0; k < voxel::kFaceCount; ++k) {
    if (!(shown >> voxel::kRangeOrder[k] & 1) || fs[k] == fs[k + 1]) continue;
    if (fs[k] != end) {  // not adjacent to the run so far
      DrawQuads(first, end - first);
      first = fs[k];
    }
    end = fs[k + 1];
  }
  DrawQuads(first, end - first);
}

// The nearest point of a box of `size` from `lo` to the eye at the origin.
float NearestDistance(engine::Vec3 lo, float size) {
  auto axis = [size](float a) { return a > 0 ? a : a + size < 0 ? -(a + size) : 0.0f; };
  return engine::Vec3{axis(lo.x), axis(lo.y), axis(lo.z)}.Length();
}

bool WorldRenderer::Coarser(int level, voxel::ChunkPos pos) const {
  const voxel::ChunkPos chunk{pos.x * voxel::FarScale(level), pos.y * voxel::FarScale(level),
                              pos.z * voxel::FarScale(level)};
  for (int coarser = voxel::kFarLevels; coarser > level; --coarser) {
    const voxel::ChunkPos block = voxel::FarBlockOf(chunk, coarser);
    const float size = float(voxel::kChunkSize * voxel::FarScale(coarser));
    const engine::Vec3d lo =
        voxel::ChunkOrigin({block.x * voxel::FarScale(coarser), block.y * voxel::FarScale(coarser),
                            block.z * voxel::FarScale(coarser)}) -
        cull_.camera->position;
    if (NearestDistance({float(lo.x), float(lo.y), float(lo.z)}, size) >=
            float(voxel::kFarRing[coarser] * voxel::kChunkSize) &&
        cull_.source->HasFarMesh(coarser, block)) {
      return true;
    }
  }
  return false;
}

void WorldRenderer::See(const SourceMesh& source) {
  const voxel::ChunkPos pos = source.pos;
  const voxel::ChunkMesh& mesh = *source.mesh;
  const int scale = voxel::FarScale(source.level);
  const float size = float(voxel::kChunkSize * scale);
  engine::Vec3d rel =
      voxel::ChunkOrigin({pos.x * scale, pos.y * scale, pos.z * scale}) - cull_.camera->position;
  engine::Vec3 offset{float(rel.x), float(rel.y), float(rel.z)};
  // Beyond the fog, a far block short of its ring and anything a coarser mesh stands for are
  // not drawn from wherever the camera looks: they are let go (and uploaded again when needed).
  const float nearest = NearestDistance(offset, size);
  if (nearest > cull_.reach || nearest < float(voxel::kFarRing[source.level] * voxel::kChunkSize) ||
      Coarser(source.level, pos)) {
    return;
  }
  auto [it, added] = chunks_.try_emplace(MeshKey{pos, source.level});
  GpuChunk& gpu = it->second;
  gpu.seen = frame_;
  float distance = (offset + engine::Vec3{size / 2, size / 2, size / 2}).Length();
  const bool inView = BoxVisible(cull_.planes.data(), offset, size);
  // Tokens of one owner share their control block, so this compares lifetimes, not addresses.
  std::weak_ptr<char> owner = source.owner ? source.owner->Watch() : std::weak_ptr<char>{};
  const bool sameOwner = !gpu.owner.owner_before(owner) && !owner.owner_before(gpu.owner);
  if (added || gpu.version != mesh.version || gpu.mesh != &mesh || !sameOwner) {
    pending_.push_back(
        {&gpu, &mesh, std::move(owner), {&gpu, pos, offset, distance, float(scale)}, inView});
    return;
  }
  if (inView && gpu.quadCount > 0) visible_.push_back({&gpu, pos, offset, distance, float(scale)});
}

// What is in view goes first, nearest first: an edit in front of the player shows at once,
// and new chunks fill in from the player outwards.
void WorldRenderer::UploadNearest(size_t budgetBytes) {
  std::sort(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
    if (a.inView != b.inView) return a.inView;
    return a.view.distance < b.view.distance;
  });
  size_t spent = 0;
  waiting_ = 0;
  for (Pending& p : pending_) {
    const size_t bytes = p.mesh->UploadBytes();
    if (spent > 0 && spent + bytes > budgetBytes) {
      ++waiting_;
    } else {
      spent += bytes;
      Upload(*p.chunk, *p.mesh);
      p.chunk->owner = std::move(p.owner);
    }
    // A chunk still waiting draws what it had, if anything.
    if (p.inView && p.chunk->quadCount > 0) visible_.push_back(p.view);
  }
  pending_.clear();
}

void WorldRenderer::Prepare(const WorldMeshSource& world, const FirstPersonCamera& camera,
                            const WorldRenderSettings& settings, int width, int height) {
  ++frame_;
  settings_ = settings;
  width_ = width;
  height_ = height;
  const float viewDistance = std::max(settings.viewDistance, 16.0f);
  const Mat4 viewProj = Multiply(Perspective(camera.fovYDegrees, float(width) / std::max(height, 1),
                                             camera.nearZ, viewDistance + 32),
                                 camera.View());
  viewProj_ = viewProj;
  std::array<Plane, 6> planes;
  FrustumPlanes(viewProj, planes.data());

  visible_.clear();
  cull_ = {&camera, &world, planes, viewDistance};  // the fog is whole beyond it
  // Only `this` is captured, so the callback fits the function object without allocating.
  world.ForEachMesh([this](const SourceMesh& mesh) { See(mesh); });
  UploadNearest(settings.uploadBudgetBytes);
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second.seen == frame_) {
      ++it;
    } else {
      Release(it->second);
      it = chunks_.erase(it);
    }
  }
  drawn_ = visible_.size();
  // Near to far for the opaque faces (fewer shaded pixels), far to near for the blended ones.
  std::sort(visible_.begin(), visible_.end(),
            [](const Visible& a, const Visible& b) { return a.distance < b.distance; });

  // Colours to a step of the framebuffer's, so a sky that drifts by less shows the same.
  auto step = [](float v) { return static_cast<int32_t>(std::lround(v * 255)); };
  const int32_t light[7] = {step(settings.sky.r),   step(settings.sky.g),  step(settings.sky.b),
                            step(settings.tint.r),  step(settings.tint.g), step(settings.tint.b),
                            step(settings.daylight)};
  const float fog[3] = {viewDistance, settings.fogStart, settings.fogEnd};
  uint64_t key = HashValue(0, viewProj_);
  key = HashValue(key, light);
  key = HashValue(key, fog);
  key = HashValue(key, uploads_);  // a new mesh, wherever it went
  for (const Visible& v : visible_) {
    key = HashValue(key, v.chunk);
    key = HashValue(key, v.offset);
  }
  frameKey_ = key;
}

bool WorldRenderer::AreaPlanes(const PixelRect* area) {
  if (!area) return false;
  const Mat4& m = viewProj_;
  auto row = [&](int r) { return Plane{m[r], m[4 + r], m[8 + r], m[12 + r]}; };
  const Plane r0 = row(0), r1 = row(1), r3 = row(3);
  auto side = [](Plane a, Plane b, float s) {  // a - s * b >= 0
    return Plane{a.x - s * b.x, a.y - s * b.y, a.z - s * b.z, a.w - s * b.w};
  };
  auto flip = [](Plane p) { return Plane{-p.x, -p.y, -p.z, -p.w}; };
  const float left = 2.0f * static_cast<float>(area->x0) / static_cast<float>(width_) - 1;
  const float right = 2.0f * static_cast<float>(area->x1) / static_cast<float>(width_) - 1;
  const float top = 1 - 2.0f * static_cast<float>(area->y0) / static_cast<float>(height_);
  const float bottom = 1 - 2.0f * static_cast<float>(area->y1) / static_cast<float>(height_);
  areaPlanes_ = {side(r0, r3, left), flip(side(r0, r3, right)), side(r1, r3, bottom),
                 flip(side(r1, r3, top))};
  return true;
}

void WorldRenderer::DrawOpaque(const PixelRect* area) {
  const WorldRenderSettings& settings = settings_;
  gl::Viewport(0, 0, width_, height_);
  gl::ClearColor(settings.sky.r, settings.sky.g, settings.sky.b, 1);
  gl::Clear(gl::kColorBufferBit | gl::kDepthBufferBit);
  gl::UseProgram(program_);
  gl::UniformMatrix4fv(viewProjLoc_, 1, 0, viewProj_.data());
  gl::Uniform1f(daylightLoc_, settings.daylight);
  gl::Uniform3f(tintLoc_, settings.tint.r, settings.tint.g, settings.tint.b);
  gl::Uniform3f(skyLoc_, settings.sky.r, settings.sky.g, settings.sky.b);
  const engine::Vec2 fog = FogRange(settings);
  gl::Uniform2f(fogLoc_, fog.x, fog.y);
  gl::ActiveTexture(gl::kTexture0);
  gl::BindTexture(gl::kTexture2DArray, tiles_);
  gl::ActiveTexture(gl::kTexture0 + 1);
  gl::BindVertexArray(vao_);
  gl::Enable(gl::kDepthTest);
  gl::DepthFunc(gl::kLequal);
  gl::DepthMask(1);
  gl::Enable(gl::kCullFaceCap);
  gl::CullFace(gl::kBack);
  gl::FrontFace(gl::kCcw);
  gl::Disable(gl::kBlend);
  const bool limited = AreaPlanes(area);
  for (const Visible& v : visible_)
    if (!limited || BoxVisible(areaPlanes_.data(), v.offset, voxel::kChunkSize * v.scale, 4))
      DrawChunk(v, false);
  gl::BindTexture(gl::kTexture2D, 0);
  gl::ActiveTexture(gl::kTexture0);
  gl::BindVertexArray(0);
}

void WorldRenderer::DrawTranslucent(const PixelRect* area) {
  gl::UseProgram(program_);
  gl::ActiveTexture(gl::kTexture0);
  gl::BindTexture(gl::kTexture2DArray, tiles_);
  gl::ActiveTexture(gl::kTexture0 + 1);
  gl::BindVertexArray(vao_);
  gl::Enable(gl::kDepthTest);
  gl::DepthFunc(gl::kLequal);
  gl::Enable(gl::kBlend);
  gl::BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
  gl::DepthMask(0);
  gl::Disable(gl::kCullFaceCap);  // water and glass are seen from both sides
  const bool limited = AreaPlanes(area);
  for (auto it = visible_.rbegin(); it != visible_.rend(); ++it)
    if (!limited || BoxVisible(areaPlanes_.data(), it->offset, voxel::kChunkSize * it->scale, 4))
      DrawChunk(*it, true);
  gl::DepthMask(1);
  gl::Disable(gl::kBlend);
  gl::Disable(gl::kDepthTest);
  gl::BindTexture(gl::kTexture2D, 0);
  gl::ActiveTexture(gl::kTexture0);
  gl::BindVertexArray(0);
}

}  // namespace desktop
