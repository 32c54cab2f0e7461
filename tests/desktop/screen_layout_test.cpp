// The game's screens at a desktop's sizes and a phone's (both ways up), from the UI tree's own
// rects: the world's HUD and every popup, opened in turn, keep clear of the banner and of each
// other, stay on screen, and their text stays inside its box. The game runs in-process,
// headless, on the shipped content.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/text_layout.h"
#include "app/desktop/ui_view.h"
#include "app/frame_loop.h"
#include "app/game_app.h"
#include "common/run_game.h"
#include "desktop_test_support.h"
#include "platform/engine/object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/text_label.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/engine/ui/ui_layout.h"
#include "platform/engine/ui/ui_root.h"
#include "platform/services/ad_screen.h"
#include "platform/voxel/world_view.h"

namespace {

using engine::ScreenRect;

struct Box {
  std::string path;  // for messages
  ScreenRect rect;
  const engine::Object* object;
};

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  constexpr float kSlack = 0.5f;  // touching is not overlapping
  return a.x + kSlack < b.x + b.w && b.x + kSlack < a.x + a.w && a.y + kSlack < b.y + b.h &&
         b.y + kSlack < a.y + a.h;
}

bool Inside(const ScreenRect& inner, const ScreenRect& outer, float slack) {
  return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
         inner.x + inner.w <= outer.x + outer.w + slack &&
         inner.y + inner.h <= outer.y + outer.h + slack;
}

std::string Text(const ScreenRect& r) {
  return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " +
         std::to_string(int(r.w)) + "x" + std::to_string(int(r.h));
}

bool Related(const engine::Object* a, const engine::Object* b) {
  for (const engine::Object* o = a; o; o = o->Parent())
    if (o == b) return true;
  for (const engine::Object* o = b; o; o = o->Parent())
    if (o == a) return true;
  return false;
}

std::string PathOf(const engine::Object& o) {
  std::string path = o.Name();
  for (const engine::Object* p = o.Parent(); p; p = p->Parent())
    path = p->Name() + "/" + path;
  return path;
}

class ScreenLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    const desktop_test::ContentUi& ui = desktop_test::LoadContentUi();
    ASSERT_TRUE(ui.font) << ui.error;
    font_ = ui.font;
    session_ = desktop_test::ShippedGame(dir_.path);
    ASSERT_TRUE(session_);
  }
  void TearDown() override { session_.reset(); }

  engine::Runtime& Rt() { return session_->Runtime(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i)
      session_->Loop().Frame(FrameLoop::kFixedStep, false);
  }
  void Command(const std::string& line) {
    std::istringstream in(line);
    std::ostringstream out;
    ASSERT_TRUE(session_->RunCommands(in, out)) << line;
  }
  void EnterTheWorld() {
    Frames(8 * 60 + 12);
    Command("click BtnStart");
    for (int i = 0; i < 60 * 60; ++i) {
      const voxel::WorldControls* w = voxel::CurrentWorldControls();
      if (w && w->IsReady()) break;
      Frames(1);
    }
    ASSERT_TRUE(voxel::CurrentWorldControls() && voxel::CurrentWorldControls()->IsReady());
  }
  void SetSize(int width, int height) {
    Rt().Ui().SetScreenSize(desktop::UiView::For(width, height).LayoutSize());
  }

  // Where the text of a label is drawn: the bounds of its glyphs, in layout units.
  ScreenRect TextBounds(const engine::TextLabel& label, const engine::UiPlacement& at) {
    desktop::TextStyle style{label.fontSize * at.scale.y, label.alignment, label.richText};
    layout_.Build(*font_, label.text, style, at.rect, quads_);
    return layout_.Bounds();
  }

  // Checks what shows under the UI root named `rootName` (and, for the popups, only under the
  // open popup's panel).
  void Check(const std::string& where, const engine::Object* within) {
    const engine::Vec2 size = Rt().Ui().ScreenSize();
    const ScreenRect screen{0, 0, size.x, size.y};
    ASSERT_GT(Rt().Ui().SafeInsets().top, 0) << where << ": the banner shows";
    const services::BannerArea b = services::PlaceBanner({}, size.x, size.y);
    const ScreenRect banner{b.x, b.y, b.w, b.h};
    std::vector<Box> controls;  // buttons and the text of labels
    engine::VisitUi(Rt(), size, [&](engine::Object& o, const engine::UiPlacement& at) {
      if (!Related(&o, within) || &o == within) return;
      for (const engine::Object* p = &o; p; p = p->Parent())
        if (p != within && p->Name() == "Mask(Clone)") return;  // the backdrop, all over
      const std::string path = where + ": " + PathOf(o);
      if (o.Get<engine::Button>()) controls.push_back({path, at.rect, &o});
      if (const auto* label = o.Get<engine::TextLabel>(); label && !label->text.empty()) {
        const ScreenRect text = TextBounds(*label, at);
        EXPECT_TRUE(Inside(text, at.rect, 1))
            << path << ": \"" << label->text << "\" runs out of its box: " << Text(text) << " in "
            << Text(at.rect);
        controls.push_back({path + " (text)", text, &o});
      }
    });
    ASSERT_FALSE(controls.empty()) << where;
    for (size_t i = 0; i < controls.size(); ++i) {
      const Box& a = controls[i];
      EXPECT_TRUE(Inside(a.rect, screen, 0.5f)) << a.path << " is off the screen";
      EXPECT_FALSE(Overlap(a.rect, banner)) << a.path << " is under the banner";
      for (size_t k = i + 1; k < controls.size(); ++k) {
        const Box& c = controls[k];
        if (Related(a.object, c.object)) continue;  // a button's own label
        EXPECT_FALSE(Overlap(a.rect, c.rect))
            << a.path << " " << Text(a.rect) << " overlaps " << c.path << " " << Text(c.rect);
      }
    }
  }
  void CheckPanel(const std::string& where, const engine::Object& panel) {
    engine::UiPlacement at;
    ASSERT_TRUE(engine::PlaceOnScreen(panel, Rt().Ui().ScreenSize(), at));
    const engine::Vec2 size = Rt().Ui().ScreenSize();
    const services::BannerArea b = services::PlaceBanner({}, size.x, size.y);
    EXPECT_FALSE(Overlap(at.rect, {b.x, b.y, b.w, b.h}))
        << where << ": the panel is under the banner";
    EXPECT_TRUE(Inside(at.rect, {0, 0, size.x, size.y}, 0.5f))
        << where << ": the panel is off the screen";
  }

  engine::Object* Find(const std::string& path) {
    auto found = Rt().FindByPath(path, true);
    return found.empty() ? nullptr : found.front();
  }

  testing_support::TempDir dir_;
  std::unique_ptr<GameSession> session_;
  const desktop::Font* font_ = nullptr;
  desktop::TextLayout layout_;
  std::vector<desktop::TextQuad> quads_;
};

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{1280, 720}, {800, 600}, {844, 390}, {390, 844}};

TEST_F(ScreenLayout, TheHudAndEveryPopupKeepClearOfTheBannerAndOfEachOtherAtEverySize) {
  EnterTheWorld();
  struct Popup {
    const char* name;
    const char* open;  // clicks, one a line, from the world
  } popups[] = {
      {"DailyRewardPopup", "click BtnDailyReward"},
      {"MissionPopup", "click BtnMission"},
      {"InventoryPopup", "click BtnInventory"},
      {"ShopPopup", "click BtnAddGold"},
      {"NotificationPopup", "click BtnSpin"},
      {"PausePopup", "click BtnPause"},
      {"SettingsPopup", "click BtnPause\nclick PausePopup/BtnSettings"},
      {"WorldsPopup", "click BtnPause\nclick PausePopup/BtnWorlds"},
  };
  // The new day's reward popup first: collected, it closes.
  Frames(4 * 60);
  Command("click DailyRewardPopup/BtnClose");
  Frames(40);
  Command("console Save layoutWorld");  // so that the worlds popup lists a row
  Frames(2);
  // A status line as long as the world's welcome, which has faded by now.
  Find("Hud/Status")->Get<engine::TextLabel>()->text = "Welcome to sampleWorld";
  for (const Size& s : kSizes) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    SetSize(s.width, s.height);
    Frames(2);
    Check(size + " world", Find("Hud"));
    for (const Popup& p : popups) {
      Command(p.open);
      Frames(40);  // past the scale-in
      const std::string where = size + " " + p.name;
      engine::Object* popup = Find(std::string("Popups/") + p.name);
      ASSERT_TRUE(popup) << where << " did not open";
      CheckPanel(where, *Find(std::string("Popups/") + p.name + "/Panel"));
      Check(where, popup);
      // Closed (a notice closes by itself), and the pause popup behind the settings too.
      if (std::string(p.name) != "NotificationPopup")
        Command(std::string("click ") + p.name + "/BtnClose");
      Frames(60);
      if (Find("Popups/PausePopup")) Command("click PausePopup/BtnClose");
      Frames(30);
    }
  }
}

}  // namespace
