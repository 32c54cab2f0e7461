/*
 * Spreads water one cell at a time through a queue held by the World. FillGapWithWater starts it
 * off when an emptied cell has water above or beside it; FlowWater takes cells from the front of
 * the queue and fills empty cells next to them. Each filled cell joins the back, so water spreads
 * outwards evenly. Both check that the target chunk exists first, so water never causes a chunk to
 * be generated.
 */
#include "platform/voxel/water_flow.h"

#include "platform/voxel/world.h"

namespace voxel {

namespace {

constexpr VoxelPos kSides[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}};

bool Fill(World& world, VoxelPos cell, VoxelTypeId type, uint8_t level) {
  Voxel w = world.catalogue().MakeVoxel(type);
  w.SetWaterLevel(level);
  if (!world.WriteVoxel(cell, w, Color32::White(), true)) return false;
  // WriteVoxel leaves this flag alone; without it UnloadBeyond could drop the chunk and lose the
  // water. The chunk exists because the write went through GetChunk.
  world.FindChunk(ChunkOf(cell))->modified = true;
  world.waterFront().push_back(cell);
  return true;
}

}  // namespace

bool FillGapWithWater(World& world, VoxelPos cell) {
  if (!world.FindChunk(ChunkOf(cell)) || world.VoxelAt(cell).HasContent()) return false;
  const Voxel above = world.VoxelAt({cell.x, cell.y + 1, cell.z});
  if (above.IsLiquid() && above.WaterLevel() > 0) return Fill(world, cell, above.type, kFullWater);
  int best = 0;
  VoxelTypeId type = kAir;
  for (const VoxelPos& s : kSides) {
    const Voxel n = world.VoxelAt(cell + s);
    // A side at level 10 offers 6; one at level 4 offers 0 and cannot beat best.
    if (n.IsLiquid() && n.WaterLevel() - kWaterSideLoss > best) {
      best = n.WaterLevel() - kWaterSideLoss;
      type = n.type;
    }
  }
  return best > 0 && Fill(world, cell, type, static_cast<uint8_t>(best));
}

size_t FlowWater(World& world, size_t maxCells) {
  std::deque<VoxelPos>& front = world.waterFront();
  size_t filled = 0;
  while (filled < maxCells && !front.empty()) {
    const VoxelPos q = front.front();
    front.pop_front();
    const Voxel w = world.VoxelAt(q);
    // The cell may have changed since it was queued.
    if (!w.IsLiquid()) continue;
    const VoxelPos below{q.x, q.y - 1, q.z};
    if (world.FindChunk(ChunkOf(below)) && !world.VoxelAt(below).HasContent()) {
      filled += Fill(world, below, w.type, kFullWater);
      continue;
    }
    const int level = w.WaterLevel() - kWaterSideLoss;
    if (level <= 0) continue;
    for (const VoxelPos& s : kSides) {
      const VoxelPos n = q + s;
      if (filled >= maxCells) {
        front.push_back(q);  // come back for the sides not yet reached
        break;
      }
      if (world.FindChunk(ChunkOf(n)) && !world.VoxelAt(n).HasContent()) {
        filled += Fill(world, n, w.type, static_cast<uint8_t>(level));
      }
    }
  }
  return filled;
}

}  // namespace voxel
