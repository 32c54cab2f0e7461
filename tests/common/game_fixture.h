// The game over the runtime fixture: an in-memory preference store, a settable device clock, the
// main-thread queue drained in stage 2 and the simulated ad networks ticked in stage 1 (their
// focus changes reach the runtime), published to the game as the app does, with every game type
// registered. The primary network is seen through a recorder of what the game asks of it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include "ads/ads_manager.h"
#include "app/register_types.h"
#include "common/runtime_fixture.h"
#include "economy/money.h"
#include "frame/ilog.h"
#include "frame/popup_manager.h"
#include "platform/engine/preference_store.h"
#include "platform/services/ad_simulation.h"
#include "platform/services/device_clock.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/platform_services.h"
#include "platform/voxel/world_services.h"
#include "world/world_hooks.h"

namespace testing_support {

// One call the game made to the primary network, in call order.
struct PrimaryCall {
  std::string what;  // "banner", "interstitial", "rewarded" (creations), "hide", "destroy"
  std::string unit;
  services::BannerPosition position = services::BannerPosition::Top;  // banners only
};

// Forwards to the simulated primary network and journals the calls. Banner handles are wrapped
// too, so that hiding and destroying one shows in the journal in order with the creations.
// Create* may be called from the network's thread (rotation), so the journal is locked.
class RecordingPrimaryNetwork final : public services::PrimaryAdNetwork {
 public:
  explicit RecordingPrimaryNetwork(services::PrimaryAdNetwork& inner) : inner_(inner) {}

  void Initialize(std::function<void(const services::InitStatus&)> onComplete) override {
    Note({"initialize", ""});
    inner_.Initialize(std::move(onComplete));
  }
  std::shared_ptr<services::BannerHandle> CreateBanner(std::string_view unitId,
                                                       services::BannerSize size,
                                                       services::BannerPosition position) override {
    Note({"banner", std::string(unitId), position});
    return Banner::Wrap(inner_.CreateBanner(unitId, size, position), this);
  }
  std::shared_ptr<services::InterstitialHandle> CreateInterstitial(
      std::string_view unitId) override {
    Note({"interstitial", std::string(unitId)});
    auto handle = inner_.CreateInterstitial(unitId);
    return wrapInterstitial ? wrapInterstitial(std::move(handle)) : handle;
  }
  // When set, what the game gets in place of each new interstitial handle (called on the
  // thread that creates the handle).
  std::function<std::shared_ptr<services::InterstitialHandle>(
      std::shared_ptr<services::InterstitialHandle>)>
      wrapInterstitial;
  std::shared_ptr<services::RewardedHandle> CreateRewarded(std::string_view unitId) override {
    Note({"rewarded", std::string(unitId)});
    return inner_.CreateRewarded(unitId);
  }

  std::vector<PrimaryCall> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // The units of the calls of one kind, in order.
  std::vector<std::string> Units(const std::string& what) const {
    std::vector<std::string> out;
    for (const PrimaryCall& c : Calls()) {
      if (c.what == what) out.push_back(c.unit);
    }
    return out;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  class Banner final : public services::BannerHandle, public std::enable_shared_from_this<Banner> {
   public:
    static std::shared_ptr<Banner> Wrap(std::shared_ptr<services::BannerHandle> inner,
                                        RecordingPrimaryNetwork* journal) {
      auto b = std::shared_ptr<Banner>(new Banner(std::move(inner), journal));
      std::weak_ptr<Banner> w = b;
      b->inner_->OnLoaded().Add([w] {
        if (auto s = w.lock()) s->loaded_.Raise();
      });
      b->inner_->OnFailedToLoad().Add([w](const services::AdError& e) {
        if (auto s = w.lock()) s->failedToLoad_.Raise(e);
      });
      b->inner_->OnOpened().Add([w] {
        if (auto s = w.lock()) s->opened_.Raise();
      });
      b->inner_->OnClosed().Add([w] {
        if (auto s = w.lock()) s->closed_.Raise();
      });
      return b;
    }
    const std::string& UnitId() const override { return inner_->UnitId(); }
    services::BannerSize Size() const override { return inner_->Size(); }
    services::BannerPosition Position() const override { return inner_->Position(); }
    void Load(const services::LoadRequest& r) override { inner_->Load(r); }
    bool IsLoaded() const override { return inner_->IsLoaded(); }
    void Show() override { inner_->Show(); }
    void Hide() override {
      journal_->Note({"hide", UnitId(), Position()});
      inner_->Hide();
    }
    void Destroy() override {
      journal_->Note({"destroy", UnitId(), Position()});
      inner_->Destroy();
    }

   private:
    Banner(std::shared_ptr<services::BannerHandle> inner, RecordingPrimaryNetwork* journal)
        : inner_(std::move(inner)), journal_(journal) {}
    std::shared_ptr<services::BannerHandle> inner_;
    RecordingPrimaryNetwork* journal_;
  };

  void Note(PrimaryCall call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  services::PrimaryAdNetwork& inner_;
  mutable std::mutex mutex_;
  std::vector<PrimaryCall> calls_;
};

class GameFixture : public RuntimeFixture {
 protected:
  static constexpr const char* kStartClock = "2024-03-15T09:30:00+02:00";

  void SetUp() override {
    RuntimeFixture::SetUp();
    // The game's missions, which the world hooks feed.
    std::filesystem::copy(std::string(QUARRIMO_CONTENT_DIR) + "/missions", root_ + "/missions",
                          std::filesystem::copy_options::recursive);
    RegisterAllTypes();
    InstallWorldHooks(world_.hooks);
    std::string error;
    prefs_ = engine::PreferenceStore::Open(":memory:", &error);
    ASSERT_TRUE(prefs_) << error;
    SetClock(kStartClock);
    MakeNetworks();
    mainThread_ = std::this_thread::get_id();
    ResetGameStatics();
    Wire();
  }

  void TearDown() override {
    rt_.reset();  // the components go while the services they use are still there
    platform_ = {};
    ads_->SetFocusSink({});
    primary_.reset();
    ads_.reset();
    ResetGameStatics();
    RuntimeFixture::TearDown();
  }

  // A new runtime over the same store, clock and networks: a restart of the program as far as
  // the stored state goes. Hides the base's, which knows nothing of the services.
  void MakeRuntime() {
    RuntimeFixture::MakeRuntime();
    Wire();
  }

  // Starts over on an empty store with networks that know nothing yet: a first run on the
  // same device clock.
  void FreshProfile() {
    rt_.reset();
    prefs_ = engine::PreferenceStore::Open(":memory:", nullptr);
    ASSERT_TRUE(prefs_);
    MakeNetworks();
    MakeRuntime();
  }

  // Moves the profile to a store on disk in the test's folder (empty), so that a test can reach
  // it with a second connection; the runtime is told of the new store.
  void StoreOnFile() {
    prefs_.reset();
    std::string error;
    prefs_ = engine::PreferenceStore::Open(root_ + "/prefs.db", &error);
    ASSERT_TRUE(prefs_) << error;
    rt().SetPrefs(prefs_.get());
  }

  // From now on every write of `key` to the store on disk fails as a full disk would (a trigger
  // put in by a second connection); RestoreWrites ends it.
  void FailWritesOf(const std::string& key) {
    std::string trigger = " ON preferences WHEN NEW.key = '" + key +
                          "' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;";
    ExecOnStoreFile("CREATE TRIGGER fail_insert BEFORE INSERT" + trigger +
                    "CREATE TRIGGER fail_update BEFORE UPDATE" + trigger);
  }
  void RestoreWrites() { ExecOnStoreFile("DROP TRIGGER fail_insert; DROP TRIGGER fail_update;"); }
  void ExecOnStoreFile(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((root_ + "/prefs.db").c_str(), &db), SQLITE_OK);
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK) << msg;
    sqlite3_free(msg);
    sqlite3_close(db);
  }

  void SetClock(const std::string& text) { ASSERT_EQ(clock_.Apply(text), "") << text; }

  // The ad manager's scene data used unless a test overrides a member.
  static nlohmann::json DefaultAdsFields() {
    return {{"type", "AdsManager"},
            {"banners", {"banner-a", "banner-b"}},
            {"popups", {"popup-a", "popup-b", "popup-c"}},
            {"videos", {"video-a", "video-b"}},
            {"bannersTest", {"test-banner-a", "test-banner-b"}},
            {"popupsTest", {"test-popup-a", "test-popup-b", "test-popup-c"}},
            {"videosTest", {"test-video-a", "test-video-b"}},
            {"appKey", "5e1a93c0d"}};
  }

  // A scene with the ad manager (its scene data merged over the defaults) and, unless left out,
  // a popup manager "Popups" as the world scene has it.
  void LoadGame(const nlohmann::json& adsFields = nlohmann::json::object(),
                bool withPopups = true) {
    nlohmann::json fields = DefaultAdsFields();
    fields.update(adsFields);
    nlohmann::json roots = nlohmann::json::array();
    roots.push_back({{"name", "AdsManager"}, {"components", {fields}}});
    if (withPopups) {
      roots.push_back(
          {{"name", "Popups"}, {"components", {{{"type", "UiRoot"}}, {{"type", "PopupManager"}}}}});
    }
    LoadScene(roots.dump());
  }

  AdsManager& Ads() {
    AdsManager* m = AdsManager::Instance.Get();
    EXPECT_TRUE(m) << "no ad manager";
    return *m;
  }

  std::string Stored(const std::string& key) { return prefs_->GetString(key, "(absent)"); }
  uint64_t FrameCount() { return rt().Time().frameCount; }
  bool OnMainThread() const { return std::this_thread::get_id() == mainThread_; }

  services::SettableClock clock_;
  std::unique_ptr<services::MainThreadQueue> queue_;
  std::unique_ptr<engine::PreferenceStore> prefs_;
  std::unique_ptr<services::AdSimulation> ads_;
  std::unique_ptr<RecordingPrimaryNetwork> primary_;
  voxel::WorldServices world_;           // the game's hooks; no worlds folder, so saves are refused
  services::PlatformServices platform_;  // the clock, the queue and the networks above
  std::thread::id mainThread_;

 private:
  void MakeNetworks() {
    platform_ = {};
    primary_.reset();
    ads_ = std::make_unique<services::AdSimulation>();
    primary_ = std::make_unique<RecordingPrimaryNetwork>(ads_->Primary());
    queue_ = std::make_unique<services::MainThreadQueue>();  // what a run left queued is dropped
    platform_ = {&clock_, queue_.get(), primary_.get(), &ads_->Second(), nullptr};
  }

  void Wire() {
    rt_->SetPrefs(prefs_.get());
    rt_->SetService(&world_);
    rt_->SetService(&platform_);
    rt_->AddClockListener([this](const engine::FrameTime& t) {
      clock_.Advance(t.deltaTime);
      ads_->Tick(t.deltaTime);
    });
    rt_->SetQueueDrain([this] { queue_->Drain(); });
    ads_->SetFocusSink([this](bool hasFocus) {
      if (rt_) rt_->SetFocus(hasFocus);
    });
  }

  // Process-wide state of the game that would otherwise leak from one test into the next.
  static void ResetGameStatics() {
    AdsManager::EventShowAds.Clear();
    PopupManager::popupsDict.clear();
    Money::SetGold(0);
    Money::SetGem(0);
    ILog::IsDebug = false;
  }
};

}  // namespace testing_support
