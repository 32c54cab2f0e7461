// Draws a voxel world's chunk meshes from a first-person camera: faces textured from the tile
// set, coloured by the voxel's tint, shaded by their direction and by the per-quad sun and
// torch light, fog towards the sky colour at the view
// distance. A chunk's mesh is uploaded when its version changes (within a per-frame budget) and
// released when it is gone.
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/desktop/first_person_camera.h"
#include "app/desktop/gl_api.h"
#include "app/desktop/gl_program.h"
#include "app/desktop/render_target.h"
#include "app/desktop/tile_set.h"
#include "platform/engine/math.h"
#include "platform/engine/tracked.h"
#include "platform/voxel/chunk_mesh.h"
#include "platform/voxel/coords.h"
#include "platform/voxel/far_meshes.h"

namespace voxel {
class World;
}

namespace desktop {

struct WorldRenderSettings {
  float viewDistance = 96;  // voxels; beyond it nothing is drawn and fog is complete
  float fogStart = 0.55f;   // fraction of the fog's end where it begins; below 0: at the eye
  float fogEnd = 0;         // voxels where the fog is complete (under water); 0: viewDistance
  engine::Color sky{0.58f, 0.76f, 0.94f, 1};
  float daylight = 1;              // strength of sun light: 0 night, 1 day
  engine::Color tint{1, 1, 1, 1};  // its colour: the sun's white, the moon's blue
  // NOTE: what else changes the picture belongs in WorldRenderer's frame key too, or a popup's
  // still world would not see it change.
  // Mesh bytes uploaded in one frame, nearest chunks first, so that a burst of new or rebuilt
  // chunks spreads over frames; a frame's first upload goes whatever its size. A chunk waiting
  // for its turn draws its last upload meanwhile.
  size_t uploadBudgetBytes = size_t{4} << 20;
};

// The fog's start and end in voxels from the eye, as the shaders take it.
inline engine::Vec2 FogRange(const WorldRenderSettings& s) {
  const float end = s.fogEnd > 0 ? s.fogEnd : std::max(s.viewDistance, 16.0f);
  return {end * s.fogStart, end};
}

// One chunk's mesh as a source hands it out. `owner`, when there is one, lives exactly as long
// as the chunk: a chunk dropped and made again (a load, an unload) has a new owner, even where
// its mesh's address and version repeat.
struct SourceMesh {
  voxel::ChunkPos pos;  // the chunk's; for a far level, its block's (see voxel::FarBlockOf)
  const voxel::ChunkMesh* mesh = nullptr;
  const engine::Tracked* owner = nullptr;
  int level = 0;  // 0 for a chunk's own mesh, else a far level: cells voxel::FarScale wide
};

// The meshes a world renderer draws.
class WorldMeshSource {
 public:
  virtual ~WorldMeshSource() = default;
  using Visit = std::function<void(const SourceMesh&)>;
  // Every chunk and far block whose mesh has quads; one left out draws nothing (its upload is
  // released).
  virtual void ForEachMesh(const Visit& visit) const = 0;
  // The level's mesh of the block is built, with quads or none: beyond its ring it is drawn
  // in place of the finer meshes it stands for.
  virtual bool HasFarMesh(int /*level*/, voxel::ChunkPos /*block*/) const { return false; }
};

// The voxel engine's world as a mesh source; a chunk's scene object (when the running world
// made one) is its owner.
class VoxelWorldMeshes : public WorldMeshSource {
 public:
  explicit VoxelWorldMeshes(const voxel::World& world) : world_(&world) {}
  void ForEachMesh(const Visit& visit) const override;
  bool HasFarMesh(int level, voxel::ChunkPos block) const override;
  const voxel::World& World() const { return *world_; }

 private:
  const voxel::World* world_;
};

// The face directions (bit f for voxel::Face f) that can face an eye at `eye`, taken from the
// chunk's lowest corner: a direction whose every face plane lies behind the eye faces away.
uint32_t FacesTowards(engine::Vec3 eye);

class WorldRenderer {
 public:
  WorldRenderer() = default;
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  // Builds the shader and uploads the tile set; false with `error` on failure.
  bool Init(const TileSet& tiles, GlslDialect dialect, std::string& error);
  // Clears to the sky and draws the world; `width` and `height` are the framebuffer's pixels.
  void Draw(const WorldMeshSource& world, const FirstPersonCamera& camera,
            const WorldRenderSettings& settings, int width, int height) {
    DrawOpaque(world, camera, settings, width, height);
    DrawTranslucent();
  }
  // Draw in two halves, so that other solid things can be drawn between them: the sky, the
  // culling and uploads, and the opaque faces (depth kept)...
  void DrawOpaque(const WorldMeshSource& world, const FirstPersonCamera& camera,
                  const WorldRenderSettings& settings, int width, int height) {
    Prepare(world, camera, settings, width, height);
    DrawOpaque();
  }
  // ...then the blended faces (water, glass) of the chunks DrawOpaque found visible; only those
  // that may show in `area` (pixels of the prepared frame) when there is one.
  void DrawTranslucent(const PixelRect* area = nullptr);
  // DrawOpaque in two steps: the culling and uploads for a frame of `width` x `height` pixels,
  // which FrameKey then describes...
  void Prepare(const WorldMeshSource& world, const FirstPersonCamera& camera,
               const WorldRenderSettings& settings, int width, int height);
  // ...and the sky and the opaque faces of what Prepare found, into the framebuffer bound; only
  // the chunks that may show in `area` (pixels of the prepared frame) when there is one (the
  // caller limits the drawing to it).
  void DrawOpaque(const PixelRect* area = nullptr);
  // Equal for two prepared frames that would draw the same picture: the same view, light and
  // fog, the same chunks with the same meshes.
  uint64_t FrameKey() const { return frameKey_; }
  int PreparedWidth() const { return width_; }  // the last Prepare's pixels
  int PreparedHeight() const { return height_; }
  // The last DrawOpaque's view and projection, with the camera at the origin.
  const Mat4& ViewProjection() const { return viewProj_; }

  // Releases every uploaded mesh.
  // NOTE: call it when the source is replaced by another world: a new world's meshes start
  // their versions over, so a chunk could otherwise keep the old world's mesh.
  void Forget();

  size_t UploadedChunks() const { return chunks_.size(); }
  size_t DrawnChunks() const { return drawn_; }       // in the last Draw
  size_t Uploads() const { return uploads_; }         // mesh uploads since Init
  size_t UploadsWaiting() const { return waiting_; }  // after the last Draw, for the budget
  size_t GpuBytes() const { return gpuBytes_; }       // of the meshes uploaded now

  struct Plane {
    float x, y, z, w;
  };

 private:
  struct GpuChunk {
    gl::Uint texture = 0;                    // the quads, none while there are none
    const voxel::ChunkMesh* mesh = nullptr;  // what was uploaded, with its version
    uint32_t version = 0;
    uint32_t quadCount = 0;
    std::array<uint32_t, voxel::kFaceCount + 1> faceStart{};  // as the mesh had them
    size_t bytes = 0;
    uint64_t seen = 0;          // the last Draw that found it in the source
    std::weak_ptr<char> owner;  // the source's owner token at the upload
  };
  struct MeshKey {
    voxel::ChunkPos pos;
    int level;
    friend bool operator==(const MeshKey&, const MeshKey&) = default;
  };
  struct MeshKeyHash {
    size_t operator()(const MeshKey& k) const {
      return voxel::ChunkPosHash{}(k.pos) * 4 + static_cast<size_t>(k.level);
    }
  };
  struct Visible {
    GpuChunk* chunk;
    voxel::ChunkPos pos;
    engine::Vec3 offset;  // chunk (or block) origin relative to the camera
    float distance;
    float scale;  // cells per mesh cell: 1 for a chunk, voxel::FarScale for a far block
  };
  struct Pending {  // a chunk whose mesh differs from its upload
    GpuChunk* chunk;
    const voxel::ChunkMesh* mesh;
    std::weak_ptr<char> owner;
    Visible view;
    bool inView;
  };
  struct Cull {
    const FirstPersonCamera* camera = nullptr;
    const WorldMeshSource* source = nullptr;
    std::array<Plane, 6> planes{};
    float reach = 0;  // chunks whose nearest point is farther are not drawn
  };
  void See(const SourceMesh& mesh);  // one chunk or block of the source
  // A coarser level's mesh is drawn where the chunk (or block) of `level` at `pos` lies.
  bool Coarser(int level, voxel::ChunkPos pos) const;
  void UploadNearest(size_t budgetBytes);
  void Upload(GpuChunk& gpu, const voxel::ChunkMesh& mesh);
  void Release(GpuChunk& gpu);
  void DrawChunk(const Visible& v, bool translucent);
  // Sets `areaPlanes_` to the frustum through `area`; false without one.
  bool AreaPlanes(const PixelRect* area);
  void DrawQuads(uint32_t first, uint32_t count);  // of the chunk whose quads are bound
  void UploadTiles(const TileSet& tiles);

  gl::Uint program_ = 0, tiles_ = 0, vao_ = 0, indices_ = 0;
  gl::Int viewProjLoc_ = -1, offsetLoc_ = -1, daylightLoc_ = -1, tintLoc_ = -1, skyLoc_ = -1,
          fogLoc_ = -1, scaleLoc_ = -1;
  std::unordered_map<MeshKey, GpuChunk, MeshKeyHash> chunks_;
  std::vector<Visible> visible_;
  std::vector<Pending> pending_;
  Cull cull_;
  std::array<Plane, 4> areaPlanes_{};
  Mat4 viewProj_{};
  WorldRenderSettings settings_;  // of the last Prepare
  int width_ = 1, height_ = 1;
  uint64_t frameKey_ = 0;
  uint64_t frame_ = 0;
  size_t drawn_ = 0, uploads_ = 0, waiting_ = 0, gpuBytes_ = 0;
};

}  // namespace desktop
