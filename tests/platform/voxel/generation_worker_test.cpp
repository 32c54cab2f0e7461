#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/voxel/chunk_streamer.h"
#include "platform/voxel/generation_worker.h"
#include "platform/voxel/perlin_terrain.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

// The shipped catalogue: the hills need its grass and sand.
const VoxelCatalogue& Shipped() {
  static const VoxelCatalogue c =
      *VoxelCatalogue::LoadFolder(std::string(QUARRIMO_CONTENT_DIR) + "/voxels", nullptr);
  return c;
}

std::unique_ptr<World> HillsWorld(uint64_t seed) {
  return std::make_unique<World>(
      Shipped(), std::make_unique<PerlinTerrain>(*TerrainTypes::From(Shipped(), nullptr)), seed);
}

bool SameCells(const Chunk& a, const Chunk& b) {
  for (int i = 0; i < kChunkVolume; ++i) {
    if (a.Get(i).type != b.Get(i).type || a.Get(i).flags != b.Get(i).flags) return false;
  }
  return a.aboveSurface == b.aboveSurface;
}

// Chunks come back in the order they were asked for, with the cells the world itself would
// generate there, and a chunk made for an old seed does not join.
TEST(GenerationWorkerTest, GivesTheWorldsOwnChunksInTheOrderAsked) {
  auto w = HillsWorld(5);
  auto reference = HillsWorld(5);
  GenerationWorker worker(*w);
  const std::vector<ChunkPos> asked = {{0, 1, 0}, {3, 0, -2}, {0, 2, 0}, {-1, 1, 4}, {2, 1, 2}};
  for (const ChunkPos& p : asked)
    worker.Request(p, w->seed());
  worker.Request(asked[1], w->seed());  // once only
  EXPECT_EQ(worker.Outstanding(), asked.size());
  for (const ChunkPos& p : asked) {
    GenerationWorker::Finished f = worker.TakeFinished(10000);
    ASSERT_TRUE(f.chunk);
    EXPECT_EQ(f.chunk->position(), p);
    EXPECT_EQ(f.seed, 5u);
    EXPECT_TRUE(SameCells(*f.chunk, reference->GetChunk(p))) << p.x << "," << p.y << "," << p.z;
    ASSERT_TRUE(w->AddGenerated(std::move(f.chunk), f.seed));
    EXPECT_TRUE(w->FindChunk(p)->populated);
  }
  EXPECT_EQ(worker.Outstanding(), 0u);
  EXPECT_FALSE(worker.TakeFinished().chunk);

  worker.Request({9, 0, 9}, w->seed());
  GenerationWorker::Finished stale = worker.TakeFinished(10000);
  ASSERT_TRUE(stale.chunk);
  w->Reset(6);  // a load started over with another seed meanwhile
  EXPECT_FALSE(w->AddGenerated(std::move(stale.chunk), stale.seed));
  EXPECT_FALSE(w->FindChunk({9, 0, 9}));
}

// Blocks every generation until released, to show who waits for it.
class GatedGenerator : public ChunkGenerator {
 public:
  GeneratedTraits Generate(uint64_t, ChunkPos pos, VoxelWriter& out) override {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return open; });
    if (pos.y < 0) out.Fill(test::Type("stone"));
    return {pos.y >= 0};
  }
  std::mutex mutex;
  std::condition_variable released;
  bool open = false;
};

TEST(GenerationWorkerTest, PlayingStreamerDoesNotWaitForGeneration) {
  auto gate = std::make_unique<GatedGenerator>();
  GatedGenerator& g = *gate;
  World w(test::TestCatalogue(), std::move(gate));
  ChunkStreamer streamer(w, 1);
  StreamBudget playing;
  playing.waitForGeneration = false;
  for (int i = 0; i < 3; ++i) {  // returns though no chunk can be generated
    const StreamStats s = streamer.Update({8, 8, 8}, playing);
    EXPECT_EQ(s.generated + s.meshed, 0u);
    EXPECT_FALSE(s.complete);
  }
  {
    std::lock_guard lock(g.mutex);
    g.open = true;
  }
  g.released.notify_all();
  StreamStats s;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!s.complete && std::chrono::steady_clock::now() < deadline)
    s = streamer.Update({8, 8, 8}, playing);
  EXPECT_TRUE(s.complete);
  EXPECT_TRUE(w.FindChunk({0, 0, 0})->rendered);
  EXPECT_TRUE(w.FindChunk({0, -1, 0})->rendered);
}

}  // namespace
}  // namespace voxel
