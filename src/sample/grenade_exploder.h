// The thrown grenade: at its first contact it damages the voxels around it, plays its sound,
// shows a burst of particles and goes.
#pragma once

#include <string>

#include "platform/engine/component.h"

namespace sample {

class GrenadeExploder : public engine::Component {
 public:
  int damageRadius = 5;        // of the damaged sphere, in voxels
  int damage = 100;            // points at the centre, less towards the rim
  std::string explosionSound;  // sound name from content; empty plays none
  bool hasExploded = false;    // later contacts are ignored

 protected:
  void OnFirstContact(const engine::Contact& contact) override;
};

}  // namespace sample
