/*
 * Samples the voxel under a marker cube. A probe on an ordinary object spends its first frame
 * making the cube, gives it a probe of its own and removes itself; the cube's probe then resolves
 * its position to a chunk and index each frame and copies their state. Report only prints the
 * fields last copied.
 */
#include "sample/debug_position.h"

#include <algorithm>
#include <cstdio>

#include "platform/engine/runtime.h"
#include "platform/voxel/rigid_body.h"
#include "platform/voxel/voxel_world.h"
#include "sample/primitive_shape.h"
#include "sample/voxel_placeholder.h"

namespace sample {

namespace {

constexpr float kMarkerScale = 0.3f;

}  // namespace

void DebugPosition::OnEnabled() {
  all_.push_back(this);
}

void DebugPosition::OnDisabled() {
  std::erase(all_, this);
}

void DebugPosition::OnFirstFrame() {
  // Without this test each marker's probe would make another marker in turn.
  if (Owner().Name() == kMarkerName) return;  // this is the probe itself
  engine::Object* marker = CreatePrimitive(Rt(), PrimitiveKind::Cube, kMarkerName);
  // The marker must neither block the player nor stop the world's rays.
  Rt().RemoveComponentNow(marker->Get<voxel::RigidBody>());
  marker->transform.localPosition = Owner().WorldPosition();
  marker->transform.localScale = {kMarkerScale, kMarkerScale, kMarkerScale};
  marker->Add<DebugPosition>();
  // Must stay last, since nothing here may touch the probe once it is removed.
  Rt().RemoveComponentNow(this);  // the object it was put on stays
}

void DebugPosition::Report(std::string& out) const {
  char line[512];
  std::snprintf(line, sizeof line,
                "probe %.2f %.2f %.2f, voxel %d %d %d (index %d)\n"
                "  %s, content %d opaque %d sun %d torch %d water %d\n"
                "  chunk %.0f %.0f %.0f:%s%s%s%s\n",
                position.x, position.y, position.z, px, py, pz, voxelIndex,
                type ? type->name.c_str() : "no type", hasContent, opaque, voxelLight, torchLight,
                waterLevel, chunkPosition.x, chunkPosition.y, chunkPosition.z,
                chunkAboveSurface ? " above the surface" : "", chunkPopulated ? " populated" : "",
                chunkRendered ? " rendered" : "", chunkIsDirty ? " edited" : "");
  out += line;
}

void DebugPosition::OnFrame() {
  voxel::VoxelWorld* world = voxel::VoxelWorld::Current();
  if (!world) return;
  position = Owner().WorldPosition();
  voxel::Chunk* chunk = nullptr;
  int index = 0;
  if (!world->GetVoxelIndex(world->ToWorld(position), chunk, index, false)) {
    // Cleared before the session is released, because it points into the catalogue that the
    // session owns.
    type = nullptr;
    session_.reset();
    placeholder.Reset();
    modelInstance.Reset();
    hasContent = 0;
    return;
  }
  chunkPosition = world->ToScene(chunk->WorldOrigin());
  voxelIndex = index;
  // Undoes y * 256 + z * 16 + x: index 1234 gives x 2, z 13 and y 4.
  px = index % voxel::kChunkSize;
  pz = (index / voxel::kChunkSize) % voxel::kChunkSize;
  py = index / voxel::kChunkArea;

  const voxel::Voxel v = chunk->Get(index);
  // Holding the session keeps the catalogue alive, so the type stays readable in Report even after
  // the world has gone.
  session_ = world->Session();
  type = v.type == voxel::kAir ? nullptr : &world->catalogue().Get(v.type);
  opaque = v.Opacity();
  hasContent = static_cast<int32_t>(v.Content());
  voxelLight = v.Sun();
  torchLight = v.Torch();
  // Only the low four bits hold the level; 0x35 reads as 5.
  waterLevel = v.water & 0x0F;

  chunkAboveSurface = chunk->aboveSurface;
  chunkPopulated = chunk->populated;
  chunkRendered = chunk->rendered;
  chunkIsDirty = chunk->modified;
  chunkObject = world->ChunkSceneObject(*chunk);

  voxel::Placeholder* found = world->GetPlaceholder(chunk->position(), index, true);
  // Null when the placeholder is of another kind, while the model instance below is still taken
  // from it.
  placeholder = dynamic_cast<VoxelPlaceholder*>(found);
  modelInstance = found ? found->modelInstance.Get() : nullptr;

  if (chunkRefresh) {
    // Cleared before the redraw, so one request gives one redraw.
    chunkRefresh = false;
    voxel::RedrawOptions redraw;
    redraw.neighbours = false;
    redraw.light = true;
    redraw.mesh = true;
    world->Redraw(chunk->position(), redraw);
  }
}

}  // namespace sample
