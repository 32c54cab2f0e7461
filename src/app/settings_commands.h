// The automation commands of the player's settings and the saved worlds:
//   setting KEY VALUE       sets one setting as the settings popup would (stored, applied)
//   dump settings           one JSON line: every setting with its value
//   dump worlds             one JSON line: the profile's saved worlds, the latest first
//   type TEXT               types into the text field that has the focus (clicked first)
#pragma once

class ScriptRunner;

void AddSettingsCommands(ScriptRunner& runner);
