// A mission of the catalogue (content/missions) and its stored progress entry.
#pragma once

#include <cstdint>
#include <string>

// The world hooks that report a mission's progress (its "progress" in content).
inline constexpr const char* kProgressVoxelRemoved = "voxelRemoved";
inline constexpr const char* kProgressModelBuilt = "modelBuilt";

struct Mission {
  int32_t id = 0;        // position in the catalogue
  std::string name;      // the text shown in the row
  int32_t target = 0;    // progress needed to complete it
  int32_t reward = 0;    // paid on claim
  int32_t type = 0;      // currency of the reward: 0 gold, 1 gems
  std::string progress;  // the hook that feeds it (kProgress...), empty for none
  std::string voxel;     // with kProgressVoxelRemoved: only this type counts (empty: any)
};

struct MissionSave {
  int32_t id = 0;      // the position it was made for; never read back
  int32_t amount = 0;  // progress counted so far
  int32_t status = 0;  // 0 in progress, 1 complete and claimable, 2 claimed
};
