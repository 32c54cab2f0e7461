// The automation commands of the voxel world:
//   wait ready              frames until the world's start-up wait has ended (error after 60 s)
//   teleport X Y Z          puts the player's feet there (world coordinates)
//   look YAW PITCH          the view direction in degrees
//   break X Y Z             the player's destroy of that voxel (the removal routine)
//   hit X Y Z DAMAGE        damages that voxel
//   use                     the build action with the selected item at the aim
//   select N                selects entry N of the player's items
//   console TEXT            a line for the in-world console; its reply is printed
//   dump voxel X Y Z        one JSON line with the voxel's and its chunk's fields
//   dump surface X Z        one JSON line with the y of the column's highest voxel with content
//   dump world              one JSON line with the world's state (readiness, player, items)
#pragma once

class ScriptRunner;

void AddWorldCommands(ScriptRunner& runner);  // registers the commands above
