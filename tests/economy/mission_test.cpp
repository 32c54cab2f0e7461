/*
 * Follows the missions from a progress report to a paid claim. Reports go into DataManager, the
 * list is stored as JSON under Config::KEY_MISSION, and the rows of MissionPopup show it and take
 * the claim. The fixture opens a world and reads the popup back as plain rows, so tests can
 * compare stored text, the list in memory, balances and labels. The list is loaded in the first
 * frame, so a test that seeds the store does it before Start(). In an entry, status 0 is in
 * progress, 1 is complete and claimable, 2 is claimed.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>
#include "frame/notification_popup.h"

#include <string>
#include <vector>

#include "common/aside_copies.h"
#include "economy/config.h"
#include "economy/item_mission.h"
#include "economy/mission_popup.h"
#include "economy_fixture.h"
#include "frame/notification_popup.h"
#include "platform/engine/log.h"

namespace {

// Compared as exact text, so member order and the lack of spaces count as well as the values.
constexpr const char* kFresh = R"([{"id":0,"amount":0,"status":0},{"id":1,"amount":0,"status":0},)"
                               R"({"id":2,"amount":0,"status":0},{"id":3,"amount":0,"status":0}])";

class Missions : public economy_test::EconomyFixture {
 protected:
  // The world scene with its data manager placed in it; its first frame loads the progress.
  void Start() {
    OpenWorld(R"({"name": "Data", "components": [{"type": "DataManager"}]})");
    Frames(1);
  }
  // Looked up at each call and not kept in the fixture, since a restart may put another manager
  // behind Instance().
  DataManager& Data() { return *DataManager::Instance(); }

  struct Row {
    std::string name, progress, reward;
    bool claim, claimed;
    // Lets EXPECT_EQ compare whole rows and vectors of rows. A field added here joins the
    // comparison by itself, so the expected rows need a value for it.
    friend bool operator==(const Row&, const Row&) = default;
  };
  // What the open missions popup shows, row by row (shown rows only).
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    engine::Object* content = Find("MissionPopup/Panel/Content", true);
    // Without an open popup the result is empty, so tests that index it directly, as in Rows()[2],
    // must have shown the popup first.
    if (!content) return rows;
    for (size_t i = 0; i < content->ChildCount(); ++i) {
      engine::Object* o = content->Child(i);
      // An index into Rows() therefore counts shown rows, while ClaimButton() counts child
      // positions. The two agree as long as no hidden child stands before the row.
      if (!o->IsActive()) continue;
      ItemMission* m = o->Get<ItemMission>();
      rows.push_back({m->txtName->text, m->txtProgress->text, m->txtReward->text,
                      m->objClaim->IsActive(), m->objClaimed->IsActive()});
    }
    return rows;
  }
  // The claim button of the row at child position i.
  engine::Object* ClaimButton(size_t i) {
    engine::Object* content = Find("MissionPopup/Panel/Content", true);
    // The bound is checked before Child(i), so a missing popup or row gives null, which the tests
    // assert on before they click.
    return content && i < content->ChildCount() ? content->Child(i)->FindChild("BtnClaim")
                                                : nullptr;
  }
};

TEST_F(Missions, FirstStartStoresFourEmptyEntriesAndThePopupShowsThem) {
  // Opened by hand and not through Start(), to look at the store between the opening of the world
  // and its first frame.
  OpenWorld(R"({"name": "Data", "components": [{"type": "DataManager"}]})");
  EXPECT_EQ(Stored(Config::KEY_MISSION), "<absent>");  // not before the first frame
  Frames(1);
  EXPECT_EQ(Stored(Config::KEY_MISSION), kFresh);
  MissionPopup::Show();
  // The tag after the number follows the currency: sprite=0 stands on mission 2, which pays gold,
  // and sprite=1 on mission 1, which pays gems.
  std::vector<Row> expected = {{"Collect 20 tree", "0/20", "100<sprite=0>", false, false},
                               {"Spin 10 times", "0/10", "10<sprite=1>", false, false},
                               {"Build 1 small project", "0/1", "200<sprite=0>", false, false},
                               {"Build 1 large project", "0/1", "500<sprite=0>", false, false}};
  EXPECT_EQ(Rows(), expected);
}

TEST_F(Missions, ProgressCompletesAtTheTargetAndLaterReportsAreIgnored) {
  Start();
  Data().UpdateMisison(2);  // the first model build
  EXPECT_EQ(Data().missionSaves[2].status, 1);
  // Five reports more than the target: the twentieth completes the mission, and 21 to 25 must
  // leave it at 20 with status 1.
  for (int i = 0; i < 25; ++i)
    Data().UpdateMisison(0);
  std::string stored = Stored(Config::KEY_MISSION);
  EXPECT_EQ(stored, R"([{"id":0,"amount":20,"status":1},{"id":1,"amount":0,"status":0},)"
                    R"({"id":2,"amount":1,"status":1},{"id":3,"amount":0,"status":0}])");
  // Mission 2 has a target of 1 and is already complete. Comparing the whole text would also show
  // a stray change in another entry.
  Data().UpdateMisison(2);
  EXPECT_EQ(Stored(Config::KEY_MISSION), stored);
  MissionPopup::Show();
  std::vector<Row> rows = Rows();
  // Stops the test here on a wrong size, since the indexing below would run past the end.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (Row{"Collect 20 tree", "20/20", "100<sprite=0>", true, false}));
  EXPECT_EQ(rows[2], (Row{"Build 1 small project", "1/1", "200<sprite=0>", true, false}));
  EXPECT_FALSE(rows[1].claim);
}

TEST_F(Missions, AClaimPaysOnceEvenWhenPressedTwice) {
  Start();
  SetBalances(30, 4);
  Data().UpdateMisison(2);
  MissionPopup::Show();
  engine::Object* claim = ClaimButton(2);
  ASSERT_TRUE(claim && claim->ActiveInHierarchy());
  // Fetched before the click, because the second press calls the handler directly. That tests the
  // handler's own refusal, not the hiding of the button.
  ItemMission* row = claim->Parent()->Get<ItemMission>();
  ASSERT_TRUE(rt().Ui().Click(*claim));
  row->OnClaim();  // a second press that reaches the handler anyway
  // 30 + 200 once; a second payment would give 430.
  EXPECT_EQ(Money::gold(), 230);
  EXPECT_EQ(prefs_->GetInt("gold"), 230);
  EXPECT_EQ(Money::gem(), 4);
  EXPECT_EQ(Data().missionSaves[2].status, 2);
  EXPECT_NE(Stored(Config::KEY_MISSION).find(R"({"id":2,"amount":1,"status":2})"),
            std::string::npos);

  // Shown anew, so the claimed mark is checked on a fresh opening and not just on the row that was
  // clicked.
  MissionPopup::Dissmiss();
  Seconds(1);
  MissionPopup::Show();
  EXPECT_EQ(Rows()[2], (Row{"Build 1 small project", "1/1", "200<sprite=0>", false, true}));
}

// The reward and the claim mark commit as one: with two commits, a kill (or a full disk) between
// them paid the reward and left the mission claimable, to be paid again after a restart.
TEST_F(Missions, AClaimTheStoreRefusesPaysNothingAndAClaimPaysOnceAfterARestart) {
  // The store on disk, so that a second connection can make the missions' writes fail.
  rt_.reset();
  // The runtime is already gone at this point, so no running world is using the store while prefs_
  // is replaced.
  const std::string path = root_ + "/prefs.db";
  std::string error;
  prefs_ = engine::PreferenceStore::Open(path, &error);
  ASSERT_TRUE(prefs_) << error;
  // Each call opens and closes its own connection, so no handle stays open while the game writes.
  // ASSERT_EQ returns from the lambda alone, not from the test, and needs the lambda to return
  // void.
  auto exec = [&](const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  };
  Restart();
  Start();
  SetBalances(30, 4);
  Data().UpdateMisison(2);
  const std::string complete = Stored(Config::KEY_MISSION);
  // The WHEN clause limits the failure to the missions' row. Gold can still be written, so a claim
  // that committed the reward separately would be caught with 230 stored and the mission still at
  // status 1.
  const std::string when = std::string(" ON preferences WHEN NEW.key = '") + Config::KEY_MISSION +
                           "' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;";
  // Both triggers are set so that the write fails whether the row is inserted or updated.
  exec("CREATE TRIGGER full_insert BEFORE INSERT" + when +
       "CREATE TRIGGER full_update BEFORE UPDATE" + when);
  MissionPopup::Show();
  ASSERT_TRUE(ClaimButton(2) && rt().Ui().Click(*ClaimButton(2)));
  // The refused claim must leave the wallet, the stored gold, the stored list and the list in
  // memory as they were.
  EXPECT_EQ(Money::gold(), 30);
  EXPECT_EQ(prefs_->GetInt("gold"), 30);
  EXPECT_EQ(Stored(Config::KEY_MISSION), complete);
  EXPECT_EQ(Data().missionSaves[2].status, 1);
  EXPECT_TRUE(Rows()[2].claim) << "still claimable";
  EXPECT_FALSE(Rows()[2].claimed);

  exec("DROP TRIGGER full_insert; DROP TRIGGER full_update;");
  // The new start drops what was in memory, so this claim works from what the store holds.
  Restart();
  Start();
  MissionPopup::Show();
  ASSERT_TRUE(ClaimButton(2) && rt().Ui().Click(*ClaimButton(2)));
  // One payment on top of 30; had the refused attempt paid as well, this would be 430.
  EXPECT_EQ(Money::gold(), 230);
  EXPECT_EQ(prefs_->GetInt("gold"), 230);
  EXPECT_NE(Stored(Config::KEY_MISSION).find(R"({"id":2,"amount":1,"status":2})"),
            std::string::npos);
  // Starting once more shows that the claimed mark itself was stored and is read back.
  Restart();
  Start();
  MissionPopup::Show();
  EXPECT_FALSE(Rows()[2].claim);
  EXPECT_TRUE(Rows()[2].claimed);
  EXPECT_EQ(prefs_->GetInt("gold"), 230);
}

class MissionsOnDisk : public Missions {
 protected:
  void SetUp() override {
    // Set before the base SetUp() runs, so that the flag is already there when the fixture is
    // built.
    storeOnDisk_ = true;
    Missions::SetUp();
  }
  // The notice is up with the text; it closes by itself a moment later.
  bool Told(const std::string& text) {
    Frames(1);
    const NotificationPopup* p = NotificationPopup::Instance.Get();
    // Sampled before the wait below, which outlasts the notice.
    const bool up = p && p->Owner().ActiveInHierarchy() && p->txtMessage->text == text;
    // Lets the notice close, so the next call cannot find this one still up and take it for a new
    // one.
    Seconds(3);
    return up;
  }
};

// Progress that cannot be stored goes on for the run and the player is told, once and not at
// every voxel; it looked applied and was gone after a restart. Told again after a store that
// worked.
TEST_F(MissionsOnDisk, ProgressTheStoreRefusesIsToldOnce) {
  UseRealTemplate("Popups/NotificationPopup");
  Start();
  const char* kNotice = "Mission progress could not be saved";
  FailWritesOf(Config::KEY_MISSION);
  Data().UpdateMisison(0);
  EXPECT_TRUE(Told(kNotice));
  // Two more reports while writes still fail: counted in memory, bringing the amount to 3, but not
  // announced again.
  Data().UpdateMisison(0);
  Data().UpdateMisison(0);
  EXPECT_FALSE(Told(kNotice)) << "once, not at every voxel";
  EXPECT_EQ(Data().missionSaves[0].amount, 3) << "the run keeps counting";
  RestoreWrites();
  // The list is stored as a whole, so this one write also brings in the three refused counts: the
  // stored amount is 4, not 1.
  Data().UpdateMisison(0);
  EXPECT_FALSE(Told(kNotice));
  EXPECT_NE(Stored(Config::KEY_MISSION).find(R"({"id":0,"amount":4,"status":0})"),
            std::string::npos);
  FailWritesOf(Config::KEY_MISSION);
  Data().UpdateMisison(0);
  EXPECT_TRUE(Told(kNotice)) << "again after a store that worked";
}

TEST_F(Missions, GemMissionsPayGemsAndAnUnfinishedMissionPaysNothing) {
  // Seeded before Start(): mission 1 is complete at 10 of 10, mission 0 stands at 3 of 20.
  prefs_->SetString(Config::KEY_MISSION,
                    R"([{"id":0,"amount":3,"status":0},{"id":1,"amount":10,"status":1},)"
                    R"({"id":2,"amount":0,"status":0},{"id":3,"amount":0,"status":0}])");
  Start();
  MissionPopup::Show();
  engine::Object* content = Find("MissionPopup/Panel/Content", true);
  // The handlers are called directly, since a click could not reach the hidden button of mission
  // 0.
  content->Child(1)->Get<ItemMission>()->OnClaim();
  content->Child(0)->Get<ItemMission>()->OnClaim();  // in progress: its button is hidden
  // Ten gems come from mission 1, and gold still at 0 shows that mission 0 did not pay its 100.
  EXPECT_EQ(Money::gem(), 10);
  EXPECT_EQ(Money::gold(), 0);
  EXPECT_EQ(Data().missionSaves[1].status, 2);
  EXPECT_EQ(Data().missionSaves[0].status, 0);
  EXPECT_EQ(Rows()[0], (Row{"Collect 20 tree", "3/20", "100<sprite=0>", false, false}));
}

TEST_F(Missions, AShortStoredListGrowsToTheCatalogueAndALongOneIsKept) {
  prefs_->SetString(Config::KEY_MISSION,
                    R"([{"id":0,"amount":5,"status":0},{"id":1,"amount":10,"status":1}])");
  Start();
  // The two stored entries keep their values, and the missing positions 2 and 3 are added empty
  // and stored at once.
  EXPECT_EQ(Stored(Config::KEY_MISSION),
            R"([{"id":0,"amount":5,"status":0},{"id":1,"amount":10,"status":1},)"
            R"({"id":2,"amount":0,"status":0},{"id":3,"amount":0,"status":0}])");

  Restart();
  std::string five = R"([{"id":0,"amount":1,"status":0},{"id":1,"amount":0,"status":0},)"
                     R"({"id":2,"amount":0,"status":0},{"id":3,"amount":0,"status":0},)"
                     R"({"id":4,"amount":9,"status":1}])";
  prefs_->SetString(Config::KEY_MISSION, five);
  Start();
  // Five entries against a catalogue of four: the text stays the same, including the entry with id
  // 4.
  EXPECT_EQ(Stored(Config::KEY_MISSION), five);
  MissionPopup::Show();
  EXPECT_EQ(Rows().size(), 4u);  // the extra entry is never shown
}

TEST_F(Missions, AStoredTextOfTheWrongShapeIsSetAsideForAFreshList) {
  // Different kinds of damage: broken JSON, an object for the list, a text or a fraction as
  // amount, entries that are not objects, and a number too large for a 32-bit int.
  const char* texts[] = {"{oops",
                         R"({"id":0})",
                         R"([{"id":0,"amount":"3","status":0}])",
                         R"([{"id":0,"amount":1.5,"status":0}])",
                         "[1,2]",
                         R"([{"id":0,"amount":99999999999,"status":0}])"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Restart();
    prefs_->SetString(Config::KEY_MISSION, text);
    // A healthy neighbour record, to show that setting the missions aside leaves other keys alone.
    prefs_->SetString(Config::KEY_ITEMS, R"({"Torch":3})");
    // Cleared in each round, so a warning from an earlier text cannot satisfy the check below.
    engine::Log::Clear();
    Start();
    EXPECT_EQ(Stored(Config::KEY_MISSION), kFresh);
    EXPECT_EQ(testing_support::AsideTexts(*prefs_, "mission").back(), text);  // the newest copy
    EXPECT_TRUE(engine::Log::Contains("\"mission\""));
    EXPECT_EQ(Stored(Config::KEY_ITEMS), R"({"Torch":3})");
  }
}

TEST_F(Missions, PositionsOutsideTheCatalogueChangeNothing) {
  Start();
  engine::Log::Clear();
  // The valid positions are 0 to 3, so 4 is the first one past the end.
  for (int id : {-1, 4, 99}) {
    Data().UpdateMisison(id);
    Data().SaveClaimMission(id);
  }
  EXPECT_EQ(Stored(Config::KEY_MISSION), kFresh);
  EXPECT_TRUE(engine::Log::Contains("no mission at position 4"));
}

TEST_F(Missions, ProgressReportedBeforeTheFirstFrameIsKept) {
  // No DataManager is placed in this world, so the report below comes before any load by a first
  // frame.
  OpenWorld();
  DataManager::Instance()->UpdateMisison(0);  // made on demand by the hook
  EXPECT_EQ(Data().missionSaves[0].amount, 1);
  // The frames that follow must neither replace the early report with an empty list nor count it
  // twice.
  Frames(2);
  EXPECT_EQ(Data().missionSaves[0].amount, 1);
  EXPECT_NE(Stored(Config::KEY_MISSION).find(R"({"id":0,"amount":1,"status":0})"),
            std::string::npos);
}

}  // namespace
