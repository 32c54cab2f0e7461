// `quarrimo check-content [DIR]`: reads a whole content folder the way the game does (every
// scene and template built, each world's voxel types and item folders, the sounds, tiles, icons
// and sprites they name, the missions, the ad simulation, the font and the UI atlas) and names
// every error it finds, not only the first.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// Every error of the folder, each "FILE: WHERE: FIELD: what was expected"; empty when sound.
std::vector<std::string> CheckContent(const std::string& root);

// Prints each error of `root` to `err` and a closing line to `out`; 0 when all is well, else 1.
int RunCheckContent(const std::string& root, std::ostream& out, std::ostream& err);
