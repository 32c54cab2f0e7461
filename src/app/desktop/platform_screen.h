// The platform services as the player sees them beside the game: what the simulated ad
// networks have on screen, the player's taps on an ad, and the reminders the notification
// service has shown; and the game's own lines for the debug text. The composition root
// implements it over the services of the run; the front end only reads and forwards taps.
#pragma once

#include <cstdint>
#include <string>

#include "platform/services/ad_screen.h"

namespace desktop {

class PlatformScreen {
 public:
  virtual ~PlatformScreen() = default;
  // What the ads show now, into `out`; reuses its storage.
  virtual void ReadAds(services::AdScreenState& out) = 0;
  // The close button of the full-screen ad: it ends now, `skip` without its reward.
  virtual void CloseAd(bool skip) = 0;
  // A tap on the visible banner: its target opens.
  virtual void TapBanner() = 0;
  // How many reminders have been shown so far in this run.
  virtual uint64_t RemindersShown() const = 0;
  // The latest reminder still showing; false when there is none.
  virtual bool LatestReminder(std::string& title, std::string& text) const = 0;
  // Replaces `out` with the lines the game adds to the debug text (F3), such as what its
  // voxel probes report; none by default.
  virtual void DebugLines(std::string& out) const { out.clear(); }
  // The player muted or unmuted by key: the game applies it and keeps it with its settings.
  virtual void SetMuted(bool muted) = 0;
};

}  // namespace desktop
