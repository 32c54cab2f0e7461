/*
 * Holds one process-wide function pointer and calls it on each notification, or does nothing while
 * it is null.
 */
#include "platform/engine/durable_write.h"

namespace engine {
namespace {

DurableWriteHook hook = nullptr;

}  // namespace

void SetDurableWriteHook(DurableWriteHook h) {
  hook = h;
}

void NotifyDurableWrite() {
  if (hook) hook();
}

}  // namespace engine
