// Shared helpers of the desktop tests: an offscreen window with a real OpenGL context, PNG
// files read back, and pixel measures that tolerate small rendering differences.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "app/desktop/screenshot.h"
#include "app/desktop/window.h"
#include "app/desktop/world_renderer.h"

namespace desktop_test {

// An offscreen window (SDL's offscreen driver, Mesa's software OpenGL); fails the test when
// no context comes up.
std::unique_ptr<desktop::Window> OffscreenWindow(int width, int height);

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
  // Adds or rebuilds (a new version) the square of a chunk.
  void Put(voxel::ChunkPos pos, uint8_t light, voxel::Color32 colour = {200, 200, 200, 255});
  void Remove(voxel::ChunkPos pos) { meshes_.erase({pos.x, pos.y, pos.z}); }
  void ForEachMesh(const Visit& visit) const override;

 private:
  std::map<std::tuple<int, int, int>, voxel::ChunkMesh> meshes_;
};

}  // namespace desktop_test
