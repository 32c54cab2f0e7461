// Scripted sessions of the real program, in a window through SDL's offscreen driver and Mesa's
// software OpenGL (and headless for comparison), checked through their screenshots' pixels.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/desktop/ui_view.h"
#include "common/run_game.h"
#include "desktop_test_support.h"
#include "platform/engine/ui/rect_layout.h"

namespace {

using desktop::Pixels;
using desktop_test::Distance;
using desktop_test::Mean;
using desktop_test::ReadPng;
using desktop_test::Rgb;
using testing_support::TempDir;

struct Session {
  int exitCode = -1;
  std::string out, err;
};

// Runs quarrimo with the script; `windowed` runs it in an offscreen window, else --headless.
Session Quarrimo(const std::string& script, bool windowed, const std::string& extraArgs = "") {
  Session run;
#ifdef QUARRIMO_BINARY
  TempDir work;
  std::string scriptFile = work.path + "/run.script", errFile = work.path + "/stderr.txt";
  std::ofstream(scriptFile) << script;
  std::string cmd = std::string(windowed ? "SDL_VIDEODRIVER=offscreen '" : "'") + QUARRIMO_BINARY +
                    "'" + (windowed ? "" : " --headless") + " --data-dir '" + work.path + "' " +
                    extraArgs + " --script '" + scriptFile + "' 2>'" + errFile + "'";
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
    run.out.append(buf, n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::stringstream err;
  err << std::ifstream(errFile).rdbuf();
  run.err = err.str();
#else
  (void)script;
  (void)windowed;
  (void)extraArgs;
  ADD_FAILURE() << "the quarrimo program was not built";
#endif
  return run;
}

// Where an object of the loading scene lies on screen, in pixels, from the scene file's own
// rects (the objects there carry no scale).
engine::ScreenRect PixelRect(const std::string& path, int width, int height) {
  std::ifstream in(std::string(QUARRIMO_CONTENT_DIR) + "/scenes/FirstLoading.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  desktop::UiView view = desktop::UiView::For(width, height);
  engine::ScreenRect rect{0, 0, view.LayoutSize().x, view.LayoutSize().y};
  const nlohmann::json* level = &scene["roots"];
  std::stringstream names(path);
  for (std::string name; std::getline(names, name, '/');) {
    const nlohmann::json* found = nullptr;
    for (const auto& o : *level)
      if (o["name"] == name) found = &o;
    if (!found) {
      ADD_FAILURE() << "no " << name << " in the loading scene";
      return {};
    }
    if (found->contains("rect")) {
      const auto& r = (*found)["rect"];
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

bool Greenish(const uint8_t* c) {
  return c[1] > c[0] + 30 && c[1] > c[2] + 30;
}

// How far the bar's green fill reaches along the middle row of the bar, in pixels.
int FilledWidth(const Pixels& p, const engine::ScreenRect& bar) {
  int y = static_cast<int>(bar.y + bar.h / 2), filled = 0;
  for (int x = static_cast<int>(bar.x); x < static_cast<int>(bar.x + bar.w); ++x)
    if (Greenish(p.At(x, y))) filled = x - static_cast<int>(bar.x) + 1;
  return filled;
}

std::string LoadingScript(const std::string& dir) {
  return "frames 1\nscreenshot " + dir + "/t0.png\n" +  // the bar at 0
         "wait 3\nscreenshot " + dir + "/t3.png\n" +    // part way
         "wait 4.5\nscreenshot " + dir + "/t7.png\n" +  // 7.5 s: still loading
         "wait 1\nscreenshot " + dir + "/t8.png\n" +    // 8.5 s: start shown
         "click BtnStart\nframes 2\nscreenshot " + dir + "/world.png\n";
}

TEST(ScriptedSession, TheLoadingBarFillsAndTheStartButtonAppearsAfterEightSeconds) {
  TempDir shots;
  Session run = Quarrimo(LoadingScript(shots.path), true);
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

TEST(ScriptedSession, HeadlessAndWindowedRunsDrawTheSameFrames) {
  TempDir windowed, headless;
  Session a = Quarrimo("wait 3\nscreenshot " + windowed.path + "/a.png\ndump ui Canvas\n", true);
  Session b = Quarrimo("wait 3\nscreenshot " + headless.path + "/a.png\ndump ui Canvas\n", false);
  ASSERT_EQ(a.exitCode, 0) << a.err;
  ASSERT_EQ(b.exitCode, 0) << b.err;
  auto lastLine = [](const std::string& out) {
    std::string s = out.substr(0, out.find_last_not_of('\n') + 1);
    return s.substr(s.find_last_of('\n') + 1);
  };
  EXPECT_EQ(lastLine(a.out), lastLine(b.out)) << "the UI tree differs after the same frames";
  Pixels pa = ReadPng(windowed.path + "/a.png"), pb = ReadPng(headless.path + "/a.png");
  ASSERT_EQ(pa.width, pb.width);
  ASSERT_EQ(pa.height, pb.height);
  double total = 0;
  for (size_t i = 0; i < pa.rgba.size(); ++i)
    total += std::abs(int(pa.rgba[i]) - int(pb.rgba[i]));
  EXPECT_LT(total / pa.rgba.size(), 1.0) << "mean difference per channel";
}

TEST(ScriptedSession, TheLayoutFollowsTheWindowSize) {
  TempDir shots;
  Session run =
      Quarrimo("wait 3\nscreenshot " + shots.path + "/small.png\n", true, "--window-size 800x600");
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
  std::filesystem::remove_all(content.path + "/atlas");
  Session run = Quarrimo("frames 1\nscreenshot " + shots.path + "/x.png\n", false,
                         "--content '" + content.path + "'");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find(":2: screenshot: no renderer could start"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("atlas/ui.json"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(shots.path + "/x.png"));
}

}  // namespace
