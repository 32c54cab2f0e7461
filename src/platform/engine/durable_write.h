// A hook for each durable write of the profile: a committed preference, a replaced file. The
// browser build copies the profile to the page's persistent storage from it; elsewhere nothing
// is set and the write is durable already.
#pragma once

namespace engine {

using DurableWriteHook = void (*)();
// Sets the hook (null: none). Call before the writes it should see.
void SetDurableWriteHook(DurableWriteHook hook);
// Called by the writers after each write that reached the file system.
void NotifyDurableWrite();

}  // namespace engine
