// Shared helpers of the desktop tests: an offscreen window with a real OpenGL context, PNG
// files read back, and pixel measures that tolerate small rendering differences.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/desktop/font.h"
#include "app/desktop/platform_screen.h"
#include "app/desktop/screenshot.h"
#include "app/desktop/sprite_atlas.h"
#include "app/desktop/window.h"
#include "app/desktop/world_renderer.h"
#include "app/game_app.h"

namespace desktop_test {

// An offscreen window (SDL's offscreen driver, Mesa's software OpenGL); fails the test when
// no context comes up.
std::unique_ptr<desktop::Window> OffscreenWindow(int width, int height);

// The content's sprite atlas and font, loaded once for the test program (rasterising the font
// takes a while). Either is null, with `error` saying why, when it cannot be loaded.
struct ContentUi {
  const desktop::SpriteAtlas* atlas = nullptr;
  const desktop::Font* font = nullptr;
  const desktop::TileSet* tiles = nullptr;
  std::string error;
};
const ContentUi& LoadContentUi();

// The game on the shipped content, in-process and headless, over the profile in `dataDir`, its
// device clock starting at `clock`; fails the test (and returns null) when it cannot start.
std::unique_ptr<GameSession> ShippedGame(const std::string& dataDir,
                                         const std::string& clock = "2024-03-15T12:00:00+00:00");

// Reads a PNG as opaque RGBA; empty pixels (width 0) when it cannot.
desktop::Pixels ReadPng(const std::string& path);

// Saves pixels under $QUARRIMO_TEST_SHOTS when that is set, so a person can look at them.
void KeepForViewing(const desktop::Pixels& pixels, const std::string& name);

struct Rgb {
  double r = 0, g = 0, b = 0;
};
// Mean colour of a rect of pixels (clamped to the image).
Rgb Mean(const desktop::Pixels& p, int x, int y, int w, int h);
// Largest channel difference between two colours, 0..255.
double Distance(Rgb a, Rgb b);
// Number of distinct colours in a rect, counting only colours that differ by more than
// `tolerance` from every one seen before (a measure of "something is drawn here").
int DistinctColours(const desktop::Pixels& p, int x, int y, int w, int h, int tolerance = 24);

// Hand-made chunk meshes: one square facing +z across the chunk's front, per chunk.
class SquareMeshes : public desktop::WorldMeshSource {
 public:
  // Adds or rebuilds (a new version) the square of a chunk: 16 by 16 cells facing +z.
  void Put(voxel::ChunkPos pos, uint8_t light, voxel::Color32 colour = {200, 200, 200, 255},
           uint16_t tile = voxel::kUntextured);
  void Remove(voxel::ChunkPos pos) { meshes_.erase({pos.x, pos.y, pos.z}); }
  // The same square as a far level's mesh of a block: its cells voxel::FarScale(level) wide.
  void PutFar(int level, voxel::ChunkPos block, uint8_t light);
  void RemoveFar(int level, voxel::ChunkPos block) {
    far_.erase({level, block.x, block.y, block.z});
  }
  // The chunk's owner as the source reports it (none unless set).
  void SetOwner(voxel::ChunkPos pos, const engine::Tracked* owner) {
    owners_[{pos.x, pos.y, pos.z}] = owner;
  }
  void ForEachMesh(const Visit& visit) const override;
  bool HasFarMesh(int level, voxel::ChunkPos block) const override {
    return far_.count({level, block.x, block.y, block.z}) != 0;
  }

 private:
  static void Square(voxel::ChunkMesh& m, uint8_t light, voxel::Color32 colour, uint16_t tile);
  std::map<std::tuple<int, int, int>, voxel::ChunkMesh> meshes_;
  std::map<std::tuple<int, int, int, int>, voxel::ChunkMesh> far_;
  std::map<std::tuple<int, int, int>, const engine::Tracked*> owners_;
};

// The platform's screen as a test sets it: the ads on show and the reminders, and the taps
// the front end passes on.
class FakePlatform : public desktop::PlatformScreen {
 public:
  services::AdScreenState ads;
  std::vector<bool> closes;  // one per close, true for a skip
  int bannerTaps = 0;
  uint64_t reminders = 0;
  std::string title, text;
  std::vector<bool> muted;  // one per mute key press, true for muted

  void ReadAds(services::AdScreenState& out) override { out = ads; }
  void CloseAd(bool skip) override { closes.push_back(skip); }
  void TapBanner() override { ++bannerTaps; }
  uint64_t RemindersShown() const override { return reminders; }
  bool LatestReminder(std::string& t, std::string& x) const override {
    t = title;
    x = text;
    return reminders > 0;
  }
  void SetMuted(bool m) override { muted.push_back(m); }
  // A full-screen ad that started `played` seconds into its `play` seconds.
  void FullScreen(services::FullScreenKind kind, double play, double played) {
    ads.fullScreen = kind;
    ads.fullScreenUnit = "unit-test";
    ads.fullScreenStarted = true;
    ads.playSeconds = play;
    ads.remainingSeconds = play - played;
  }
};

}  // namespace desktop_test
