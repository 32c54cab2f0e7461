// The world's session: what saving needs, shared so that the in-world UI can still save while
// the world scene ends, whichever component goes first.
#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/voxel/voxel_catalogue.h"
#include "platform/voxel/world.h"
#include "platform/voxel/world_saves.h"

namespace voxel {

struct WorldServices;

struct WorldSession {
  WorldSession() = default;
  WorldSession(const WorldSession&) = delete;
  WorldSession& operator=(const WorldSession&) = delete;
  ~WorldSession();  // waits for a save still being written

  VoxelCatalogue catalogue;
  std::unique_ptr<World> world;  // refers to the catalogue above
  WorldSaves saves{""};
  // The program's, which outlive the session (its picture taker is read at each save).
  const WorldServices* services = nullptr;
  std::string worldName;
  // The world that is open: the save it came from, and the one it is saved to. Changes only
  // when another world is loaded or started.
  std::string saveFileName;
  bool firstLoad = false;   // the last load was the one at world start
  bool saveLoaded = false;  // the last load succeeded
  PlayerPlace place;        // the player's place as of the last save
  // Fills in where the player is now; set by the running world, empty once it has gone (the
  // place then stays as the world last left it).
  std::function<void(PlayerPlace&)> readPlace;

  // Saves the world as `name` with the player's place (and its picture, where one can be
  // taken); under another name than the open world's, a copy. Refuses bad names before the
  // file system sees them, and a missing worlds folder. A save still being written in the
  // background is finished first.
  SaveResult Save(std::string_view name);
  SaveResult SaveOpen() { return Save(saveFileName); }
  // The open world now matches its save (just loaded, started and saved, or saved).
  void MarkSaved();
  // Edits, or a move of the player, since the open world was last saved.
  bool Unsaved() const;

  // Saves the open world off the calling thread: the snapshot is taken now, encoding and
  // writing go on elsewhere (at once where there are no threads). The picture is left as the
  // last full save took it. False when a save is still being written.
  bool StartBackgroundSave();
  bool BackgroundSaveRunning() const { return pending_.valid(); }
  // The background save's result once it is written; none while it runs or when none ran.
  std::optional<SaveResult> TakeBackgroundResult(bool wait = false);

 private:
  struct Pending {
    WorldSnapshot snapshot;  // let go of on the world's thread, once written
    std::string name;
    uint64_t edits = 0;
  };
  PlayerPlace ReadPlace() const;
  std::unique_ptr<Pending> pendingSave_;
  std::future<SaveResult> pending_;
  uint64_t savedEdits_ = 0;
  bool saved_ = false;  // savedEdits_ and savedPlace_ hold
  PlayerPlace savedPlace_;
};

}  // namespace voxel
