#include "world/world_types.h"

#include "platform/engine/registry.h"
#include "world/world_start_check.h"

void RegisterWorldTypes() { engine::Registry::Get().Add<WorldStartCheck>("WorldStartCheck"); }
