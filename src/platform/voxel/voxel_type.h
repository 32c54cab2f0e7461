// What the catalogue knows about one kind of voxel.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/math.h"
#include "platform/voxel/voxel.h"

namespace voxel {

constexpr int kNoTile = -1;

struct VoxelType {
  VoxelTypeId id = kAir;
  std::string name;
  Color32 color;          // the face colour when untextured; a tile brings its own (alpha kept)
  int tileTop = kNoTile;  // texture atlas tiles per face group
  int tileSide = kNoTile;
  int tileBottom = kNoTile;
  int resistance = 0;              // damage points a voxel takes before it breaks
  bool hidden = false;             // offered as no item
  VoxelTypeId replacement = kAir;  // what removal leaves behind
  bool collapse = false;           // removal detaches what this voxel held up
  std::string pickupSound;         // empty when silent
  std::string stepSound;           // footsteps on it; empty when silent
  std::string model;               // custom model drawn by the runtime; empty for a cube
  // The custom model's box, relative to the cell's centre: what the aim hits and what is drawn.
  engine::Vec3 modelCentre{0, 0, 0};
  engine::Vec3 modelSize{1, 1, 1};
  uint8_t opacity = kOpaque;  // 0 lets light through, 15 blocks it
  uint8_t lightEmission = 0;  // torch light it gives off, 0..15
  VoxelContent content = VoxelContent::Solid;
};

}  // namespace voxel
