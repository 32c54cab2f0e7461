// What the daily reward asks of the advertising it cannot include: a rewarded video. The
// persistent ad manager is the live source.
#pragma once

#include "frame/held_part.h"
#include "platform/engine/callback.h"

class RewardedVideos {
 public:
  // The source of the running game; null until a manager holds one.
  static RewardedVideos* Active() { return HeldPart<RewardedVideos>::Get(); }

  // Shows a rewarded video; `action` runs on the main thread once the reward is granted (never
  // when nothing could show).
  virtual void ShowRewardVideo(engine::Callback action) = 0;

 protected:
  RewardedVideos() = default;
  ~RewardedVideos() = default;
  void HoldVideos(engine::Component& holder) { HeldPart<RewardedVideos>::Hold(holder, *this); }
};
