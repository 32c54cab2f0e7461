// The economy's tests run over the game's own content (popup and row templates, the item
// catalogue) with a real in-memory preference store, an ad manager for the balance writes, a
// popup manager, and a player item list of their own.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ads_manager.h"
#include "common/item_fixtures.h"
#include "common/runtime_fixture.h"
#include "economy/data_manager.h"
#include "economy/economy_types.h"
#include "economy/item_bar.h"
#include "economy/money.h"
#include "engagement/engagement_types.h"
#include "frame/frame_types.h"
#include "platform/engine/preference_store.h"
#include "platform/engine/registry.h"
#include "platform/engine/ui/text_label.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/services/ad_simulation.h"
#include "platform/services/device_clock.h"
#include "platform/services/main_thread_queue.h"
#include "platform/services/platform_services.h"
#include "platform/voxel/player_items.h"
#include "platform/voxel/world_services.h"
#include "platform/voxel/world_ui.h"

namespace economy_test {

// The HUD's part in the item bar: its refresh goes to the bar; refreshes are counted.
class TestHud : public voxel::WorldUi {
 public:
  engine::Ref<ItemBar> itemBar;
  int refreshes = 0;
  void LoadInventory() override {
    ++refreshes;
    if (ItemBar* bar = itemBar.Get()) bar->LoadInventory();
  }
};

class EconomyFixture : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    RegisterFrameTypes();
    RegisterEconomyTypes();
    RegisterEngagementTypes();
    RegisterAdsTypes();
    engine::Registry::Get().Add<TestHud>("TestHud").Field("itemBar", &TestHud::itemBar);
    std::string error;
    prefs_ = engine::PreferenceStore::Open(storeOnDisk_ ? StoreFile() : ":memory:", &error);
    ASSERT_TRUE(prefs_) << error;
    world_.items = &items_;
    Restart();
  }
  void TearDown() override {
    rt_.reset();
    Money::OnChangeGold.Clear();
    Money::OnChangeGem.Clear();
    voxel::WorldUi::OnSelect.Clear();
    RuntimeFixture::TearDown();
  }

  // A new run of the game over the same preference store: every object and static reference
  // of the last run is gone, the stored records stay.
  void Restart() {
    rt_.reset();
    Money::OnChangeGold.Clear();
    Money::OnChangeGem.Clear();
    Money::SetGold(0);
    Money::SetGem(0);
    engine::RuntimeOptions options;
    options.contentRoot = QUARRIMO_CONTENT_DIR;  // the game's content
    rt_ = std::make_unique<engine::Runtime>(options);
    rt_->SetPrefs(prefs_.get());
    rt_->SetService(&world_);
    rt_->SetService(&platform_);
    rt_->SetQueueDrain([this] { queue_.Drain(); });
  }

  // The world scene's part that the economy needs: the ad manager (balances) and the popups.
  void OpenWorld(const std::string& extraRoots = "") {
    std::string roots = R"([{"name": "Ads", "components": [{"type": "AdsManager"}]},
        {"name": "Popups", "components": [{"type": "UiRoot"}, {"type": "PopupManager"}]})";
    if (!extraRoots.empty()) roots += ", " + extraRoots;
    LoadScene(roots + "]");
  }

  // Sets both balances as stored values, the way the game keeps them.
  void SetBalances(int gold, int gem) {
    AdsManager* ads = AdsManager::Instance.Get();
    ASSERT_TRUE(ads);
    // As a profile holds them (a negative one only from a damaged or crafted store: the game's
    // own payments never go below zero).
    ASSERT_TRUE(prefs_->SetInt("gold", gold) && prefs_->SetInt("gem", gem));
    ads->coin = gold;
    ads->gem = gem;
    Money::SetGold(gold);
    Money::SetGem(gem);
  }

  std::string Stored(const std::string& key) { return prefs_->GetString(key, "<absent>"); }

  // Set before SetUp: the store is a file in the test's folder, which a second connection can
  // reach (FailWritesOf).
  bool storeOnDisk_ = false;
  std::string StoreFile() const { return root_ + "/prefs.db"; }
  // From now on every write of `key` fails as on a full disk (a trigger put in by a second
  // connection); RestoreWrites ends it.
  void FailWritesOf(const std::string& key) {
    const std::string when = " ON preferences WHEN NEW.key = '" + key +
                             "' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;";
    ExecOnStoreFile("CREATE TRIGGER full_insert BEFORE INSERT" + when +
                    "CREATE TRIGGER full_update BEFORE UPDATE" + when);
  }
  void RestoreWrites() { ExecOnStoreFile("DROP TRIGGER full_insert; DROP TRIGGER full_update;"); }
  void ExecOnStoreFile(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  std::string Text(const std::string& path) {
    engine::Object* o = Find(path, true);
    if (!o) return "<no active " + path + ">";
    engine::TextLabel* label = o->Get<engine::TextLabel>();
    return label ? label->text : "<no label on " + path + ">";
  }
  bool Shown(const std::string& path) {
    engine::Object* o = Find(path);
    return o && o->ActiveInHierarchy();
  }
  // A pointer click on the active object at `path`, as the automation driver sends it.
  bool Click(const std::string& path) {
    engine::Object* o = Find(path, true);
    return o && rt().Ui().Click(*o);
  }
  size_t ActiveChildren(engine::Object& container) {
    size_t n = 0;
    for (size_t i = 0; i < container.ChildCount(); ++i)
      n += container.Child(i)->IsActive();
    return n;
  }

  std::unique_ptr<engine::PreferenceStore> prefs_;
  services::SettableClock clock_;
  voxel::PlayerItems items_;
  voxel::WorldServices world_;  // its items are the list above
  // The ad manager keeps the balances: it needs the clock, the queue and the networks (which
  // are never ticked here, so no ad ever loads).
  services::MainThreadQueue queue_;
  services::AdSimulation ads_;
  services::PlatformServices platform_{&clock_, &queue_, &ads_.Primary(), &ads_.Second(), nullptr};
};

using testing_support::MakeItem;

}  // namespace economy_test
