// The automation commands of the sample gameplay:
//   dump probe   one JSON line with the fields of the first voxel probe ("DEBUG")
//   dump foes    one JSON line with the game time, the camera and every foe's position and
//                destination (scene coordinates)
// Other `dump` subjects go on to the world's and the built-in commands.
#pragma once

class ScriptRunner;
struct Profile;

// Add it after AddWorldCommands: its `dump` extends theirs.
void AddSampleCommands(ScriptRunner& runner, const Profile& profile);
