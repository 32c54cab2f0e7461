// The automation commands of the sample gameplay:
//   dump probe   one JSON line with the fields of the first voxel probe ("DEBUG")
//   dump foes    one JSON line with the game time, the camera and every foe's position and
//                destination (scene coordinates)
#pragma once

class ScriptRunner;

void AddSampleCommands(ScriptRunner& runner);  // registers the commands above
