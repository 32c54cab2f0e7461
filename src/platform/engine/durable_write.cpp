#include "platform/engine/durable_write.h"

namespace engine {
namespace {

// Process-wide: the writers (the store, the atomic file) are opened before and apart from any
// runtime, and the page's persistent storage they copy to is the process's.
DurableWriteHook hook = nullptr;

}  // namespace

void SetDurableWriteHook(DurableWriteHook h) {
  hook = h;
}

void NotifyDurableWrite() {
  if (hook) hook();
}

}  // namespace engine
