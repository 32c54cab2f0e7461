// Scripted sessions of the real program, checked through their screenshots' pixels. They run
// headless (the renderer draws offscreen), which is quicker to start; one test plays the same
// scripts in a window through SDL's offscreen driver and Mesa's software OpenGL as well, and
// holds the two to the same frames.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop/ui_view.h"
#include "common/run_game.h"
#include "desktop_test_support.h"
#include "platform/engine/ui/rect_layout.h"
#include "platform/services/ad_screen.h"

namespace {

using desktop::Pixels;
using desktop_test::Distance;
using desktop_test::Mean;
using desktop_test::ReadPng;
using desktop_test::Rgb;
using testing_support::TempDir;

// What one finished run left behind. The exit code stays -1 until a run fills it in, so an
// unfilled Session cannot pass for a success.
struct Session {
  int exitCode = -1;
  std::string out, err;
};

// Runs quarrimo with the script; `windowed` runs it in an offscreen window, else --headless.
Session Quarrimo(const std::string& script, bool windowed, const std::string& extraArgs = "") {
  // Each run gets its own data directory, so nothing saved by one session can change the next.
  TempDir work;
  std::string scriptFile = work.path + "/run.script";
  // The unnamed stream is closed at the end of this statement, which puts the whole script on disk
  // before the program starts.
  std::ofstream(scriptFile) << script;
  // The directories and the script path are quoted here, but extraArgs goes in as it is, so a
  // caller passing a path has to quote it.
  testing_support::GameRun r = testing_support::RunProgram(
      std::string(windowed ? "" : "--headless ") + "--data-dir '" + work.path + "' " + extraArgs +
          " --script '" + scriptFile + "'",
      windowed ? "SDL_VIDEODRIVER=offscreen" : "");
  return {r.exitCode, r.out, r.err};
}

// Where an object of the loading scene lies on screen, in pixels, from the scene file's own
// rects (the objects there carry no scale).
engine::ScreenRect PixelRect(const std::string& path, int width, int height) {
  std::ifstream in(std::string(QUARRIMO_CONTENT_DIR) + "/scenes/FirstLoading.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  desktop::UiView view = desktop::UiView::For(width, height);
  // Layout is worked out in the UI's own units, starting from the full layout area as the parent,
  // and turned into pixels by the view's scale at the end.
  engine::ScreenRect rect{0, 0, view.LayoutSize().x, view.LayoutSize().y};
  const nlohmann::json* level = &scene["roots"];
  std::stringstream names(path);
  // Goes down one level of the tree per name: "Canvas/StartGroup/BtnStart" takes three turns, each
  // placing its rect inside the one found before.
  for (std::string name; std::getline(names, name, '/');) {
    const nlohmann::json* found = nullptr;
    for (const auto& o : *level)
      if (o["name"] == name) found = &o;
    if (!found) {
      ADD_FAILURE() << "no " << name << " in the loading scene";
      return {};
    }
    // An object without a rect passes its parent's rect on to its children unchanged.
    if (found->contains("rect")) {
      const auto& r = (*found)["rect"];
      // A key missing from the scene keeps the default of RectLayout, so the scene file may leave
      // out what it does not change.
      auto vec = [&](const char* key, engine::Vec2 fallback) {
        return r.contains(key) ? engine::Vec2{r[key][0].get<float>(), r[key][1].get<float>()}
                               : fallback;
      };
      engine::RectLayout layout;
      layout.anchorMin = vec("anchorMin", layout.anchorMin);
      layout.anchorMax = vec("anchorMax", layout.anchorMax);
      layout.pivot = vec("pivot", layout.pivot);
      layout.anchoredPosition = vec("pos", layout.anchoredPosition);
      layout.sizeDelta = vec("size", layout.sizeDelta);
      rect = layout.Place(rect);
    }
    level = &(*found)["children"];
  }
  const float s = view.scale;
  return {rect.x * s, rect.y * s, rect.w * s, rect.h * s};
}

// Green has to lead both red and blue by more than 30 levels: (60, 200, 80) passes, (100, 125, 90)
// does not. The sums are done in int, so a channel near 255 does not wrap round.
bool Greenish(const uint8_t* c) {
  return c[1] > c[0] + 30 && c[1] > c[2] + 30;
}

// How far the bar's green fill reaches along the middle row of the bar, in pixels.
int FilledWidth(const Pixels& p, const engine::ScreenRect& bar) {
  // Keeps the position of the last green pixel instead of counting them, so a gap inside the fill
  // does not shorten it. With the bar at x = 100 and the last green pixel at 149 the result is 50;
  // with no green it is 0.
  int y = static_cast<int>(bar.y + bar.h / 2), filled = 0;
  for (int x = static_cast<int>(bar.x); x < static_cast<int>(bar.x + bar.w); ++x)
    if (Greenish(p.At(x, y))) filled = x - static_cast<int>(bar.x) + 1;
  return filled;
}

// The waits add up, 3 s, then 7.5 s, then 8.5 s, so the last two loading shots lie on either side
// of the eight-second mark. The click has to follow the last wait, when the start button is there
// to be clicked.
std::string LoadingScript(const std::string& dir) {
  return "frames 1\nscreenshot " + dir + "/t0.png\n" +  // the bar at 0
         "wait 3\nscreenshot " + dir + "/t3.png\n" +    // part way
         "wait 4.5\nscreenshot " + dir + "/t7.png\n" +  // 7.5 s: still loading
         "wait 1\nscreenshot " + dir + "/t8.png\n" +    // 8.5 s: start shown
         "click BtnStart\nframes 2\nscreenshot " + dir + "/world.png\n";
}

TEST(ScriptedSession, TheLoadingBarFillsAndTheStartButtonAppearsAfterEightSeconds) {
  TempDir shots;
  Session run = Quarrimo(LoadingScript(shots.path), false);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Pixels t0 = ReadPng(shots.path + "/t0.png"), t3 = ReadPng(shots.path + "/t3.png"),
         t7 = ReadPng(shots.path + "/t7.png"), t8 = ReadPng(shots.path + "/t8.png"),
         world = ReadPng(shots.path + "/world.png");
  for (const Pixels* p : {&t0, &t3, &t7, &t8, &world}) {
    ASSERT_EQ(p->width, 1280);
    ASSERT_EQ(p->height, 720);
    EXPECT_GE(desktop_test::DistinctColours(*p, 0, 0, p->width, p->height), 4) << "blank frame";
  }
  desktop_test::KeepForViewing(t3, "session_t3");

  engine::ScreenRect bar = PixelRect("Canvas/Progress", 1280, 720);
  int w0 = FilledWidth(t0, bar), w3 = FilledWidth(t3, bar), w7 = FilledWidth(t7, bar);
  EXPECT_LT(w0, bar.w * 0.05) << "the bar starts empty";
  EXPECT_GT(w3, bar.w * 0.3) << "three seconds in, the bar is part full";
  EXPECT_LT(w3, bar.w * 0.9);
  EXPECT_GT(w7, bar.w * 0.95) << "nearly full at 7.5 s";
  // The track is drawn where the fill has not reached yet: dark, not the backdrop's colour.
  Rgb track = Mean(t3, int(bar.x + bar.w - 40), int(bar.y + bar.h / 2 - 4), 20, 8);
  Rgb above = Mean(t3, int(bar.x + bar.w - 40), int(bar.y - 60), 20, 8);
  EXPECT_GT(Distance(track, above), 4) << "no bar track under the fill";

  engine::ScreenRect start = PixelRect("Canvas/StartGroup/BtnStart", 1280, 720);
  int sx = int(start.x + 8), sy = int(start.y + 8), sw = int(start.w - 16), sh = int(start.h - 16);
  Rgb before = Mean(t7, sx, sy, sw, sh), after = Mean(t8, sx, sy, sw, sh);
  EXPECT_GT(Distance(before, after), 30) << "the start button's region did not change at 8 s";
  EXPECT_TRUE(after.g > after.r + 25 && after.g > after.b + 25) << "the button is green";
  int leftEnd = int(bar.x + 12), middle = int(bar.y + bar.h / 2);
  EXPECT_TRUE(Greenish(t7.At(leftEnd, middle)));
  EXPECT_FALSE(Greenish(t8.At(leftEnd, middle))) << "the bar is hidden once start shows";
}

// Into the world with the daily reward closed; the player stands at (8.5, 50, 8.5). The world
// is lit at noon whatever the machine's clock says.
const char* kIntoTheWorld =
    "wait 8.2\nclick BtnStart\nwait ready\ndaytime 12:00\nwait 3.5\n"
    "click DailyRewardPopup/BtnClose\nwait 1\n";

// Plays each script twice, once in a window and once headless, and compares three things: the last
// dump of the UI tree, the voxel dumps where there are some, and the pixels of the screenshot.
TEST(ScriptedSession, HeadlessAndWindowedRunsDrawTheSameFrames) {
  struct Case {
    const char* name;
    std::string script;  // ends where the screenshot is taken
    const char* dump;
  } cases[] = {
      {"loading", "wait 3\n", "dump ui Canvas\n"},
      // Chips fly from a broken voxel of the ground in view (open to the sky): a headless run
      // keeps track of them without drawing.
      {"world",
       std::string(kIntoTheWorld) + "look 0 -50\nframes 2\ndump voxel 8 49 7\n" +
           "dump voxel 8 50 7\nbreak 8 49 7\nframes 5\ndump voxel 8 49 7\n",
       "dump ui Hud\n"},
  };
  for (const Case& c : cases) {
    TempDir windowed, headless;
    // The dump follows the screenshot with no frame between them, so both describe the same
    // moment, and its text is the last line the run prints.
    Session a = Quarrimo(c.script + "screenshot " + windowed.path + "/a.png\n" + c.dump, true);
    Session b = Quarrimo(c.script + "screenshot " + headless.path + "/a.png\n" + c.dump, false);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    // Drops the newlines at the end, then keeps what follows the last one left: "a\nb\n\n" gives
    // "b". With a single line the search finds nothing, and npos + 1 is 0, so the whole text is
    // kept.
    auto lastLine = [](const std::string& out) {
      std::string s = out.substr(0, out.find_last_not_of('\n') + 1);
      return s.substr(s.find_last_of('\n') + 1);
    };
    EXPECT_EQ(lastLine(a.out), lastLine(b.out))
        << c.name << ": the UI tree differs after the same frames";
    // The world's voxel dumps: the voxel there before the break with air above it, and gone
    // after, in both runs.
    for (const Session* run : {&a, &b}) {
      if (std::string(c.name) != "world") break;
      // Filled in the order the script dumps: the ground voxel, the air above it, the ground voxel
      // once broken. Comparing whole vectors also catches a dump that is missing or one too many.
      std::vector<bool> had;
      std::istringstream lines(run->out);
      for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a line that is not JSON becomes a discarded value, which is no
        // object and is passed over. The "tint" key then tells the voxel dumps from other objects
        // in the output.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.contains("tint")) had.push_back(j["hasContent"].get<bool>());
      }
      EXPECT_EQ(had, (std::vector<bool>{true, false, false})) << c.name << ": the broken voxel";
    }
    Pixels pa = ReadPng(windowed.path + "/a.png"), pb = ReadPng(headless.path + "/a.png");
    // The loop below walks both images by the size of the first, so the sizes have to match before
    // it runs.
    ASSERT_EQ(pa.width, pb.width);
    ASSERT_EQ(pa.height, pb.height);
    desktop_test::KeepForViewing(pa, std::string("session_same_") + c.name);
    double total = 0;
    for (size_t i = 0; i < pa.rgba.size(); ++i)
      total += std::abs(int(pa.rgba[i]) - int(pb.rgba[i]));
    // A 1280x720 frame has 3,686,400 channel values, alpha included. A 100x100 patch that is 90
    // levels off in three channels adds 2,700,000, a mean of 0.73, and still passes: this check is
    // for changes across the frame, while smaller ones are left to the dumps.
    EXPECT_LT(total / pa.rgba.size(), 1.0) << c.name << ": mean difference per channel";
  }
}

// Pixels whose colour is within `tolerance` of the sky's, as a share of the rect.
double SkyShare(const Pixels& p, int x, int y, int w, int h, double tolerance = 18) {
  const Rgb sky{148, 194, 240};
  int n = 0, all = 0;
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx, ++all) {
      const uint8_t* c = p.At(xx, yy);
      if (Distance({double(c[0]), double(c[1]), double(c[2])}, sky) <= tolerance) ++n;
    }
  // An empty rect gives 0 and does not divide by zero.
  return all ? double(n) / all : 0;
}

// The three channels weigh the same: a mean colour of (90, 120, 150) gives 120.
double Brightness(const Pixels& p) {
  Rgb m = Mean(p, 0, 0, p.width, p.height);
  return (m.r + m.g + m.b) / 3;
}

TEST(ScriptedSession, TheWorldSceneShowsTheTerrainUnderTheSkyWithTheHudAtAnySize) {
  struct Case {
    int width, height;
  } cases[] = {{1280, 720}, {800, 600}};
  for (const Case& c : cases) {
    TempDir shots;
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    Session run = Quarrimo(std::string(kIntoTheWorld) + "screenshot " + shots.path + "/w.png\n",
                           false, "--window-size " + size);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Pixels p = ReadPng(shots.path + "/w.png");
    ASSERT_EQ(p.width, c.width);
    desktop_test::KeepForViewing(p, "session_world_" + size);
    const int w = p.width, h = p.height;
    // Trees and hills reach into the sky, and the HUD covers some of it.
    EXPECT_GT(SkyShare(p, 0, 0, w, h / 2), 0.2) << size << ": no sky in the upper half";
    EXPECT_LT(SkyShare(p, 0, h / 2, w, h / 2), 0.05) << size << ": the lower half is ground";
    // The HUD over it: the gold balance at the top left (a coin's yellow in it), the crosshair
    // in the middle, the item bar along the bottom.
    const float s = desktop::UiView::For(w, h).scale;
    // The balances sit below the banner's strip.
    const desktop::UiView view = desktop::UiView::For(w, h);
    const float top = services::PlaceBanner({}, view.LayoutSize().x, view.LayoutSize().y).h + 8;
    EXPECT_GE(
        desktop_test::DistinctColours(p, int(16 * s), int(top * s), int(220 * s), int(52 * s)), 4)
        << size;
    const Rgb coin = Mean(p, int(34 * s), int((top + 14) * s), int(20 * s), int(20 * s));
    EXPECT_TRUE(coin.r > 180 && coin.g > 120 && coin.b < 100) << size << ": no coin";
    const Rgb cross = Mean(p, w / 2 - 1, h / 2 - 1, 2, 2);
    const Rgb beside = Mean(p, w / 2 + int(12 * s), h / 2 + int(12 * s), 4, 4);
    EXPECT_GT(cross.r + cross.g + cross.b, beside.r + beside.g + beside.b + 3 * 40)
        << size << ": no crosshair";
    EXPECT_GE(desktop_test::DistinctColours(p, w / 4, h - int(150 * s), w / 2, int(140 * s)), 6)
        << size << ": no item bar";
  }
}

TEST(ScriptedSession, EachPopupDarkensTheWorldBehindItAndAnInterstitialTakesTheScreen) {
  struct Popup {
    const char* open;   // the HUD's button
    const char* close;  // the popup's
  } popups[] = {{"BtnPause", "PausePopup/BtnClose"},
                {"BtnMission", "MissionPopup/BtnClose"},
                {"BtnAddGold", "ShopPopup/BtnClose"},
                {"BtnInventory", "InventoryPopup/BtnClose"},
                {"BtnDailyReward", "DailyRewardPopup/BtnClose"}};
  TempDir shots;
  std::string script = std::string(kIntoTheWorld) + "screenshot " + shots.path + "/world.png\n";
  for (const Popup& p : popups) {
    script += std::string("click ") + p.open + "\nwait 0.6\nscreenshot " + shots.path + "/" +
              p.open + ".png\nclick " + p.close + "\nwait 0.6\n";
  }
  script += "admanager show-interstitial\nframes 3\nscreenshot " + shots.path + "/ad.png\n" +
            "ads close\nwait 0.5\nscreenshot " + shots.path + "/after.png\n";
  Session run = Quarrimo(script, false);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_NE(run.out.find("{\"showPopupAds\":true}"), std::string::npos) << run.out;
  const Pixels world = ReadPng(shots.path + "/world.png");
  ASSERT_EQ(world.width, 1280);
  for (const Popup& p : popups) {
    const Pixels shot = ReadPng(shots.path + "/" + p.open + ".png");
    ASSERT_EQ(shot.width, 1280) << p.open;
    desktop_test::KeepForViewing(shot, std::string("session_popup_") + p.open);
    EXPECT_LT(Brightness(shot), Brightness(world) * 0.8) << p.open << ": the mask is missing";
    // Beside the popup's panel the world still shows, darkened.
    const Rgb left = Mean(shot, 0, 300, 60, 100), lit = Mean(world, 0, 300, 60, 100);
    EXPECT_LT(left.g, lit.g * 0.8) << p.open;
    EXPECT_GT(left.g, 10) << p.open << ": the world is hidden, not darkened";
  }
  const Pixels ad = ReadPng(shots.path + "/ad.png"), after = ReadPng(shots.path + "/after.png");
  desktop_test::KeepForViewing(ad, "session_interstitial");
  for (auto [x, y] : {std::pair{0, 0}, {1260, 700}, {0, 700}, {600, 100}})
    EXPECT_LT(Distance(Mean(ad, x, y, 20, 20), {12, 15, 20}), 8)
        << "the ad covers " << x << "," << y;
  EXPECT_GT(SkyShare(after, 0, 0, 1280, 360), 0.2) << "the world is back once the ad closed";
}

TEST(ScriptedSession, TheSkyAndTheLightFollowTheDeviceClocksTimeOfDay) {
  TempDir shots;
  auto shot = [&](const std::string& name) {
    return "frames 2\nscreenshot " + shots.path + "/" + name + ".png\n";
  };
  // --clock starts the device clock at night; the clock command moves it through the day; the
  // torch is set in the dark, where its light is all there is; the scene's setting wins.
  const std::string script = std::string(kIntoTheWorld) + "daytime clock\n" + shot("night") +
                             "select 0\nlook 0 -50\nframes 2\n" + shot("dark") + "use\nwait 1\n" +
                             shot("torch") + "look 0 0\nclock 2024-06-01T06:00:00+02:00\n" +
                             shot("dawn") + "clock 2024-06-01T13:00:00+02:00\n" + shot("day") +
                             "daytime 23:00\n" + shot("fixed");
  Session run = Quarrimo(script, false, "--clock 2024-06-01T23:30:00+02:00");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Pixels night = ReadPng(shots.path + "/night.png"), dawn = ReadPng(shots.path + "/dawn.png");
  Pixels day = ReadPng(shots.path + "/day.png"), fixed = ReadPng(shots.path + "/fixed.png");
  Pixels dark = ReadPng(shots.path + "/dark.png"), torch = ReadPng(shots.path + "/torch.png");
  ASSERT_EQ(day.width, 1280);
  desktop_test::KeepForViewing(night, "session_night");
  desktop_test::KeepForViewing(dawn, "session_dawn");
  desktop_test::KeepForViewing(day, "session_day");
  desktop_test::KeepForViewing(torch, "session_torch_at_night");
  // The sky between the banner and the hills, and the ground below the middle.
  const Rgb nightSky = Mean(night, 300, 80, 680, 40), daySky = Mean(day, 300, 80, 680, 40);
  const Rgb dawnSky = Mean(dawn, 300, 80, 680, 40);
  EXPECT_GT(SkyShare(day, 0, 0, 1280, 360), 0.2) << "a clear day's sky";
  EXPECT_LT(SkyShare(night, 0, 0, 1280, 360), 0.01);
  EXPECT_LT(nightSky.r + nightSky.g + nightSky.b, 3 * 40.0) << "a night sky";
  EXPECT_GT(daySky.b, nightSky.b + 100);
  // At dawn the sky grades from the sunrise's glow low down to blue overhead.
  const Rgb dawnLow = Mean(dawn, 300, 230, 680, 30);
  EXPECT_GT(dawnLow.r, dawnLow.b + 40) << "the sunrise's glow";
  EXPECT_GT(dawnSky.b - dawnSky.r, dawnLow.b - dawnLow.r + 40) << "bluer overhead";
  EXPECT_LT(Mean(night, 200, 500, 880, 40).g, Mean(day, 200, 500, 880, 40).g * 0.5)
      << "the ground in the dark";
  EXPECT_LT(Distance(Mean(fixed, 300, 80, 680, 40), nightSky), 6) << "the scene's 23:00";
  // Where the torch stands, its light shows the ground that the night hid.
  const Rgb before = Mean(dark, 560, 330, 160, 120), after = Mean(torch, 560, 330, 160, 120);
  EXPECT_GT(after.r + after.g + after.b, before.r + before.g + before.b + 3 * 30)
      << "a torch glows at night";
}

// The inventory's Model tab shows each model's icon drawn from its voxels, where a plain square
// of the item's colour showed before: the Small hut's brick roof is among them.
TEST(ScriptedSession, ModelItemsShowIconsDrawnFromTheirModels) {
  TempDir shots;
  Session run = Quarrimo(std::string(kIntoTheWorld) +
                             "click BtnInventory\nwait 0.6\nclick InventoryPopup/TabModel\n"
                             "frames 3\nscreenshot " +
                             shots.path + "/models.png\n",
                         false);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Pixels p = ReadPng(shots.path + "/models.png");
  ASSERT_EQ(p.width, 1280);
  desktop_test::KeepForViewing(p, "session_model_icons");
  EXPECT_EQ(run.err.find("icon 'model/"), std::string::npos) << "every model loaded: " << run.err;
  // The rows sit in the panel below its tabs.
  int brick = 0;
  for (int y = 290; y < 700; ++y)
    for (int x = 200; x < 1080; ++x) {
      const uint8_t* c = p.At(x, y);
      if (c[0] > 110 && c[1] < c[0] * 0.6 && c[2] < c[0] * 0.5) ++brick;
    }
  EXPECT_GT(brick, 150) << "no brick roof among the model icons";
  EXPECT_GE(desktop_test::DistinctColours(p, 200, 290, 880, 410), 12);
}

TEST(ScriptedSession, TheLayoutFollowsTheWindowSize) {
  TempDir shots;
  Session run =
      Quarrimo("wait 3\nscreenshot " + shots.path + "/small.png\n", false, "--window-size 800x600");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Pixels p = ReadPng(shots.path + "/small.png");
  ASSERT_EQ(p.width, 800);
  ASSERT_EQ(p.height, 600);
  desktop_test::KeepForViewing(p, "session_800x600");
  engine::ScreenRect bar = PixelRect("Canvas/Progress", 800, 600);
  EXPECT_GT(bar.x, 100) << "the bar keeps its margins in a smaller window";
  int filled = FilledWidth(p, bar);
  EXPECT_GT(filled, bar.w * 0.3);
  EXPECT_LT(filled, bar.w * 0.9);
  EXPECT_FALSE(Greenish(p.At(int(bar.x) - 6, int(bar.y + bar.h / 2)))) << "fill left of bar";
}

TEST(ScriptedSession, AScreenshotWithoutARendererStopsWithAClearError) {
  TempDir content, shots;
  std::filesystem::copy(
      QUARRIMO_CONTENT_DIR, content.path,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // The atlas is taken out of a copy, so the shared content stays whole for the other tests.
  std::filesystem::remove_all(content.path + "/atlas");
  Session run = Quarrimo("frames 1\nscreenshot " + shots.path + "/x.png\n", false,
                         "--content '" + content.path + "'");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find(":2: screenshot: no renderer could start"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("atlas/ui.json"), std::string::npos) << run.err;
  // A failed screenshot must not leave an empty or half-written image behind.
  EXPECT_FALSE(std::filesystem::exists(shots.path + "/x.png"));
}

}  // namespace
