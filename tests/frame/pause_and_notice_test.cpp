/*
 * Runs the pause and notification popups from the game's real templates, so a change to those
 * files can fail these tests. SetUp copies the templates into the test's content root before the
 * scene with the popup manager is loaded, and Show then builds the popups from them. Closing has
 * two stages: Instance empties at once, while the object stays active until its scale-out ends.
 * The timing checks count frames at 60 per second.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/runtime_fixture.h"
#include "frame/frame_types.h"
#include "frame/notification_popup.h"
#include "frame/pause_popup.h"
#include "frame/popup_manager.h"
#include "platform/engine/ui/ui_events.h"

namespace {

namespace fs = std::filesystem;

// The game's own popup templates over a canvas with a HUD and the popup manager.
class GamePopups : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    RegisterFrameTypes();
    fs::path to = fs::path(root_) / "templates/Popups";
    fs::create_directories(to);
    // copy_file without options fails if the target exists, so the content root has to be free of
    // these templates at this point.
    for (const char* name : {"Mask", "PausePopup", "NotificationPopup"}) {
      fs::copy_file(fs::path(QUARRIMO_SOURCE_DIR) / "content/templates/Popups" /
                        (name + std::string(".json")),
                    to / (name + std::string(".json")));
    }
    LoadScene(R"([{"name": "Canvas", "components": [{"type": "UiRoot"}], "children": [
                    {"name": "Hud", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                     "components": [{"type": "ImageView"}]},
                    {"name": "Popups", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                     "components": [{"type": "PopupManager"}]}]}])");
    container = Find("Popups");
  }
  engine::Object* container = nullptr;
};

TEST_F(GamePopups, PausePopupDrawsOverEverythingAndClosesThroughBtnClose) {
  PausePopup::Show();
  ASSERT_TRUE(PausePopup::Instance);
  // The reference is taken while Instance is set, because closing empties Instance; the object
  // itself is only deactivated and can still be read afterwards.
  engine::Object& popup = PausePopup::Instance->Owner();
  EXPECT_EQ(popup.Parent(), container);
  EXPECT_EQ(popup.Child(0)->Name(), "Mask(Clone)");
  Seconds(0.5);
  EXPECT_EQ(rt().Ui().HitTest({5, 5}), popup.Child(0)) << "the mask covers the HUD";

  auto close = rt().FindByPath("PausePopup/BtnClose", true);
  // Stops the test before front() is called on an empty result, and makes sure the path names a
  // single button.
  ASSERT_EQ(close.size(), 1u);
  bool taken = false;
  // Input runs the callback before it returns, so `taken` can be checked on the next line.
  rt().Input([&] { taken = rt().Ui().Click(*close.front()); });
  EXPECT_TRUE(taken);
  EXPECT_FALSE(PausePopup::Instance);
  EXPECT_TRUE(popup.IsActive()) << "scaling out";
  Seconds(0.5);
  EXPECT_FALSE(popup.IsActive());
  EXPECT_FALSE(PopupManager::instance->CheckPopup());
}

TEST_F(GamePopups, NoticeShowsItsMessageAndClosesItselfAfterOneAndAHalfSeconds) {
  NotificationPopup::Show("Coming soon");
  NotificationPopup* notice = NotificationPopup::Instance.Get();
  ASSERT_NE(notice, nullptr);
  ASSERT_TRUE(notice->txtMessage);
  EXPECT_EQ(notice->txtMessage->text, "Coming soon");
  // 89 frames are 1.483 s, one frame short of the notice's 1.5 s.
  Frames(89);
  EXPECT_TRUE(NotificationPopup::Instance);
  Frames(1);  // 1.5 s
  EXPECT_FALSE(NotificationPopup::Instance);
  Seconds(0.3);
  EXPECT_FALSE(notice->Owner().IsActive());
}

TEST_F(GamePopups, SecondShowDoesNotExtendTheNoticesClose) {
  NotificationPopup::Show("Coming soon");
  // One second in, the second Show changes the text but leaves the first timer running: 60 + 29 +
  // 1 = 90 frames bring the close at 1.5 s.
  Frames(60);
  NotificationPopup::Show("Still coming");
  NotificationPopup* notice = NotificationPopup::Instance.Get();
  EXPECT_EQ(notice->txtMessage->text, "Still coming");
  Frames(29);
  EXPECT_TRUE(NotificationPopup::Instance);
  Frames(1);  // 1.5 s after the first Show
  EXPECT_FALSE(NotificationPopup::Instance);
  Seconds(0.3);
  ASSERT_FALSE(notice->Owner().IsActive());

  // The second timer (due at 2.5 s) stopped with the popup: a new notice gets its full time.
  NotificationPopup::Show("Again");
  // The new notice opens at 1.5 + 0.3 = 1.8 s. These 60 frames lead to 2.8 s, past the old timer's
  // 2.5 s, and 30 more reach 3.3 s, which is 1.5 s after its own Show.
  Frames(60);
  EXPECT_TRUE(NotificationPopup::Instance) << "an old timer closed the new notice";
  Frames(30);
  EXPECT_FALSE(NotificationPopup::Instance);
}

}  // namespace
