/*
 * Gives all includers one shared version string, fixed at compile time.
 */
#pragma once
inline constexpr const char* kQuarrimoVersion = "0.1.0";
