/*
 * Plays the primary ad network from a configurable profile, turning loads, shows, clicks and
 * closes into timed events on one simulator. Handles forward their calls to Impl, which changes
 * their state under the simulator's mutex. Events do not raise notifications themselves: they
 * append them to a Steps list, flagged for the network or the main thread. A full-screen ad claims
 * the shared screen in ShowFullScreen, begins in StartShowingLocked and gives the screen back in
 * CloseShowingLocked. A clicked banner's target takes the same path, so at most one Showing exists
 * at a time.
 */
#include "platform/services/simulated_primary_network.h"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/engine/log.h"
#include "platform/services/network_simulator.h"

namespace services {

const char* BannerPositionName(BannerPosition position) {
  switch (position) {
    case BannerPosition::Top:
      return "top";
    case BannerPosition::Bottom:
      return "bottom";
    case BannerPosition::TopLeft:
      return "top-left";
    case BannerPosition::TopRight:
      return "top-right";
    case BannerPosition::BottomLeft:
      return "bottom-left";
    case BannerPosition::BottomRight:
      return "bottom-right";
    case BannerPosition::Center:
      return "center";
  }
  // Reached only by a value outside the enumerators, such as a stored 7 cast to the type.
  return "?";
}

namespace {

using Steps = detail::NetworkSimulator::Steps;

// State of one handle, guarded by the network's mutex.
struct HandleState {
  // Overwritten by the outcome of each completed load, so a load without fill also discards an ad
  // loaded earlier.
  bool loaded = false;
  // Never goes back to false; pending events test it before they notify.
  bool destroyed = false;
  bool hidden = false;  // banners only
  // The pending load's event, 0 when there is none. A new load cancels it, so only the latest load
  // reports.
  uint64_t loadEvent = 0;
};

// The flag in a step picks its thread: false here for the network's own, true in MainStep for the
// main one.
void NetworkStep(Steps& steps, std::function<void()> run) {
  steps.push_back({false, std::move(run)});
}

void MainStep(Steps& steps, std::function<void()> run) {
  steps.push_back({true, std::move(run)});
}

}  // namespace

// What the network needs of a full-screen handle, whatever its interface.
class SimFullScreenBase {
 public:
  SimFullScreenBase(AdKind kind, std::string unit) : kind(kind), unit(std::move(unit)) {}
  virtual ~SimFullScreenBase() = default;
  virtual void RaiseLoaded() = 0;
  virtual void RaiseFailedToLoad(const AdError& error) = 0;
  virtual void RaiseOpened() = 0;
  virtual void RaiseFailedToShow(const AdError& error) = 0;
  virtual void RaiseClicked() = 0;
  virtual void RaiseClosed() = 0;
  // Declared for both kinds so that CloseShowingLocked need not know the interface; an
  // interstitial ignores it.
  virtual void RaiseEarnedReward(const Reward& reward) = 0;

  // Kind and unit are const, so they may be read without the mutex, unlike state.
  const AdKind kind;
  const std::string unit;
  HandleState state;  // guarded by the network's mutex
};

class SimBanner;

class SimulatedPrimaryNetwork::Impl {
 public:
  explicit Impl(std::shared_ptr<AdScreen> screen) : screen(std::move(screen)) {}

  // The ad that holds the screen, from the successful claim until its close. Either fullScreen or
  // banner is set, and that pointer keeps the handle alive even if the caller drops it.
  struct Showing {
    FullScreenKind kind = FullScreenKind::None;
    std::shared_ptr<SimFullScreenBase> fullScreen;  // interstitial or rewarded video
    std::shared_ptr<SimBanner> banner;              // a banner's target
    // A copy taken at the show or click, so a profile change does not alter an ad already on its
    // way.
    AdBehaviour behaviour;
    bool started = false;
    // Remembers a close asked for before the start event ran; StartShowingLocked then closes at
    // once.
    bool closeRequested = false;
    // Withholds the reward of a rewarded video.
    bool skip = false;
    // Stays 0 until the ad has started and its close is scheduled.
    uint64_t closeEvent = 0;
  };

  // Banners.
  void LoadBanner(const std::shared_ptr<SimBanner>& banner);
  bool IsLoaded(const SimBanner& banner) const;
  void SetBannerHidden(SimBanner& banner, bool hidden);
  void DestroyBanner(SimBanner& banner);
  // Full-screen ads.
  void LoadFullScreen(const std::shared_ptr<SimFullScreenBase>& handle);
  bool IsLoaded(const SimFullScreenBase& handle) const;
  void ShowFullScreen(const std::shared_ptr<SimFullScreenBase>& handle);
  void DestroyFullScreen(SimFullScreenBase& handle);

  // The methods ending in Locked expect the caller to hold sim.Mutex().
  void PublishBannersLocked();
  void StartShowingLocked(Steps& steps);
  void CloseShowingLocked(Steps& steps);
  void FailShowLocked(const std::shared_ptr<SimFullScreenBase>& handle, AdError error);

  // Mutable so that the const IsLoaded methods can lock its mutex.
  mutable detail::NetworkSimulator sim{"primary-ads"};
  std::shared_ptr<AdScreen> screen;
  PrimaryProfile profile;                           // guarded by sim.Mutex()
  std::vector<std::shared_ptr<SimBanner>> banners;  // made and not destroyed, oldest first
  std::optional<Showing> showing;
};

// The banner refers to Impl weakly because Impl's list owns the banner; a strong pointer would
// close a cycle and neither would be freed. Once Impl is gone, lock() returns null and the calls
// do nothing.
class SimBanner final : public BannerHandle, public std::enable_shared_from_this<SimBanner> {
 public:
  SimBanner(std::weak_ptr<SimulatedPrimaryNetwork::Impl> impl, std::string unit, BannerSize size,
            BannerPosition position)
      : impl_(std::move(impl)), unit_(std::move(unit)), size_(size), position_(position) {}

  const std::string& UnitId() const override { return unit_; }
  BannerSize Size() const override { return size_; }
  BannerPosition Position() const override { return position_; }

  void Load(const LoadRequest&) override {
    if (auto impl = impl_.lock()) impl->LoadBanner(shared_from_this());
  }
  bool IsLoaded() const override {
    auto impl = impl_.lock();
    return impl && impl->IsLoaded(*this);
  }
  void Show() override {
    if (auto impl = impl_.lock()) impl->SetBannerHidden(*this, false);
  }
  void Hide() override {
    if (auto impl = impl_.lock()) impl->SetBannerHidden(*this, true);
  }
  void Destroy() override {
    if (auto impl = impl_.lock()) impl->DestroyBanner(*this);
  }

  // The sources are protected in BannerHandle, so these public methods let Impl's steps raise
  // them.
  void RaiseLoaded() { loaded_.Raise(); }
  void RaiseFailedToLoad(const AdError& error) { failedToLoad_.Raise(error); }
  void RaiseOpened() { opened_.Raise(); }
  void RaiseClosed() { closed_.Raise(); }

  HandleState state;  // guarded by the network's mutex

 private:
  std::weak_ptr<SimulatedPrimaryNetwork::Impl> impl_;
  const std::string unit_;
  const BannerSize size_;
  const BannerPosition position_;
};

// Joins the interface the game sees with the base Impl works on, so one implementation serves both
// interstitials and rewarded videos. Members inherited from Interface need this-> because that
// base depends on the template parameter.
template <class Interface>
class SimFullScreen final : public Interface,
                            public SimFullScreenBase,
                            public std::enable_shared_from_this<SimFullScreen<Interface>> {
 public:
  SimFullScreen(std::weak_ptr<SimulatedPrimaryNetwork::Impl> impl, AdKind kind, std::string unit)
      : SimFullScreenBase(kind, std::move(unit)), impl_(std::move(impl)) {}

  const std::string& UnitId() const override { return unit; }
  void Load(const LoadRequest&) override {
    // shared_from_this needs the handle to be owned by a shared_ptr already, which the Create
    // methods ensure with make_shared.
    if (auto impl = impl_.lock()) impl->LoadFullScreen(this->shared_from_this());
  }
  bool IsLoaded() const override {
    auto impl = impl_.lock();
    return impl && impl->IsLoaded(*this);
  }
  void Show() override {
    if (auto impl = impl_.lock()) impl->ShowFullScreen(this->shared_from_this());
  }
  void Destroy() override {
    if (auto impl = impl_.lock()) impl->DestroyFullScreen(*this);
  }

  void RaiseLoaded() override { this->loaded_.Raise(); }
  void RaiseFailedToLoad(const AdError& error) override { this->failedToLoad_.Raise(error); }
  void RaiseOpened() override { this->opened_.Raise(); }
  void RaiseFailedToShow(const AdError& error) override { this->failedToShow_.Raise(error); }
  void RaiseClicked() override { this->clicked_.Raise(); }
  void RaiseClosed() override { this->closed_.Raise(); }
  void RaiseEarnedReward(const Reward& reward) override {
    // Must be if constexpr: InterstitialHandle has no earnedReward_, so a plain if would not
    // compile for it.
    if constexpr (std::is_base_of_v<RewardedHandle, Interface>) this->earnedReward_.Raise(reward);
  }

 private:
  std::weak_ptr<SimulatedPrimaryNetwork::Impl> impl_;
};

// --- Impl: banners -----------------------------------------------------------------------------

void SimulatedPrimaryNetwork::Impl::LoadBanner(const std::shared_ptr<SimBanner>& banner) {
  std::lock_guard lock(sim.Mutex());
  if (banner->state.destroyed) {
    engine::Log::Warning("primary ads: Load on a destroyed banner of unit " + banner->UnitId());
    return;
  }
  if (banner->state.loadEvent != 0) sim.Cancel(banner->state.loadEvent);
  // Looked up when the load begins; a profile change during the wait does not affect this load.
  const AdBehaviour behaviour = profile.banner.For(banner->UnitId());
  banner->state.loadEvent =
      sim.Schedule(behaviour.loadSeconds, [this, banner, behaviour](Steps& steps) {
        // Cleared before the early return, since the event has fired and its number must not be
        // cancelled later.
        banner->state.loadEvent = 0;
        if (banner->state.destroyed) return;
        // A reload without fill makes this false, and publishing then takes a banner already on
        // display off the screen.
        banner->state.loaded = behaviour.fill;
        PublishBannersLocked();
        if (behaviour.fill) {
          NetworkStep(steps, [banner] { banner->RaiseLoaded(); });
        } else {
          const AdError error{behaviour.errorCode, behaviour.errorMessage};
          NetworkStep(steps, [banner, error] { banner->RaiseFailedToLoad(error); });
        }
      });
}

bool SimulatedPrimaryNetwork::Impl::IsLoaded(const SimBanner& banner) const {
  std::lock_guard lock(sim.Mutex());
  return banner.state.loaded && !banner.state.destroyed;
}

void SimulatedPrimaryNetwork::Impl::SetBannerHidden(SimBanner& banner, bool hidden) {
  std::lock_guard lock(sim.Mutex());
  if (banner.state.destroyed) return;
  // Kept apart from loaded: a banner hidden during its load stays off the screen when the load
  // completes, and Show displays it without a new load.
  banner.state.hidden = hidden;
  PublishBannersLocked();
}

void SimulatedPrimaryNetwork::Impl::DestroyBanner(SimBanner& banner) {
  // Declared before the lock and therefore destroyed after it. If the list held the last
  // reference, the banner and its listeners are freed with the mutex released.
  std::shared_ptr<SimBanner> keep;  // released after the lock
  std::lock_guard lock(sim.Mutex());
  if (banner.state.destroyed) return;
  banner.state.destroyed = true;
  banner.state.loaded = false;
  if (banner.state.loadEvent != 0) sim.Cancel(banner.state.loadEvent);
  banner.state.loadEvent = 0;
  for (auto it = banners.begin(); it != banners.end(); ++it) {
    if (it->get() == &banner) {
      keep = std::move(*it);
      banners.erase(it);
      break;
    }
  }
  PublishBannersLocked();
}

// Rebuilds the whole list, oldest first, and replaces the screen's. It must follow every change to
// a banner's loaded, hidden or destroyed state.
void SimulatedPrimaryNetwork::Impl::PublishBannersLocked() {
  std::vector<VisibleBanner> visible;
  for (const auto& b : banners) {
    if (b->state.loaded && !b->state.hidden && !b->state.destroyed) {
      visible.push_back({b->UnitId(), b->Position(), b->Size()});
    }
  }
  screen->SetBanners(std::move(visible));
}

// --- Impl: full-screen ads ---------------------------------------------------------------------

void SimulatedPrimaryNetwork::Impl::LoadFullScreen(
    const std::shared_ptr<SimFullScreenBase>& handle) {
  std::lock_guard lock(sim.Mutex());
  if (handle->state.destroyed) {
    engine::Log::Warning(std::string("primary ads: Load on a destroyed ") +
                         AdKindName(handle->kind) + " of unit " + handle->unit);
    return;
  }
  if (handle->state.loadEvent != 0) sim.Cancel(handle->state.loadEvent);
  const AdBehaviour behaviour = profile.For(handle->kind).For(handle->unit);
  // The captured handle stays alive until the event has run, so a dropped handle still gets its
  // notification.
  handle->state.loadEvent = sim.Schedule(behaviour.loadSeconds, [handle, behaviour](Steps& steps) {
    handle->state.loadEvent = 0;
    if (handle->state.destroyed) return;
    handle->state.loaded = behaviour.fill;
    if (behaviour.fill) {
      NetworkStep(steps, [handle] { handle->RaiseLoaded(); });
    } else {
      const AdError error{behaviour.errorCode, behaviour.errorMessage};
      NetworkStep(steps, [handle, error] { handle->RaiseFailedToLoad(error); });
    }
  });
}

bool SimulatedPrimaryNetwork::Impl::IsLoaded(const SimFullScreenBase& handle) const {
  std::lock_guard lock(sim.Mutex());
  return handle.state.loaded && !handle.state.destroyed;
}

// Goes through an event with no delay, because a notification must not arrive inside the Show call
// that caused it.
void SimulatedPrimaryNetwork::Impl::FailShowLocked(const std::shared_ptr<SimFullScreenBase>& handle,
                                                   AdError error) {
  sim.Schedule(0, [handle, error](Steps& steps) {
    if (handle->state.destroyed) return;
    NetworkStep(steps, [handle, error] { handle->RaiseFailedToShow(error); });
  });
}

void SimulatedPrimaryNetwork::Impl::ShowFullScreen(
    const std::shared_ptr<SimFullScreenBase>& handle) {
  std::lock_guard lock(sim.Mutex());
  if (handle->state.destroyed) {
    engine::Log::Warning(std::string("primary ads: Show on a destroyed ") +
                         AdKindName(handle->kind) + " of unit " + handle->unit);
    return;
  }
  if (!handle->state.loaded) {
    FailShowLocked(handle, {ad_error::kNotReady, "The ad is not loaded"});
    return;
  }
  // Tested before loaded is cleared, so an ad refused because the screen is busy can still be
  // shown later.
  if (screen->Occupied()) {
    FailShowLocked(handle, {ad_error::kScreenBusy, "Another full-screen ad is on screen"});
    return;
  }
  const AdBehaviour behaviour = profile.For(handle->kind).For(handle->unit);
  handle->state.loaded = false;  // a shown ad is used up
  // A configured failure uses the ad up but never claims the screen, so there is nothing to
  // vacate.
  if (behaviour.showFails) {
    FailShowLocked(handle, {ad_error::kShowFailed, behaviour.showError});
    return;
  }
  const FullScreenKind kind = handle->kind == AdKind::PrimaryRewarded
                                  ? FullScreenKind::PrimaryRewarded
                                  : FullScreenKind::PrimaryInterstitial;
  // The claim itself decides, as the screen is shared with the other network and may be taken
  // after the Occupied test.
  if (!screen->TryOccupy(this, kind, handle->unit, behaviour.playSeconds)) {
    handle->state.loaded = true;  // the other network took the screen meanwhile
    FailShowLocked(handle, {ad_error::kScreenBusy, "Another full-screen ad is on screen"});
    return;
  }
  Showing s;
  s.kind = kind;
  s.fullScreen = handle;
  s.behaviour = behaviour;
  showing = std::move(s);
  // The screen is already claimed here, but the ad counts as started only when this event runs.
  // EndShowing has to handle the gap between the two.
  sim.Schedule(0, [this](Steps& steps) { StartShowingLocked(steps); });
}

// Leaves showing alone: an ad on screen still plays out, then frees the screen and returns the
// focus, but its handle no longer hears of it.
void SimulatedPrimaryNetwork::Impl::DestroyFullScreen(SimFullScreenBase& handle) {
  std::lock_guard lock(sim.Mutex());
  handle.state.destroyed = true;
  handle.state.loaded = false;
  if (handle.state.loadEvent != 0) sim.Cancel(handle.state.loadEvent);
  handle.state.loadEvent = 0;
}

void SimulatedPrimaryNetwork::Impl::StartShowingLocked(Steps& steps) {
  if (!showing || showing->started) return;
  Showing& s = *showing;
  s.started = true;
  screen->MarkStarted(this, s.behaviour.playSeconds);
  auto scr = screen;
  // The step holds its own reference to the screen, so it does not depend on Impl still being
  // there when it runs.
  MainStep(steps, [scr] { scr->ReportFocus(false); });
  if (s.fullScreen && !s.fullScreen->state.destroyed) {
    auto h = s.fullScreen;
    NetworkStep(steps, [h] { h->RaiseOpened(); });
  } else if (s.banner && !s.banner->state.destroyed) {
    auto b = s.banner;
    NetworkStep(steps, [b] { b->RaiseOpened(); });
  }
  // Opened is already in the list, so listeners still get it before closed, though the ad plays
  // for no time.
  if (s.closeRequested) {
    // This call empties showing, to which s refers, so s must not be used afterwards.
    CloseShowingLocked(steps);
    return;
  }
  s.closeEvent =
      sim.Schedule(s.behaviour.playSeconds, [this](Steps& later) { CloseShowingLocked(later); });
}

void SimulatedPrimaryNetwork::Impl::CloseShowingLocked(Steps& steps) {
  if (!showing) return;
  Showing s = std::move(*showing);
  showing.reset();
  if (s.closeEvent != 0) sim.Cancel(s.closeEvent);
  // Vacated before the closed notification is queued, so a listener can show the next ad straight
  // from OnClosed.
  screen->Vacate(this);
  if (s.fullScreen && !s.fullScreen->state.destroyed) {
    auto h = s.fullScreen;
    // The reward needs a rewarded video that completes and was not skipped, and its step is added
    // before the closed one. With skip set, the listener gets only OnClosed.
    if (s.kind == FullScreenKind::PrimaryRewarded && s.behaviour.completes && !s.skip) {
      const Reward reward{s.behaviour.rewardAmount, s.behaviour.rewardType};
      NetworkStep(steps, [h, reward] { h->RaiseEarnedReward(reward); });
    }
    NetworkStep(steps, [h] { h->RaiseClosed(); });
  } else if (s.banner && !s.banner->state.destroyed) {
    auto b = s.banner;
    NetworkStep(steps, [b] { b->RaiseClosed(); });
  }
  auto scr = screen;
  // Added whether or not the handle was destroyed; otherwise the application would never get back
  // the focus taken at the start.
  MainStep(steps, [scr] { scr->ReportFocus(true); });
}

// --- SimulatedPrimaryNetwork -------------------------------------------------------------------

SimulatedPrimaryNetwork::SimulatedPrimaryNetwork(std::shared_ptr<AdScreen> screen)
    : impl_(std::make_shared<Impl>(screen ? std::move(screen) : std::make_shared<AdScreen>())) {}

// Stops the simulator first, then empties Impl under the lock. The two locals outlive the inner
// block, so the last references to handles are dropped after the mutex is released.
SimulatedPrimaryNetwork::~SimulatedPrimaryNetwork() {
  impl_->sim.Stop();
  std::vector<std::shared_ptr<SimBanner>> banners;
  std::optional<Impl::Showing> showing;
  {
    std::lock_guard lock(impl_->sim.Mutex());
    // The screen may be shared and outlive this network; left claimed, it would refuse everyone
    // else's ads.
    if (impl_->showing) impl_->screen->Vacate(impl_.get());
    banners.swap(impl_->banners);
    showing.swap(impl_->showing);
    impl_->screen->SetBanners({});
  }
}

void SimulatedPrimaryNetwork::Initialize(std::function<void(const InitStatus&)> onComplete) {
  std::lock_guard lock(impl_->sim.Mutex());
  engine::Log::Info("primary ads: initialising (simulated network)");
  // Only the callback waits for this event. No other method checks for it, so loads work before it
  // and even without Initialize.
  impl_->sim.Schedule(impl_->profile.initSeconds, [onComplete](Steps& steps) {
    if (!onComplete) return;
    NetworkStep(steps, [onComplete] { onComplete(InitStatus{true, "simulated primary network"}); });
  });
}

std::shared_ptr<BannerHandle> SimulatedPrimaryNetwork::CreateBanner(std::string_view unitId,
                                                                    BannerSize size,
                                                                    BannerPosition position) {
  auto banner = std::make_shared<SimBanner>(impl_, std::string(unitId), size, position);
  std::lock_guard lock(impl_->sim.Mutex());
  // Listed from creation, so the network keeps the banner alive until Destroy even if the caller
  // drops it. It is not published until a load fills.
  impl_->banners.push_back(banner);
  return banner;
}

std::shared_ptr<InterstitialHandle> SimulatedPrimaryNetwork::CreateInterstitial(
    std::string_view unitId) {
  // Not kept in a list: only the caller, pending events and steps, and a current Showing hold a
  // full-screen handle.
  return std::make_shared<SimFullScreen<InterstitialHandle>>(impl_, AdKind::PrimaryInterstitial,
                                                             std::string(unitId));
}

std::shared_ptr<RewardedHandle> SimulatedPrimaryNetwork::CreateRewarded(std::string_view unitId) {
  return std::make_shared<SimFullScreen<RewardedHandle>>(impl_, AdKind::PrimaryRewarded,
                                                         std::string(unitId));
}

void SimulatedPrimaryNetwork::Tick(double seconds) {
  Impl* impl = impl_.get();
  impl->sim.Tick(seconds, [impl] {
    // There is a countdown only once the ad has started and its close is scheduled.
    if (!impl->showing || !impl->showing->started || impl->showing->closeEvent == 0) return;
    if (auto due = impl->sim.DueOf(impl->showing->closeEvent)) {
      // With the close due at 12.0 and the clock at 9.5, the screen is told 2.5 seconds remain.
      impl->screen->SetRemaining(impl, *due - impl->sim.Now());
    }
  });
}

void SimulatedPrimaryNetwork::ApplyProfile(const PrimaryProfile& profile) {
  std::lock_guard lock(impl_->sim.Mutex());
  // Loads under way and a showing ad keep their copies, but an ad loaded and not yet shown takes
  // its show behaviour from the new profile.
  impl_->profile = profile;
}

PrimaryProfile SimulatedPrimaryNetwork::Profile() const {
  std::lock_guard lock(impl_->sim.Mutex());
  return impl_->profile;
}

void SimulatedPrimaryNetwork::Configure(AdKind kind, std::string_view unitId,
                                        const BehaviourChange& change) {
  if (!IsPrimary(kind)) return;
  std::lock_guard lock(impl_->sim.Mutex());
  UnitBehaviours& units = impl_->profile.For(kind);
  // The star changes the defaults and also each unit with an entry of its own, which would
  // otherwise keep its old values.
  if (unitId == "*") {
    change.ApplyTo(units.defaults);
    for (auto& [id, behaviour] : units.units)
      change.ApplyTo(behaviour);
    return;
  }
  auto it = units.units.find(unitId);
  // A unit named for the first time starts as a copy of the current defaults, then gets the
  // change. Later changes to the defaults reach it only through the star or a new profile.
  if (it == units.units.end()) it = units.units.emplace(std::string(unitId), units.defaults).first;
  change.ApplyTo(it->second);
}

bool SimulatedPrimaryNetwork::EndShowing(bool skip) {
  std::lock_guard lock(impl_->sim.Mutex());
  if (!impl_->showing) return false;
  Impl::Showing& s = *impl_->showing;
  // Once set, skip stays set: EndShowing(true) followed by EndShowing(false) before the close
  // still withholds the reward.
  s.skip = s.skip || skip;
  if (s.started && s.closeEvent != 0) {
    // Moves the close to now instead of closing here, so the notifications still come from an
    // event.
    impl_->sim.Reschedule(s.closeEvent, 0);
  } else {
    s.closeRequested = true;
  }
  return true;
}

bool SimulatedPrimaryNetwork::ClickShowing() {
  std::lock_guard lock(impl_->sim.Mutex());
  if (!impl_->showing) return false;
  // A banner's target has no click notification, so for it the method only returns true.
  if (auto h = impl_->showing->fullScreen) {
    impl_->sim.Schedule(0, [h](Steps& steps) {
      if (!h->state.destroyed) NetworkStep(steps, [h] { h->RaiseClicked(); });
    });
  }
  return true;
}

bool SimulatedPrimaryNetwork::ClickBanner() {
  std::lock_guard lock(impl_->sim.Mutex());
  std::shared_ptr<SimBanner> target;
  for (const auto& b : impl_->banners) {
    // The list runs oldest first, so the last match wins.
    if (b->state.loaded && !b->state.hidden && !b->state.destroyed) target = b;  // the newest
  }
  if (!target || impl_->showing) return false;
  const AdBehaviour behaviour = impl_->profile.banner.For(target->UnitId());
  // Can fail although this network shows nothing, because the other one may hold the screen.
  if (!impl_->screen->TryOccupy(impl_.get(), FullScreenKind::PrimaryBannerTarget, target->UnitId(),
                                behaviour.playSeconds)) {
    return false;
  }
  Impl::Showing s;
  s.kind = FullScreenKind::PrimaryBannerTarget;
  s.banner = target;
  s.behaviour = behaviour;
  impl_->showing = std::move(s);
  Impl* impl = impl_.get();
  impl_->sim.Schedule(0, [impl](Steps& steps) { impl->StartShowingLocked(steps); });
  return true;
}

AdScreen& SimulatedPrimaryNetwork::Screen() const {
  return *impl_->screen;
}

std::thread::id SimulatedPrimaryNetwork::NetworkThreadId() const {
  return impl_->sim.ThreadId();
}

// The simulator's clock, the same one that Tick measures the remaining time against.
double SimulatedPrimaryNetwork::Now() const {
  std::lock_guard lock(impl_->sim.Mutex());
  return impl_->sim.Now();
}

}  // namespace services
