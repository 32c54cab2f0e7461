// Registers the in-world layer's component types.
#pragma once

void RegisterWorldTypes();
