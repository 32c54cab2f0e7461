#include "app/desktop/world_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/object.h"
#include "platform/voxel/world.h"

namespace desktop {
namespace {

const char* kVertex = R"(
precision highp float;
precision highp int;
layout(location = 0) in vec4 aCorner;  // x, y, z within the chunk; the face
layout(location = 1) in uint aLight;   // sun << 4 | torch
layout(location = 2) in vec4 aColour;
uniform mat4 uViewProj;
uniform vec3 uOffset;  // chunk origin relative to the eye
uniform float uDaylight;
out vec4 vColour;
out vec3 vLight;
out vec3 vLocal;
out vec3 vNormal;
out float vDistance;

float Level(float level) { return pow(0.85, 15.0 - level); }

void main() {
  int face = int(aCorner.w + 0.5);
  vec3 n = face == 0 ? vec3(1, 0, 0) : face == 1 ? vec3(-1, 0, 0) : face == 2 ? vec3(0, 1, 0)
         : face == 3 ? vec3(0, -1, 0) : face == 4 ? vec3(0, 0, 1) : vec3(0, 0, -1);
  float shade = face == 2 ? 1.0 : face == 3 ? 0.55 : face < 2 ? 0.80 : 0.68;
  float sun = Level(float(aLight >> 4u)) * uDaylight;
  float torch = Level(float(aLight & 15u)) * step(0.5, float(aLight & 15u));
  vec3 light = max(vec3(sun), torch * vec3(1.0, 0.83, 0.58));
  // Sun only falls straight down, so shade under a roof would be black without some ambient.
  vLight = max(light, vec3(0.4 * max(uDaylight, 0.15))) * shade;
  vColour = aColour;
  vLocal = aCorner.xyz;
  vNormal = n;
  vec3 p = uOffset + aCorner.xyz;
  vDistance = length(p);
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

// Merged faces carry one colour, so each voxel cell gets a slight brightness of its own and a
// soft seam at its edges; that keeps single blocks readable without textures.
const char* kFragment = R"(
precision highp float;
in vec4 vColour;
in vec3 vLight;
in vec3 vLocal;
in vec3 vNormal;
in float vDistance;
uniform vec3 uSeed;  // the chunk's position, folded small
uniform vec3 uSky;
uniform vec2 uFog;   // start and end distance
out vec4 fragColour;

// A cell hash from multiplies and fract alone: no sin, which a software rasteriser works out
// as a long polynomial on every fragment.
float Hash(vec3 p) {
  p = fract(p * vec3(0.1031, 0.1030, 0.0973));
  p += dot(p, p.yzx + 33.33);
  return fract((p.x + p.y) * p.z);
}

void main() {
  vec3 inside = vLocal - vNormal * 0.5;
  float variation = 0.95 + 0.08 * Hash(floor(inside) + uSeed);
  vec3 plane = fract(vLocal);
  vec2 uv = abs(vNormal.x) > 0.5 ? plane.yz : abs(vNormal.y) > 0.5 ? plane.xz : plane.xy;
  vec2 edge = min(uv, 1.0 - uv);
  float e = min(edge.x, edge.y);
  float seam = mix(0.86, 1.0, smoothstep(0.0, 0.05 + fwidth(e), e));
  vec3 colour = vColour.rgb * variation * seam * vLight;
  float fog = smoothstep(uFog.x, uFog.y, vDistance);
  fragColour = vec4(mix(colour, uSky, fog), vColour.a);
}
)";

// The six clip planes of a view-projection matrix, pointing inwards.
void FrustumPlanes(const Mat4& m, WorldRenderer::Plane out[6]) {
  using Plane = WorldRenderer::Plane;
  auto row = [&](int r) { return Plane{m[r], m[4 + r], m[8 + r], m[12 + r]}; };
  Plane r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  auto add = [](Plane a, Plane b, float s) {
    return Plane{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w};
  };
  out[0] = add(r3, r0, 1);
  out[1] = add(r3, r0, -1);
  out[2] = add(r3, r1, 1);
  out[3] = add(r3, r1, -1);
  out[4] = add(r3, r2, 1);
  out[5] = add(r3, r2, -1);
}

bool BoxVisible(const WorldRenderer::Plane planes[6], engine::Vec3 lo, float size) {
  for (int i = 0; i < 6; ++i) {
    const WorldRenderer::Plane& p = planes[i];
    float x = p.x >= 0 ? lo.x + size : lo.x, y = p.y >= 0 ? lo.y + size : lo.y,
          z = p.z >= 0 ? lo.z + size : lo.z;
    if (p.x * x + p.y * y + p.z * z + p.w < 0) return false;
  }
  return true;
}

}  // namespace

void VoxelWorldMeshes::ForEachMesh(const Visit& visit) const {
  world_->chunks().ForEach([&](const voxel::Chunk& chunk) {
    if (const voxel::ChunkMesh* mesh = world_->MeshOf(chunk.position())) {
      // The running world keeps one scene object per chunk there.
      visit({chunk.position(), mesh, static_cast<const engine::Object*>(chunk.sceneHandle)});
    }
  });
}

WorldRenderer::~WorldRenderer() {
  Forget();
  if (program_) gl::DeleteProgram(program_);
}

void WorldRenderer::Forget() {
  for (auto& [pos, gpu] : chunks_)
    Release(gpu);
  chunks_.clear();
}

bool WorldRenderer::Init(GlslDialect dialect, std::string& error) {
  program_ = BuildProgram(kVertex, kFragment, dialect, error);
  if (!program_) {
    error = "world shader: " + error;
    return false;
  }
  viewProjLoc_ = gl::GetUniformLocation(program_, "uViewProj");
  offsetLoc_ = gl::GetUniformLocation(program_, "uOffset");
  seedLoc_ = gl::GetUniformLocation(program_, "uSeed");
  daylightLoc_ = gl::GetUniformLocation(program_, "uDaylight");
  skyLoc_ = gl::GetUniformLocation(program_, "uSky");
  fogLoc_ = gl::GetUniformLocation(program_, "uFog");
  return true;
}

void WorldRenderer::Upload(GpuChunk& gpu, const voxel::ChunkMesh& mesh) {
  if (!gpu.vao) {
    gl::GenVertexArrays(1, &gpu.vao);
    gl::GenBuffers(1, &gpu.vbo);
    gl::GenBuffers(1, &gpu.ibo);
    gl::BindVertexArray(gpu.vao);
    gl::BindBuffer(gl::kArrayBuffer, gpu.vbo);
    const auto stride = static_cast<gl::Sizei>(sizeof(voxel::MeshVertex));
    gl::EnableVertexAttribArray(0);
    gl::VertexAttribPointer(0, 4, gl::kUnsignedByte, 0, stride,
                            reinterpret_cast<void*>(offsetof(voxel::MeshVertex, x)));
    gl::EnableVertexAttribArray(1);
    gl::VertexAttribIPointer(1, 1, gl::kUnsignedByte, stride,
                             reinterpret_cast<void*>(offsetof(voxel::MeshVertex, light)));
    gl::EnableVertexAttribArray(2);
    gl::VertexAttribPointer(2, 4, gl::kUnsignedByte, 1, stride,
                            reinterpret_cast<void*>(offsetof(voxel::MeshVertex, color)));
    gl::BindBuffer(gl::kElementArrayBuffer, gpu.ibo);
  } else {
    gl::BindVertexArray(gpu.vao);
    gl::BindBuffer(gl::kArrayBuffer, gpu.vbo);
  }
  gl::BufferData(gl::kArrayBuffer,
                 static_cast<gl::Sizeiptr>(mesh.vertices.size() * sizeof(voxel::MeshVertex)),
                 mesh.vertices.data(), gl::kStaticDraw);
  gl::BufferData(gl::kElementArrayBuffer,
                 static_cast<gl::Sizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), gl::kStaticDraw);
  gl::BindVertexArray(0);
  gpu.mesh = &mesh;
  gpu.version = mesh.version;
  gpu.indexCount = static_cast<uint32_t>(mesh.indices.size());
  gpu.opaqueCount = std::min(mesh.opaqueIndexCount, gpu.indexCount);
  ++uploads_;
}

void WorldRenderer::Release(GpuChunk& gpu) {
  if (!gpu.vao) return;
  gl::DeleteVertexArrays(1, &gpu.vao);
  gl::DeleteBuffers(1, &gpu.vbo);
  gl::DeleteBuffers(1, &gpu.ibo);
  gpu.vao = gpu.vbo = gpu.ibo = 0;
}

void WorldRenderer::DrawChunk(const Visible& v, bool translucent) {
  const GpuChunk& c = *v.chunk;
  uint32_t first = translucent ? c.opaqueCount : 0;
  uint32_t count = translucent ? c.indexCount - c.opaqueCount : c.opaqueCount;
  if (count == 0) return;
  gl::Uniform3f(offsetLoc_, v.offset.x, v.offset.y, v.offset.z);
  // Folded to a small range so the cell hash keeps its precision far from the origin.
  auto fold = [](int32_t c) { return static_cast<float>(((c % 64) + 64) % 64 * 16); };
  gl::Uniform3f(seedLoc_, fold(v.pos.x), fold(v.pos.y), fold(v.pos.z));
  gl::BindVertexArray(c.vao);
  gl::DrawElements(gl::kTriangles, static_cast<gl::Sizei>(count), gl::kUnsignedInt,
                   reinterpret_cast<void*>(static_cast<uintptr_t>(first) * 4));
}

void WorldRenderer::See(const SourceMesh& source) {
  const voxel::ChunkPos pos = source.pos;
  const voxel::ChunkMesh& mesh = *source.mesh;
  auto [it, added] = chunks_.try_emplace(pos);
  GpuChunk& gpu = it->second;
  gpu.seen = frame_;
  engine::Vec3d rel = voxel::ChunkOrigin(pos) - cull_.camera->position;
  engine::Vec3 offset{float(rel.x), float(rel.y), float(rel.z)};
  float distance = (offset + engine::Vec3{8, 8, 8}).Length();
  const bool inView =
      distance <= cull_.reach && BoxVisible(cull_.planes.data(), offset, voxel::kChunkSize);
  // Tokens of one owner share their control block, so this compares lifetimes, not addresses.
  std::weak_ptr<char> owner = source.owner ? source.owner->Watch() : std::weak_ptr<char>{};
  const bool sameOwner = !gpu.owner.owner_before(owner) && !owner.owner_before(gpu.owner);
  if (added || gpu.version != mesh.version || gpu.mesh != &mesh || !sameOwner) {
    pending_.push_back({&gpu, &mesh, std::move(owner), {&gpu, pos, offset, distance}, inView});
    return;
  }
  if (inView && gpu.indexCount > 0) visible_.push_back({&gpu, pos, offset, distance});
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
    const size_t bytes = p.mesh->vertices.size() * sizeof(voxel::MeshVertex) +
                         p.mesh->indices.size() * sizeof(uint32_t);
    if (spent > 0 && spent + bytes > budgetBytes) {
      ++waiting_;
    } else {
      spent += bytes;
      Upload(*p.chunk, *p.mesh);
      p.chunk->owner = std::move(p.owner);
    }
    // A chunk still waiting draws what it had, if anything.
    if (p.inView && p.chunk->vao && p.chunk->indexCount > 0) visible_.push_back(p.view);
  }
  pending_.clear();
}

void WorldRenderer::DrawOpaque(const WorldMeshSource& world, const FirstPersonCamera& camera,
                               const WorldRenderSettings& settings, int width, int height) {
  ++frame_;
  const float viewDistance = std::max(settings.viewDistance, 16.0f);
  const Mat4 viewProj = Multiply(Perspective(camera.fovYDegrees, float(width) / std::max(height, 1),
                                             camera.nearZ, viewDistance + 32),
                                 camera.View());
  viewProj_ = viewProj;
  std::array<Plane, 6> planes;
  FrustumPlanes(viewProj, planes.data());

  visible_.clear();
  cull_ = {&camera, planes, viewDistance + voxel::kChunkSize};  // a far corner may still show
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

  gl::Viewport(0, 0, width, height);
  gl::ClearColor(settings.sky.r, settings.sky.g, settings.sky.b, 1);
  gl::Clear(gl::kColorBufferBit | gl::kDepthBufferBit);
  gl::UseProgram(program_);
  gl::UniformMatrix4fv(viewProjLoc_, 1, 0, viewProj.data());
  gl::Uniform1f(daylightLoc_, settings.daylight);
  gl::Uniform3f(skyLoc_, settings.sky.r, settings.sky.g, settings.sky.b);
  gl::Uniform2f(fogLoc_, viewDistance * settings.fogStart, viewDistance);
  gl::Enable(gl::kDepthTest);
  gl::DepthFunc(gl::kLequal);
  gl::DepthMask(1);
  gl::Enable(gl::kCullFaceCap);
  gl::CullFace(gl::kBack);
  gl::FrontFace(gl::kCcw);
  gl::Disable(gl::kBlend);
  // Near to far for the opaque faces (fewer shaded pixels), far to near for the blended ones.
  std::sort(visible_.begin(), visible_.end(),
            [](const Visible& a, const Visible& b) { return a.distance < b.distance; });
  for (const Visible& v : visible_)
    DrawChunk(v, false);
  gl::BindVertexArray(0);
}

void WorldRenderer::DrawTranslucent() {
  gl::UseProgram(program_);
  gl::Enable(gl::kDepthTest);
  gl::DepthFunc(gl::kLequal);
  gl::Enable(gl::kBlend);
  gl::BlendFuncSeparate(gl::kSrcAlpha, gl::kOneMinusSrcAlpha, gl::kOne, gl::kOneMinusSrcAlpha);
  gl::DepthMask(0);
  gl::Disable(gl::kCullFaceCap);  // water and glass are seen from both sides
  for (auto it = visible_.rbegin(); it != visible_.rend(); ++it)
    DrawChunk(*it, true);
  gl::DepthMask(1);
  gl::Disable(gl::kBlend);
  gl::Disable(gl::kDepthTest);
  gl::BindVertexArray(0);
}

}  // namespace desktop
