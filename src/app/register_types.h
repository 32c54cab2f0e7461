// Registers every component type of the game with the runtime's registry.
#pragma once

void RegisterAllTypes();
