// Registers the economy's component types with the runtime's registry.
#pragma once

void RegisterEconomyTypes();
