// A development probe. On any object of the world scene it puts a small marker cube named
// "DEBUG" in its place, whose own probe copies every frame what the voxel world knows about
// the voxel under the cube and its chunk into the fields below.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/engine/tracked.h"

namespace voxel {
struct VoxelType;
struct WorldSession;
}  // namespace voxel

namespace sample {

class VoxelPlaceholder;

class DebugPosition : public engine::Component {
 public:
  engine::Vec3 position;       // the probe's scene position
  engine::Vec3 chunkPosition;  // the chunk's lowest corner, scene coordinates
  int32_t py = 0;              // the voxel's place within its chunk
  int32_t pz = 0;
  int32_t px = 0;
  int32_t voxelIndex = 0;                  // y * 256 + z * 16 + x
  const voxel::VoxelType* type = nullptr;  // none for air and outside any chunk
  int32_t opaque = 0;
  int32_t hasContent = 0;  // the content kind: 0 empty, 1 solid, 2 liquid, 3 model
  int32_t voxelLight = 0;  // sun light
  int32_t torchLight = 0;
  int32_t waterLevel = 0;  // 0 to 15
  bool chunkAboveSurface = false;
  bool chunkPopulated = false;
  bool chunkRendered = false;
  bool chunkIsDirty = false;  // edited since it was generated
  bool chunkRefresh = false;  // set it to have the chunk redrawn once; reads false again after
  engine::Ref<engine::Object> chunkObject;
  engine::Ref<VoxelPlaceholder> placeholder;  // made for the voxel when it had none
  engine::Ref<engine::Object> modelInstance;

  static constexpr const char* kMarkerName = "DEBUG";

  // Enabled probes, in the order they were enabled.
  static const std::vector<DebugPosition*>& All() { return all_; }
  // Appends the fields, as three lines of text for a developer to read on screen.
  void Report(std::string& out) const;

 protected:
  void OnEnabled() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnDisabled() override;

 private:
  std::shared_ptr<voxel::WorldSession> session_;  // keeps the catalogue that `type` points into
  static inline std::vector<DebugPosition*> all_;
};

}  // namespace sample
