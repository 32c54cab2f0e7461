#include "app/register_types.h"

#include "frame/frame_types.h"
#include "platform/engine/ui/ui_types.h"

void RegisterAllTypes() {
  engine::RegisterUiTypes();
  RegisterFrameTypes();
}
