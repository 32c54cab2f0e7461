// Registers the frame's component types with the runtime's registry.
#pragma once

void RegisterFrameTypes();
