/*
 * Saves the open world either in full on the calling thread or from a snapshot written in the
 * background, and tells whether it has changed since. Both ways record the edit count and player
 * place that Unsaved compares against. A finished background save counts only once
 * TakeBackgroundResult collects it, and until then no other can start.
 */
#include "platform/voxel/world_session.h"

#include "platform/engine/log.h"
#include "platform/voxel/save_name.h"
#include "platform/voxel/world_services.h"

namespace voxel {

namespace {

bool SamePlace(const PlayerPlace& a, const PlayerPlace& b) {
  return a.position == b.position && a.yawDegrees == b.yawDegrees &&
         a.pitchDegrees == b.pitchDegrees && a.selectedItem == b.selectedItem;
}

}  // namespace

WorldSession::~WorldSession() {
  // Last chance to report a failure nobody collected.
  if (std::optional<SaveResult> r = TakeBackgroundResult(true); r && !*r) {
    engine::Log::Error("the background save of " + saveFileName + " failed: " + r->error);
  }
}

PlayerPlace WorldSession::ReadPlace() const {
  PlayerPlace p = place;
  if (readPlace) readPlace(p);
  return p;
}

SaveResult WorldSession::Save(std::string_view name) {
  if (!IsValidSaveName(name)) {
    return SaveResult{false, "save name refused: use 1 to 64 letters, digits, '-' or '_'"};
  }
  if (saves.folder().empty())
    return SaveResult{false, "world save failed: no worlds folder is set"};
  // The later save must land last.
  TakeBackgroundResult(true);
  place = ReadPlace();
  SaveResult r = saves.Save(*world, name, &place);
  if (!r) return r;
  // A copy under another name leaves the open world's unsaved state as it was.
  if (name == saveFileName) MarkSaved();
  // An old picture would show another moment of the world than the save holds.
  std::error_code ec;
  const bool pictured =
      services && services->takePicture && services->takePicture(saves.PictureOf(name));
  if (!pictured) std::filesystem::remove(saves.PictureOf(name), ec);
  return r;
}

void WorldSession::MarkSaved() {
  savedEdits_ = world->Edits();
  savedPlace_ = ReadPlace();
  saved_ = true;
}

bool WorldSession::Unsaved() const {
  return !saved_ || world->Edits() != savedEdits_ || !SamePlace(ReadPlace(), savedPlace_);
}

bool WorldSession::StartBackgroundSave() {
  if (pending_.valid() || saves.folder().empty()) return false;
  place = ReadPlace();
  pendingSave_ = std::make_unique<Pending>();
  pendingSave_->snapshot = SnapshotOf(*world, &place);
  pendingSave_->name = saveFileName;
  // Taken with the snapshot, so later edits stay unsaved: snapshot at 10, world at 12 when
  // written, and Unsaved still holds.
  pendingSave_->edits = world->Edits();
#ifdef __EMSCRIPTEN__
  constexpr std::launch kLaunch = std::launch::deferred;  // no threads: written when taken
#else
  constexpr std::launch kLaunch = std::launch::async;
#endif
  // The job pointer stays good because pendingSave_ is reset only after get() returns.
  pending_ = std::async(kLaunch, [saves = saves, job = pendingSave_.get()] {
    return saves.Write(job->snapshot, job->name);
  });
  return true;
}

std::optional<SaveResult> WorldSession::TakeBackgroundResult(bool wait) {
  if (!pending_.valid()) return std::nullopt;
  // A deferred save reports deferred, not timeout, so even a call without wait goes on to get(),
  // which does the writing here.
  if (!wait && pending_.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
    return std::nullopt;
  }
  SaveResult r = pending_.get();
  // Another world may have been opened meanwhile; its saved state must not come from this job.
  if (r && pendingSave_->name == saveFileName) {
    savedEdits_ = pendingSave_->edits;
    savedPlace_ = pendingSave_->snapshot.place.value_or(PlayerPlace{});
    saved_ = true;
  }
  pendingSave_.reset();  // the chunks' arrays are let go of here, on the world's thread
  return r;
}

}  // namespace voxel
