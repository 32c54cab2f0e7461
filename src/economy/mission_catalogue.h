// The mission catalogue: content/missions/*.json, read in name order, each
//   {"missions": [{"name": "Collect 20 tree",     the row's text (required)
//                  "target": 20,                  progress that completes it, 1 or more
//                  "reward": 100,                 paid on claim, 0 or more
//                  "type": 0,                     the reward's currency: 0 gold, 1 gems
//                  "progress": "voxelRemoved",    what counts towards it (see below)
//                  "voxel": "trunk"}]}            voxelRemoved only: just this type counts
// "progress" names a world hook that reports progress: "voxelRemoved" (a voxel the player
// removes), "modelBuilt" (a model the player builds); without it nothing counts (the mission
// waits for code of its own). A mission's position in the whole list (files in name order) is
// its id, and the stored progress follows positions: new missions go at the end.
#pragma once

#include <string>
#include <vector>

#include "economy/mission.h"

namespace engine {
class Content;
}

// The missions of the content's folder that read soundly, in order, each error ("FILE: mission
// N ("name") what") added to `errors`. The game takes none when there is an error (the
// positions of the rest would shift); a checker reads on.
std::vector<Mission> LoadMissions(const engine::Content& content, std::vector<std::string>& errors);
