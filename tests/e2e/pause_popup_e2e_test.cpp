// The pause popup in the world: opened from the HUD, drawn over everything behind its mask,
// scaled in and out frame by frame, closed by its close button, and reused when opened again.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/run_game.h"

namespace {

using nlohmann::json;
using testing_support::GameRun;
using testing_support::RunGame;
using testing_support::TempDir;

// Into the world on a first start, its daily popup taken and gone.
constexpr const char* kEnterPastDaily = R"(
frames 1
wait 8.5
click BtnStart
frames 3
wait ready
wait 3.5
click DailyRewardPopup/BtnClose
wait 0.5
)";

constexpr int kScaleFrames = 16;  // a 0.25 s tween at 60 frames a second, and one frame more

const json* Child(const json& node, const std::string& name) {
  for (const json& c : node["children"]) {
    if (c["name"] == name) return &c;
  }
  return nullptr;
}

float PanelScale(const json& popup) {
  const json* panel = Child(popup, "Panel");
  return panel ? (*panel)["scale"][0].get<float>() : -1.0f;
}

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // The brightest channel value in a rectangle, and the mean colour there.
  int Brightest(int x0, int y0, int x1, int y1) const {
    int most = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c)
          most = std::max<int>(most, rgba[(size_t(y) * width + x) * 4 + c]);
    return most;
  }
  std::vector<double> Mean(int x0, int y0, int x1, int y1) const {
    std::vector<double> sum(3, 0.0);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        for (int c = 0; c < 3; ++c)
          sum[c] += rgba[(size_t(y) * width + x) * 4 + c];
    for (double& s : sum)
      s /= double(x1 - x0) * (y1 - y0);
    return sum;
  }
};

Image ReadPng(const std::string& file) {
  Image image;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &image.width, &image.height, &channels, 4);
  if (!data) return image;
  image.rgba.assign(data, data + size_t(image.width) * image.height * 4);
  stbi_image_free(data);
  return image;
}

TEST(PausePopupEndToEnd, OpensOverEverythingScalesInAndOutAndClosesFromItsButton) {
  TempDir profile, shots;
  const std::string closedShot = shots.path + "/closed.png", openShot = shots.path + "/open.png";
  // Into the world; the first start's daily popup is taken and gone before the pause button.
  std::string script = kEnterPastDaily;
  script += "screenshot " + closedShot + "\nclick BtnPause\n";
  for (int i = 0; i < kScaleFrames; ++i)
    script += "dump ui Popups\nframes 1\n";
  script += "dump ui Popups\nscreenshot " + openShot + "\nclick PausePopup/BtnClose\n";
  for (int i = 0; i < kScaleFrames; ++i)
    script += "dump ui Popups\nframes 1\n";
  script += "dump ui Popups\nclick BtnPause\nwait 0.5\ndump ui Popups\n";
  GameRun run = RunGame(profile.path, script, "--clock 2024-03-15T09:30:00+02:00");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.dumps.size(), 2u * (kScaleFrames + 1) + 1) << run.out;

  std::vector<float> in, out;
  for (int i = 0; i <= kScaleFrames; ++i) {
    const json& popups = run.dumps[i];
    ASSERT_EQ(popups["children"].size(), 2u) << popups.dump();
    const json& pause = popups["children"].back();
    EXPECT_EQ(pause["name"], "PausePopup(Clone)") << "the last child, over the daily popup";
    EXPECT_TRUE(pause["visible"].get<bool>());
    EXPECT_EQ(pause["children"][0]["name"], "Mask(Clone)") << "the mask is behind the content";
    in.push_back(PanelScale(pause));
  }
  for (int i = 0; i <= kScaleFrames; ++i) {
    out.push_back(PanelScale(run.dumps[kScaleFrames + 1 + i]["children"].back()));
  }
  EXPECT_EQ(in[0], 0.7f) << "at its start scale when it opens";
  EXPECT_EQ(in[1], 0.7f) << "and on the first frame";
  EXPECT_GT(*std::max_element(in.begin(), in.end()), 1.0f) << "out-back overshoots";
  EXPECT_EQ(in.back(), 1.0f) << "and settles at exactly 1";
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 1.0f) << "in-back grows before it goes";
  EXPECT_EQ(out.back(), 0.0f);
  const json& closed = run.dumps[2 * kScaleFrames + 1]["children"].back();
  EXPECT_FALSE(closed["active"].get<bool>()) << "inactive once scaled out";
  EXPECT_TRUE(run.dumps[2 * kScaleFrames]["children"].back()["active"].get<bool>())
      << "still open during the scale-out";

  // Opened again: the same object, still with exactly one mask.
  const json& again = run.dumps.back();
  ASSERT_EQ(again["children"].size(), 2u);
  const json& reopened = again["children"].back();
  EXPECT_TRUE(reopened["visible"].get<bool>());
  EXPECT_EQ(std::count_if(reopened["children"].begin(), reopened["children"].end(),
                          [](const json& c) { return c["name"] == "Mask(Clone)"; }),
            1);
  EXPECT_EQ(PanelScale(reopened), 1.0f);

  // On screen: with the popup open the mask darkens the HUD and the world on both sides of the
  // panel, and the panel shows in its own colour over the mask.
  const Image before = ReadPng(closedShot), open = ReadPng(openShot);
  ASSERT_GT(open.width, 1000) << "no screenshot of the open popup";
  ASSERT_EQ(before.width, open.width);
  // The strips left and right of the panel, without the mask sprite's soft rim.
  const int w = open.width, h = open.height, rim = 16, side = (w - 820) / 2 - 20;
  EXPECT_GT(before.Brightest(rim, rim, side, h - rim), 150) << "the HUD's balances and buttons";
  EXPECT_GT(before.Brightest(w - side, rim, w - rim, h - rim), 150);
  // The brightest that shows through the mask, #0B1320 at alpha 0xB8.
  const int maskCeiling = (255 * (255 - 0xB8) + 0x20 * 0xB8) / 255 + 2;
  EXPECT_LE(open.Brightest(rim, rim, side, h - rim), maskCeiling);
  EXPECT_LE(open.Brightest(w - side, rim, w - rim, h - rim), maskCeiling);
  const std::vector<double> panel = open.Mean(w / 2 - 270, h / 2 - 60, w / 2 - 230, h / 2 + 20);
  EXPECT_NEAR(panel[0], 0x2E, 5) << "the panel's sprite is lightly shaded";
  EXPECT_NEAR(panel[1], 0x3A, 5);
  EXPECT_NEAR(panel[2], 0x59, 5);
}

// Quit on the desktop's pause popup ends the program as closing its window does: the world is
// saved on the way out (the broken voxel stays broken in the next run), and nothing after it
// runs.
TEST(PausePopupEndToEnd, QuitSavesTheWorldAndEndsTheProgram) {
  TempDir profile;
  const std::string enter = kEnterPastDaily;
  GameRun run = RunGame(profile.path, enter +
                                          "dump voxel 12 49 40\nbreak 12 49 40\nframes 2\n"
                                          "click BtnPause\nwait 0.5\n"
                                          "say {visible:PausePopup/BtnQuit}\n"
                                          "click PausePopup/BtnQuit\nframes 5\ndump world\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(run.dumps.size(), 1u) << "nothing runs after Quit: " << run.out;
  EXPECT_TRUE(run.dumps[0]["hasContent"].get<bool>()) << run.dumps[0].dump();
  EXPECT_NE(run.out.find("shown"), std::string::npos) << run.out;
  GameRun next = RunGame(profile.path,  // the same day: no daily popup to close
                         "frames 1\nwait 8.5\nclick BtnStart\nframes 3\nwait ready\n"
                         "dump voxel 12 49 40\n");
  ASSERT_EQ(next.exitCode, 0) << next.err;
  ASSERT_EQ(next.dumps.size(), 1u) << next.out;
  EXPECT_FALSE(next.dumps[0]["hasContent"].get<bool>()) << "saved: " << next.dumps[0].dump();
}

}  // namespace
