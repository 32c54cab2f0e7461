/*
 * Turns bursts of edits into single background saves: a changed edit count moves the due time to
 * three seconds ahead, so a save starts once the edits pause. SaveNow drops that due time and
 * writes at once, and both paths share the failure flag.
 */
#include "world/world_autosave.h"

#include "platform/engine/log.h"
#include "platform/engine/runtime.h"
#include "platform/voxel/default_world_ui.h"
#include "platform/voxel/world_session.h"

void WorldAutosave::Frame(voxel::WorldSession& session, voxel::DefaultWorldUi& ui) {
  if (std::optional<voxel::SaveResult> r = session.TakeBackgroundResult()) {
    if (!*r && !failing_) {
      ui.ShowStatus("Autosave failed: " + r->error);
      engine::Log::Error("autosave of " + session.saveFileName + " failed: " + r->error);
    }
    failing_ = !*r;
  }
  if (!session.world) return;
  const double now = ui.Rt().Time().unscaledTime;
  const uint64_t edits = session.world->Edits();
  if (!seen_ || edits != seenEdits_) {
    // The first look only learns the count: loading or starting a world is not an edit.
    if (seen_) dueAt_ = now + kAfterSeconds;
    seenEdits_ = edits;
    seen_ = true;
  }
  // While a save runs the due time stays set, so the next one starts after it ends.
  if (dueAt_ < 0 || now < dueAt_ || session.BackgroundSaveRunning()) return;
  dueAt_ = -1;
  if (session.Unsaved() && session.StartBackgroundSave()) ++started_;
}

voxel::SaveResult WorldAutosave::SaveNow(voxel::WorldSession& session) {
  dueAt_ = -1;
  if (!session.world || !session.Unsaved()) return {true, {}};
  voxel::SaveResult r = session.SaveOpen();
  failing_ = !r;
  return r;
}
