#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/random.h"
#include "platform/voxel/nav_agent.h"
#include "sample/chunk_handle.h"
#include "sample/demo.h"
#include "sample/primitive_shape.h"
#include "sample_fixture.h"

namespace sample::test {
namespace {

using Cell = std::tuple<int64_t, int64_t, int64_t>;

nlohmann::json DemoRoot(int foes) {
  return {{"name", "Demo"}, {"components", {{{"type", "Demo"}, {"numberOfFoes", foes}}}}};
}

// The walls a seeded source gives when its values are drawn r1, r2, length, r3, r4 per wall.
std::set<Cell> ExpectedWalls(uint32_t seed, const voxel::VoxelWorld& world) {
  engine::Random random(seed);
  std::set<Cell> cells;
  for (int wall = 0; wall < 30; ++wall) {
    const float r1 = random.Value(), r2 = random.Value();
    engine::Vec3 at{r1 * 50 - 25, 50.5f, r2 * 50 - 25};
    const int length = random.Range(5, 10);
    const engine::Vec3 step =
        random.Value() < 0.5f ? engine::Vec3{1, 0, 0} : engine::Vec3{0, 0, -1};
    const bool twoHigh = random.Value() < 0.5f;
    for (int i = 0; i < length; ++i, at += step) {
      for (int up = 0; up < (twoHigh ? 2 : 1); ++up) {
        const engine::Vec3d w = world.ToWorld(at + engine::Vec3{0, float(up), 0});
        cells.insert(
            {int64_t(std::floor(w.x)), int64_t(std::floor(w.y)), int64_t(std::floor(w.z))});
      }
    }
  }
  return cells;
}

class DemoTest : public SampleFixture {
 protected:
  // Every voxel with content at heights 50 and 51 within reach of the walls.
  std::set<Cell> WallCells() {
    std::set<Cell> found;
    for (int64_t y = 50; y <= 51; ++y)
      for (int64_t z = -40; z <= 40; ++z)
        for (int64_t x = -40; x <= 40; ++x)
          if (At({x, y, z}).HasContent()) found.insert({x, y, z});
    return found;
  }
  double SpawnTime(int k) {
    for (double t : spawned_)
      if (--k == 0) return t;
    return -1;
  }
  // Steps frames, noting the game time at which Enemy 1, 2, ... first appear.
  void Watch(double seconds) {
    for (int i = 0; i < int(seconds * 60); ++i) {
      Frames(1);
      const std::string next = "Enemy " + std::to_string(spawned_.size() + 1);
      if (engine::Object* foe = Find(next)) {
        spawned_.push_back(rt().Time().time);
        starts_.push_back(foe->transform.localPosition);
      }
    }
  }
  std::vector<double> spawned_;
  std::vector<engine::Vec3> starts_;  // where each foe stood when it appeared
};

TEST_F(DemoTest, WallsFollowTheDrawOrderOfASeededSource) {
  StartWorld({}, {DemoRoot(0)});
  rt().GetRandom().Seed(2024);
  Frames(2);  // the world reports itself initialised in its first frame
  const std::set<Cell> expected = ExpectedWalls(2024, W());
  const std::set<Cell> found = WallCells();
  EXPECT_EQ(found, expected);
  ASSERT_FALSE(found.empty());
  for (const auto& [x, y, z] : found) {
    EXPECT_EQ(W().catalogue().Get(At({x, y, z}).type).name, "stone") << "the default type";
    EXPECT_EQ(W().world().TintAt({x, y, z}), voxel::Color32::White());
  }
  // Another seed draws other walls: the cells come from the source, not from a fixed layout.
  EXPECT_NE(ExpectedWalls(2025, W()), found);
}

TEST_F(DemoTest, NoFoesForACountOfZeroOrLess) {
  for (int count : {0, -2}) {
    SCOPED_TRACE(count);
    StartWorld({{"flatHeight", 50}, {"viewDistance", 3}}, {DemoRoot(count)});
    W().player().Teleport({0, 50, 62});  // the foes' chunks are meshed, were there any foes
    spawned_.clear();
    Watch(4);
    EXPECT_TRUE(spawned_.empty());
    EXPECT_FALSE(WallCells().empty()) << "the walls are placed all the same";
  }
}

TEST_F(DemoTest, ADemoAddedAfterTheWorldStartedStillPlacesItsWalls) {
  StartReady();  // the world has reported itself initialised already
  engine::Object* late = rt().CreateObject("Demo");
  late->Add<Demo>()->numberOfFoes = 0;
  Frames(2);
  EXPECT_FALSE(WallCells().empty());
}

TEST_F(DemoTest, AChunkHandleReadsEmptyOnceTheWorldDropsTheChunk) {
  StartReady();
  ChunkHandle handle(W().GetChunk({0, 51, 70}, true));  // a foe's start, beyond the view
  ASSERT_TRUE(handle.Get());
  EXPECT_EQ(handle.Get()->position(), (voxel::ChunkPos{0, 3, 4}));
  W().world().UnloadBeyond({0, 0, 0}, 1);  // as the world does when the player is far
  EXPECT_EQ(handle.Get(), nullptr) << "never the freed chunk";
  EXPECT_TRUE(handle.IsSet());
  ChunkHandle again(W().GetChunk({0, 51, 70}, true));
  EXPECT_TRUE(handle.Get()) << "the chunk made anew at its position";
}

TEST_F(DemoTest, FoesSpawnASecondApartAndWalkTowardsTheCamera) {
  StartWorld({{"flatHeight", 50}, {"viewDistance", 3}}, {DemoRoot(3)});
  // The camera stands near the foes' start line, whose chunks are then meshed at once.
  W().player().Teleport({0, 50, 62});
  Frames(1);
  const double walls = rt().Time().time;
  ASSERT_FALSE(WallCells().empty());
  Watch(6);
  ASSERT_EQ(spawned_.size(), 3u);
  EXPECT_FALSE(Find("Enemy 4"));
  EXPECT_GE(SpawnTime(1) - walls, 1.0 - 1e-9);
  for (int k = 2; k <= 3; ++k) {
    const double gap = SpawnTime(k) - SpawnTime(k - 1);
    EXPECT_GE(gap, 1.0 - 1e-9) << "Enemy " << k;
    EXPECT_LT(gap, 1.1) << "its chunk was ready: one wait only";
  }

  const engine::Vec3 camera = W().ToScene(W().camera().position);
  auto flat = [&](engine::Vec3 p) { return std::hypot(p.x - camera.x, p.z - camera.z); };
  std::vector<float> before;
  for (int k = 1; k <= 3; ++k) {
    engine::Object* foe = Find("Enemy " + std::to_string(k));
    const PrimitiveShape* shape = foe->Get<PrimitiveShape>();
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->kind, PrimitiveKind::Cylinder);
    EXPECT_EQ(shape->colour, (engine::Color{0, 0, 0, 1}));
    const engine::Vec3 start = starts_[k - 1];
    EXPECT_EQ(start.y, 51.0f);
    EXPECT_EQ(start.z, 70.0f);
    EXPECT_TRUE(start.x >= -25 && start.x < 25) << start.x;
    ASSERT_TRUE(foe->Get<FoeController>());
    EXPECT_TRUE(foe->Get<FoeController>()->agent) << "added when it started";
    before.push_back(flat(foe->WorldPosition()));
  }
  Watch(10);
  for (int k = 1; k <= 3; ++k) {
    engine::Object* foe = Find("Enemy " + std::to_string(k));
    const voxel::NavAgent* agent = foe->Get<FoeController>()->agent.Get();
    EXPECT_TRUE(agent->HasDestination());
    EXPECT_LT((agent->Destination() - camera).Length(), 1e-3f) << "the camera's position";
    EXPECT_LT(flat(foe->WorldPosition()), before[k - 1] * 0.5f) << "Enemy " << k;
  }
}

// A player who walks up to the foes and stands there a minute: they stop some 3 voxels from
// the camera, never on one spot; moved 150 voxels away, the player is looked for at once.
TEST_F(DemoTest, FoesKeepTheirDistanceFromTheCameraAndEachOtherAndFollowATeleport) {
  StartWorld({{"flatHeight", 50}, {"viewDistance", 3}}, {DemoRoot(3)});
  W().player().Teleport({0, 50, 62});
  Frames(1);
  Watch(6);
  ASSERT_EQ(spawned_.size(), 3u);
  Watch(20);  // they gather round the camera
  const engine::Vec3 camera = W().ToScene(W().camera().position);
  auto flat = [](engine::Vec3 a, engine::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); };
  auto foe = [&](int k) { return Find("Enemy " + std::to_string(k)); };
  for (int second = 0; second < 60; ++second) {
    Watch(1);
    for (int k = 1; k <= 3; ++k) {
      const float d = flat(foe(k)->WorldPosition(), camera);
      EXPECT_GT(d, 2.4f) << "Enemy " << k << " at " << second << " s";
      EXPECT_LT(d, 5.0f) << "Enemy " << k << " at " << second << " s";
      for (int j = k + 1; j <= 3; ++j)
        EXPECT_GT(flat(foe(k)->WorldPosition(), foe(j)->WorldPosition()), 1.3f)
            << "Enemies " << k << " and " << j << " at " << second << " s";
    }
  }
  W().player().Teleport({0, 50, 62 - 150});
  Frames(2);
  const engine::Vec3 moved = W().ToScene(W().camera().position);
  for (int k = 1; k <= 3; ++k) {
    const voxel::NavAgent* agent = foe(k)->Get<FoeController>()->agent.Get();
    EXPECT_LT(flat(agent->Destination(), moved), 1.0f) << "Enemy " << k << " heads for it";
  }
}

}  // namespace
}  // namespace sample::test
