// One voxel cell as chunks store it: four bytes, and the index layout of a chunk.
#pragma once

#include <cstdint>

namespace voxel {

using VoxelTypeId = uint8_t;  // 0 is air; the catalogue hands out the rest
constexpr VoxelTypeId kAir = 0;

constexpr int kChunkSize = 16;
constexpr int kChunkArea = kChunkSize * kChunkSize;
constexpr int kChunkVolume = kChunkArea * kChunkSize;

constexpr uint8_t kMaxLight = 15;
constexpr uint8_t kOpaque = 15;     // opacity that stops all light
constexpr uint8_t kFullWater = 15;  // level of still, full water

// Index of a voxel in its chunk: y * 256 + z * 16 + x.
constexpr int VoxelIndex(int x, int y, int z) {
  return y * kChunkArea + z * kChunkSize + x;
}
constexpr int IndexX(int index) {
  return index % kChunkSize;
}
constexpr int IndexZ(int index) {
  return (index / kChunkSize) % kChunkSize;
}
constexpr int IndexY(int index) {
  return index / kChunkArea;
}

enum class VoxelContent : uint8_t {
  None = 0,    // empty cell
  Solid = 1,   // a cube that the mesher draws
  Liquid = 2,  // water: drawn, but rays and collisions pass through
  Model = 3,   // occupied by a custom model that the runtime draws
};

struct Voxel {
  VoxelTypeId type = kAir;
  uint8_t light = 0;  // sun << 4 | torch
  uint8_t water = 0;  // level in the low four bits
  uint8_t flags = 0;  // opacity in the low four bits, content in bits 4-5

  uint8_t Sun() const { return light >> 4; }
  uint8_t Torch() const { return light & 0x0F; }
  uint8_t WaterLevel() const { return water & 0x0F; }
  uint8_t Opacity() const { return flags & 0x0F; }
  VoxelContent Content() const { return static_cast<VoxelContent>((flags >> 4) & 0x03); }
  bool HasContent() const { return Content() != VoxelContent::None; }
  bool IsLiquid() const { return Content() == VoxelContent::Liquid; }
  // Drawn by the mesher as a cube: solid or liquid.
  bool IsDrawn() const { return Content() == VoxelContent::Solid || IsLiquid(); }
  // A full cube that hides the faces of its neighbours.
  bool Occludes() const { return Content() == VoxelContent::Solid && Opacity() >= kOpaque; }

  void SetSun(uint8_t level) { light = static_cast<uint8_t>((level << 4) | (light & 0x0F)); }
  void SetTorch(uint8_t level) { light = static_cast<uint8_t>((light & 0xF0) | (level & 0x0F)); }
  void SetWaterLevel(uint8_t level) {
    water = static_cast<uint8_t>((water & 0xF0) | (level & 0x0F));
  }
  void SetOpacity(uint8_t opacity) {
    flags = static_cast<uint8_t>((flags & 0xF0) | (opacity & 0x0F));
  }
  void SetContent(VoxelContent c) {
    flags = static_cast<uint8_t>((flags & 0xCF) | (static_cast<uint8_t>(c) << 4));
  }

  friend bool operator==(Voxel, Voxel) = default;
};
static_assert(sizeof(Voxel) == 4, "chunks budget four bytes per voxel");

// 8-bit RGBA colour as stored with voxels and their types.
struct Color32 {
  uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(Color32, Color32) = default;
  static constexpr Color32 White() { return {}; }
};

}  // namespace voxel
