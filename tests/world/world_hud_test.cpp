// The HUD of the shipped world scene over the simulated networks: its paced-interstitial
// sequence, its buttons and the offer timer it starts.
#include "world/world_hud.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "common/game_fixture.h"
#include "economy/shop_popup.h"
#include "engagement/daily_reward_popup.h"
#include "frame/notification_popup.h"
#include "frame/pause_popup.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/voxel/voxel_world.h"
#include "platform/voxel/world_saves.h"
#include "world/settings_popup.h"

namespace {

namespace fs = std::filesystem;
using services::FullScreenKind;

constexpr const char* kWorldScene = "Cubelore/Demos/Demo1_World/World_Scene";

// An interstitial that is loaded when the HUD asks and has expired by the time the ad manager
// goes to show it, as a network's ads do after a while.
class ExpiringInterstitial final : public services::InterstitialHandle {
 public:
  explicit ExpiringInterstitial(std::shared_ptr<services::InterstitialHandle> inner)
      : inner_(std::move(inner)) {
    inner_->OnLoaded().Add([this] { loaded_.Raise(); });
    inner_->OnFailedToLoad().Add([this](const services::AdError& e) { failedToLoad_.Raise(e); });
    inner_->OnOpened().Add([this] { opened_.Raise(); });
    inner_->OnFailedToShow().Add([this](const services::AdError& e) { failedToShow_.Raise(e); });
    inner_->OnClicked().Add([this] { clicked_.Raise(); });
    inner_->OnClosed().Add([this] { closed_.Raise(); });
  }
  const std::string& UnitId() const override { return inner_->UnitId(); }
  void Load(const services::LoadRequest& r) override { inner_->Load(r); }
  // After `expireAfter` more questions the ad reads as gone.
  bool IsLoaded() const override {
    if (expireAfter == 0) return false;
    if (expireAfter > 0) --expireAfter;
    return inner_->IsLoaded();
  }
  void Show() override { inner_->Show(); }
  void Destroy() override { inner_->Destroy(); }

  mutable int expireAfter = -1;  // -1: never

 private:
  std::shared_ptr<services::InterstitialHandle> inner_;
};

// The shipped content with the ad manager of the loading scene, then the world scene as the
// game enters it. The world's view is cut to a chunk around the player: the HUD does not look at
// the terrain, and the tests run several minutes of game time.
class WorldHudTest : public testing_support::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    fs::copy(fs::path(QUARRIMO_SOURCE_DIR) / "content", root_,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path scene = fs::path(root_) / "scenes" / (std::string(kWorldScene) + ".json");
    nlohmann::json world = nlohmann::json::parse(std::ifstream(scene));
    for (nlohmann::json& root : world["roots"])
      for (nlohmann::json& c : root["components"])
        if (c["type"] == "VoxelWorld") c.update({{"viewDistance", 1}, {"startRadius", 1}});
    std::ofstream(scene) << world.dump();
    MakeRuntime();
  }

  void Command(const std::string& line) { ASSERT_EQ(ads_->ApplyCommand(line), "") << line; }

  // The ad manager's scene (with its scene data over the defaults), then the world scene until
  // the first day's reward popup has opened, and closed again.
  void EnterWorld(const nlohmann::json& adsFields = nlohmann::json::object()) {
    LoadGame(adsFields);
    Frames(2);
    rt().LoadScene(kWorldScene);
    worldStart_ = rt().Time().time;
    Frames(2);
    ASSERT_TRUE(Find("Hud")) << "the world scene has its HUD";
    Seconds(3);
    ASSERT_TRUE(DailyRewardPopup::Instance) << "a first day";
    DailyRewardPopup::Dissmiss();
    Seconds(0.5);
    ASSERT_FALSE(PopupManager::instance->CheckPopup());
  }

  bool Overlay() {
    engine::Object* o = Find("Hud/LoadingAds");
    return o && o->ActiveInHierarchy();
  }
  bool PauseShown() { return PausePopup::Instance && PausePopup::Instance->Owner().IsActive(); }
  FullScreenKind OnScreen() { return ads_->Showing().fullScreen; }

  void Click(const std::string& path) {
    auto found = rt().FindByPath(path, true);
    ASSERT_EQ(found.size(), 1u) << path;
    bool taken = false;
    rt().Input([&] { taken = rt().Ui().Click(*found.front()); });
    ASSERT_TRUE(taken) << path;
  }

  double worldStart_ = 0;  // game time when the world scene came
};

TEST_F(WorldHudTest, AnOfferShowsTheOverlayForTwoSecondsThenThePrimaryInterstitialThenPause) {
  Command("primary interstitial * play 5");
  EnterWorld();
  ASSERT_TRUE(Ads().isCheckAvailablePopup());
  Ads().OnShowAds();
  EXPECT_TRUE(Overlay());
  Seconds(1.9);
  EXPECT_TRUE(Overlay()) << "two seconds";
  EXPECT_EQ(OnScreen(), FullScreenKind::None);
  Seconds(0.2);
  EXPECT_FALSE(Overlay());
  Frames(2);
  EXPECT_EQ(OnScreen(), FullScreenKind::PrimaryInterstitial);
  EXPECT_FALSE(PauseShown()) << "not before the interstitial closes";
  Seconds(6);
  EXPECT_EQ(OnScreen(), FullScreenKind::None);
  EXPECT_TRUE(PauseShown()) << "after the interstitial closed";
}

TEST_F(WorldHudTest, WithoutAPrimaryInterstitialTheOverlayIsAllEvenWhenTheSecondNetworkIsReady) {
  Command("primary interstitial * fail");
  EnterWorld();
  ASSERT_FALSE(Ads().isCheckAvailablePopup());
  ASSERT_TRUE(services::Of(rt())->secondAds->InterstitialReady()) << "the second network has one";
  Ads().OnShowAds();
  EXPECT_TRUE(Overlay());
  Seconds(2.1);
  EXPECT_FALSE(Overlay());
  Seconds(3);
  EXPECT_EQ(OnScreen(), FullScreenKind::None) << "no interstitial of either network";
  EXPECT_FALSE(PauseShown());
  EXPECT_FALSE(Ads().isAds);
}

TEST_F(WorldHudTest, AShowThatFailsOpensThePausePopupAtOnce) {
  Command("second interstitial fail");
  std::shared_ptr<ExpiringInterstitial> handle;
  primary_->wrapInterstitial = [&](std::shared_ptr<services::InterstitialHandle> inner) {
    handle = std::make_shared<ExpiringInterstitial>(std::move(inner));
    return handle;
  };
  EnterWorld();
  ASSERT_TRUE(handle);
  ASSERT_TRUE(handle->IsLoaded());
  handle->expireAfter = 1;  // the HUD's check sees it; the show finds it gone
  Ads().OnShowAds();
  Seconds(1.9);
  EXPECT_FALSE(PauseShown());
  Seconds(0.2);
  EXPECT_TRUE(PauseShown()) << "the frame the overlay went";
  EXPECT_EQ(handle->expireAfter, 0) << "the HUD asked before the show";
  EXPECT_EQ(OnScreen(), FullScreenKind::None);
}

TEST_F(WorldHudTest, AHudDeactivatedDuringTheWaitShowsNothingMore) {
  Command("primary interstitial * play 5");
  EnterWorld();
  ASSERT_TRUE(Ads().isCheckAvailablePopup());
  Ads().OnShowAds();
  Seconds(1);
  Find("Hud")->SetActive(false);
  Seconds(3);
  Find("Hud")->SetActive(true);
  Seconds(3);
  EXPECT_EQ(OnScreen(), FullScreenKind::None);
  EXPECT_FALSE(PauseShown());
  EXPECT_FALSE(Overlay());
  EXPECT_TRUE(Ads().isCheckAvailablePopup()) << "the interstitial is still there for later";
}

TEST_F(WorldHudTest, AnOfferAfterTheWorldSceneEndedReachesNoHud) {
  Command("primary interstitial * play 5");
  EnterWorld();
  EXPECT_EQ(AdsManager::EventShowAds.Count(), 1u) << "the HUD listens";
  Find("Hud")->SetActive(false);
  Find("Hud")->SetActive(true);
  EXPECT_EQ(AdsManager::EventShowAds.Count(), 1u) << "once, however often it is enabled";
  LoadScene("[]", "Elsewhere");
  Frames(2);
  ASSERT_TRUE(AdsManager::Instance) << "the ad manager lives on";
  EXPECT_TRUE(AdsManager::EventShowAds.Empty()) << "the HUD went with its scene";
  Ads().OnShowAds();
  Seconds(3);
  EXPECT_EQ(OnScreen(), FullScreenKind::None);
}

TEST_F(WorldHudTest, BackDoesNothingSpinSaysComingSoonAndTheGemButtonOpensTheShop) {
  EnterWorld();
  const int gold = Money::gold(), gem = Money::gem();
  Click("Hud/BtnBack");
  Seconds(0.5);
  EXPECT_FALSE(PopupManager::instance->CheckPopup()) << "no popup";
  EXPECT_EQ(OnScreen(), FullScreenKind::None);
  EXPECT_EQ(Money::gold(), gold);
  EXPECT_EQ(Money::gem(), gem);

  Click("Hud/BtnSpin");
  ASSERT_TRUE(NotificationPopup::Instance);
  EXPECT_EQ(NotificationPopup::Instance->txtMessage->text, "Coming soon");
  Seconds(1.4);
  EXPECT_TRUE(NotificationPopup::Instance) << "still up";
  Seconds(1);
  EXPECT_FALSE(NotificationPopup::Instance) << "closed by itself";
  EXPECT_EQ(Money::gem(), gem);

  Click("Hud/Gem/BtnAddGem");
  ASSERT_TRUE(ShopPopup::Instance);
  EXPECT_TRUE(ShopPopup::Instance->Owner().IsActive());
}

TEST_F(WorldHudTest, TheHudStartsTheOfferTimerFromZero) {
  EnterWorld({{"isShowAds", false}, {"timeShowAds", 80.0}});
  EXPECT_TRUE(Ads().isShowAds);
  const double sinceStart = rt().Time().time - worldStart_;
  EXPECT_NEAR(Ads().timeShowAds, sinceStart, 0.05) << "counted from the HUD's start";
  Seconds(89 - sinceStart);
  EXPECT_FALSE(Overlay()) << "no offer before ninety seconds of the world";
  Seconds(1.5);
  EXPECT_TRUE(Overlay()) << "the offer at ninety seconds";
}

// The open world saves itself a few seconds after the last edit, written in the background
// while frames go on; the desktop saved only when the scene ended, so a crash lost the session.
TEST_F(WorldHudTest, TheOpenWorldSavesItselfAFewSecondsAfterTheLastEdit) {
  world_.savesFolder = root_ + "/worlds";
  EnterWorld();
  voxel::VoxelWorld& w = *voxel::VoxelWorld::Current();
  WorldHud& hud = *WorldHud::Current();
  Seconds(WorldAutosave::kAfterSeconds + 1);
  const uint64_t started = hud.Autosave().SavesStarted();
  // The top voxel of the player's column.
  voxel::VoxelPos top = *voxel::VoxelAtWorld(w.player().position);
  while (!w.world().VoxelAt(top).HasContent() && top.y > -64)
    --top.y;
  ASSERT_TRUE(w.world().VoxelAt(top).HasContent());
  const voxel::WorldSaves saves(world_.savesFolder);
  auto savedHasIt = [&] {  // without a save, the terrain's voxel is still there
    voxel::World saved(w.catalogue(), nullptr);
    if (!fs::exists(saves.PathOf("sampleWorld"))) return true;
    EXPECT_TRUE(voxel::WorldSaves(saves).Load(saved, "sampleWorld"));
    return saved.VoxelAt(top).HasContent();
  };
  ASSERT_TRUE(savedHasIt());
  bool destroyed = false;
  rt().Input([&] { destroyed = w.DestroyVoxel(top); });
  ASSERT_TRUE(destroyed);
  ASSERT_FALSE(w.world().VoxelAt(top).HasContent());
  Seconds(1);
  Click("Hud/BtnPause");  // more play, no edit: the save waits for the last edit's seconds
  Seconds(WorldAutosave::kAfterSeconds - 1.5);
  EXPECT_EQ(hud.Autosave().SavesStarted(), started);
  Seconds(1);
  EXPECT_EQ(hud.Autosave().SavesStarted(), started + 1);
  // Frames here run far faster than a disk: wait for the write itself.
  const std::optional<voxel::SaveResult> written = hud.Session()->TakeBackgroundResult(true);
  ASSERT_TRUE(written && *written) << (written ? written->error : "no save was running");
  EXPECT_FALSE(savedHasIt()) << "the edit is in the save";
  EXPECT_FALSE(hud.Session()->Unsaved());
  Seconds(WorldAutosave::kAfterSeconds + 1);
  EXPECT_EQ(hud.Autosave().SavesStarted(), started + 1) << "nothing new, nothing saved";
}

// A setting the store cannot keep is applied for the run, and the settings popup says it was not
// stored: it looked applied and was gone after a restart.
TEST_F(WorldHudTest, ASettingThatCannotBeStoredSaysSoInTheSettingsPopup) {
  EnterWorld();
  StoreOnFile();
  SettingsPopup::Show();
  Frames(1);
  auto status = [&] { return Find("SettingsPopup/Panel/Status")->Get<engine::TextLabel>()->text; };
  EXPECT_EQ(status(), "");
  FailWritesOf(SettingsRecord::KEY_SETTINGS);
  Click("SettingsPopup/viewDistance/BtnMore");
  EXPECT_EQ(status(), "The change could not be stored: it lasts only until the game ends.");
  RestoreWrites();
  Click("SettingsPopup/viewDistance/BtnLess");
  EXPECT_EQ(status(), "");
  EXPECT_TRUE(prefs_->HasKey(SettingsRecord::KEY_SETTINGS));
}

// A save that cannot be written is told where it happened: the autosave on the status line,
// the closing save to whoever ends the game (it said nothing but a log line).
TEST_F(WorldHudTest, SavesThatCannotBeWrittenSaySo) {
  std::ofstream(root_ + "/taken") << "a file where the worlds folder would go";
  world_.savesFolder = root_ + "/taken/worlds";
  EnterWorld();
  voxel::VoxelWorld& w = *voxel::VoxelWorld::Current();
  WorldHud& hud = *WorldHud::Current();
  voxel::VoxelPos top = *voxel::VoxelAtWorld(w.player().position);
  while (!w.world().VoxelAt(top).HasContent() && top.y > -64)
    --top.y;
  rt().Input([&] { w.DestroyVoxel(top); });
  Seconds(WorldAutosave::kAfterSeconds + 0.5);
  EXPECT_EQ(hud.Autosave().SavesStarted(), 1u);
  // The write fails on its own thread; a frame after that says so.
  for (int i = 0; i < 400 && hud.Status().rfind("Autosave failed", 0) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Frames(1);
  }
  EXPECT_EQ(hud.Status().rfind("Autosave failed: ", 0), 0u) << hud.Status();
  const voxel::SaveResult closing = hud.CloseSave();
  EXPECT_FALSE(closing);
  EXPECT_EQ(closing.error.rfind("Not saved: ", 0), 0u) << closing.error;
  EXPECT_TRUE(hud.Session()->Unsaved());
}

}  // namespace
