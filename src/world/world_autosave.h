// When the running world saves itself: a few seconds after the last edit, written off the main
// thread from a snapshot, so that a crash or a dropped browser page loses seconds, not the
// session. One policy for the desktop and the browser.
#pragma once

#include <cstdint>
#include <string>

#include "platform/voxel/world_saves.h"

namespace voxel {
class DefaultWorldUi;
struct WorldSession;
}  // namespace voxel

class WorldAutosave {
 public:
  static constexpr double kAfterSeconds = 3;  // after the last edit (real time)

  // Once a frame: takes a finished save's result (a failure shows on the status line, once
  // until a save succeeds again) and starts the next when one is due.
  void Frame(voxel::WorldSession& session, voxel::DefaultWorldUi& ui);
  // Saves the open world at once when it changed since its last save (the browser page is
  // being hidden); ok when nothing had to be written.
  voxel::SaveResult SaveNow(voxel::WorldSession& session);
  uint64_t SavesStarted() const { return started_; }

 private:
  uint64_t seenEdits_ = 0;
  bool seen_ = false;
  double dueAt_ = -1;  // unscaled time; negative: none due
  uint64_t started_ = 0;
  bool failing_ = false;  // the last save failed and the player was told
};
