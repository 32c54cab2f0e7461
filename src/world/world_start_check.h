// Asks the ad manager for the daily check once the world scene runs. The world engine's
// world-ready hook takes this job over once the world is built.
#pragma once

#include "platform/engine/component.h"

class WorldStartCheck : public engine::Component {
 protected:
  void OnFirstFrame() override;
};
