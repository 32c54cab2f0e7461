/*
 * Calls the type registration of each layer in turn, from the engine's interface and voxel types
 * to the game's own, so that one call covers them.
 */
#include "app/register_types.h"

#include "ads/ads_manager.h"
#include "economy/economy_types.h"
#include "engagement/engagement_types.h"
#include "frame/frame_types.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/voxel/voxel_types.h"
#include "sample/sample_types.h"
#include "world/world_types.h"

void RegisterAllTypes() {
  engine::RegisterUiTypes();
  voxel::RegisterVoxelTypes();
  RegisterFrameTypes();
  RegisterEconomyTypes();
  RegisterEngagementTypes();
  RegisterAdsTypes();
  RegisterWorldTypes();
  RegisterSampleTypes();
}
