#include "app/desktop/screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/run_game.h"
#include "desktop_test_support.h"

namespace {

namespace fs = std::filesystem;

desktop::Pixels Solid(int w, int h) {
  desktop::Pixels p;
  p.width = w;
  p.height = h;
  p.rgba.assign(size_t(w) * h * 4, 200);
  return p;
}

struct ScreenshotFiles : ::testing::Test {
  static std::string Text(const fs::path& p) { return testing_support::ReadText(p); }
  testing_support::TempDir temp;
  fs::path dir = temp.path;
};

// A link where a screenshot or a save's picture goes is replaced by the picture; the file it
// pointed at keeps its bytes, and a link to nowhere does not make a file there.
TEST_F(ScreenshotFiles, APictureIsNeverWrittenThroughALink) {
  std::ofstream(dir / "outside.txt") << "mine";
  fs::create_symlink(dir / "outside.txt", dir / "castle.png");
  std::string error;
  ASSERT_TRUE(desktop::WritePng((dir / "castle.png").string(), Solid(8, 4), error)) << error;
  EXPECT_EQ(Text(dir / "outside.txt"), "mine");
  EXPECT_FALSE(fs::is_symlink(dir / "castle.png"));
  EXPECT_EQ(desktop_test::ReadPng((dir / "castle.png").string()).width, 8);

  // The next screenshot's name is taken by a link to nowhere: the screenshot takes another.
  std::string taken, next;
  for (int attempt = 0; attempt < 3 && taken.empty(); ++attempt) {
    const std::string first = desktop::NewScreenshotPath(dir.string());
    fs::create_symlink(dir / "nowhere.png", first);
    next = desktop::NewScreenshotPath(dir.string());
    // Only a name of the same second shows it; the clock may have moved on between the calls.
    if (next.substr(0, first.size() - 4) == first.substr(0, first.size() - 4)) taken = first;
  }
  ASSERT_FALSE(taken.empty()) << "no two calls within one second";
  EXPECT_NE(next, taken);
  ASSERT_TRUE(desktop::WritePng(next, Solid(2, 2), error)) << error;
  EXPECT_FALSE(fs::exists(dir / "nowhere.png"));
  EXPECT_TRUE(fs::is_symlink(taken));
}

// A save's picture fits the box the worlds list reads, whatever the view's shape.
TEST(Screenshot, DownscaleFitsTheBoxAndKeepsTheAspect) {
  struct Case {
    int w, h, wantW, wantH;
  } cases[] = {
      {1280, 720, 192, 108}, {720, 1280, 108, 192}, {100, 2000, 9, 192},
      {4000, 10, 192, 1},    {150, 100, 150, 100},  {192, 192, 192, 192},
  };
  for (const Case& c : cases) {
    const desktop::Pixels out = desktop::Downscale(Solid(c.w, c.h), 192, 192);
    EXPECT_EQ(out.width, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.wantH) << c.w << "x" << c.h;
    EXPECT_EQ(out.rgba.size(), size_t(out.width) * out.height * 4);
  }
}

}  // namespace
