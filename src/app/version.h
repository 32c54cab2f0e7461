// The build's version, set once in the top CMakeLists.txt (the project's VERSION): the same
// text names the package and the browser build's manifest.
#pragma once
inline constexpr const char* kQuarrimoVersion = QUARRIMO_VERSION;
