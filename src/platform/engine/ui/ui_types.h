// Registers the runtime's own component types (UI and layout) with the registry.
#pragma once

namespace engine {
void RegisterUiTypes();  // safe to call more than once
}
