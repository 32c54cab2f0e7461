/*
 * Puts a DebugPosition component into a running world and compares what it reports with the
 * world's own state. On an object of another name, the probe moves to a separate marker cube; on
 * an object that already bears the marker name, it stays and reads the voxel there. Scenes start
 * through StartReady, and a few frames must pass before the fields are read, since they are filled
 * while the scene runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/voxel/rigid_body.h"
#include "sample/debug_position.h"
#include "sample/primitive_shape.h"
#include "sample_fixture.h"

namespace sample::test {
namespace {

nlohmann::json ProbeRoot(const std::string& name, engine::Vec3 at) {
  return {{"name", name},
          {"position", {at.x, at.y, at.z}},
          {"components", {{{"type", "DebugPosition"}}}}};
}

class ProbeTest : public SampleFixture {
 protected:
  // Looks the probe up by marker name, so it gives null until an object of that name carries the
  // component.
  DebugPosition* Probe() {
    engine::Object* o = Find(DebugPosition::kMarkerName);
    return o ? o->Get<DebugPosition>() : nullptr;
  }
  // Counts root objects only; each comparison adds 0 or 1.
  int MarkerCount() {
    int n = 0;
    for (engine::Object* o : rt().RootObjects())
      n += o->Name() == DebugPosition::kMarkerName;
    return n;
  }
};

TEST_F(ProbeTest, MarkerCubeReplacesTheProbeAndReportsTheVoxelAtThreeTwoOne) {
  // The world's origin pivot is at the origin here, so scene and world positions agree.
  StartReady({}, {ProbeRoot("Somewhere", {3.5f, 2.5f, 1.5f})});
  Frames(2);
  engine::Object* somewhere = Find("Somewhere");
  ASSERT_TRUE(somewhere) << "the object it was put on stays";
  EXPECT_FALSE(somewhere->Get<DebugPosition>());
  ASSERT_EQ(MarkerCount(), 1);
  engine::Object* marker = Find(DebugPosition::kMarkerName);
  EXPECT_EQ(marker->transform.localPosition, (engine::Vec3{3.5f, 2.5f, 1.5f}));
  EXPECT_EQ(marker->transform.localScale, (engine::Vec3{0.3f, 0.3f, 0.3f}));
  ASSERT_TRUE(marker->Get<PrimitiveShape>());
  EXPECT_EQ(marker->Get<PrimitiveShape>()->kind, PrimitiveKind::Cube);
  EXPECT_FALSE(marker->Get<voxel::RigidBody>()) << "no collider: it blocks nothing";

  const DebugPosition* p = Probe();
  ASSERT_TRUE(p);
  // Cells count along x first, then z, then y, in a chunk of 16 a side: 2 * 256 + 1 * 16 + 3 =
  // 531.
  EXPECT_EQ(p->voxelIndex, 531);
  EXPECT_EQ(p->px, 3);
  EXPECT_EQ(p->py, 2);
  EXPECT_EQ(p->pz, 1);
  ASSERT_TRUE(p->type);
  EXPECT_EQ(p->type->name, "stone");
  EXPECT_EQ(p->hasContent, 1);
  EXPECT_EQ(p->opaque, 15);
  EXPECT_EQ(p->chunkPosition, (engine::Vec3{0, 0, 0}));
  EXPECT_TRUE(p->chunkPopulated && p->chunkRendered);
  EXPECT_FALSE(p->chunkIsDirty);
  const voxel::Chunk* chunk = W().world().FindChunk({0, 0, 0});
  // The probe must point at the same scene object the world uses for this chunk, not at a copy.
  EXPECT_EQ(p->chunkObject.Get(), W().ChunkSceneObject(*chunk));
  EXPECT_TRUE(p->placeholder);
  EXPECT_EQ(p->placeholder.Get(), PlaceholderAt({3, 2, 1}));
  // What the debug text shows of it.
  std::string report;
  p->Report(report);
  for (const char* part :
       {"voxel 3 2 1 (index 531)", "stone", "stone, content 1 opaque 15", "populated"})
    EXPECT_NE(report.find(part), std::string::npos) << part << " in: " << report;
}

TEST_F(ProbeTest, ProbeNamedDebugReportsWhatLiesUnderItsOwnObject) {
  struct Case {
    const char* what;
    engine::Vec3 at;
    bool chunk;  // a chunk exists there
  } cases[] = {
      {"an empty voxel", {3.5f, kGround + 2.5f, 1.5f}, true},
      {"no chunk at all", {3.5f, 5000.5f, 1.5f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartReady({}, {ProbeRoot(DebugPosition::kMarkerName, c.at)});
    Frames(2);
    EXPECT_EQ(MarkerCount(), 1) << "it spawns nothing";
    const DebugPosition* p = Probe();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->position, c.at);
    EXPECT_EQ(p->hasContent, 0);
    EXPECT_EQ(p->type, nullptr);
    std::string report;
    p->Report(report);
    EXPECT_NE(report.find("no type, content 0"), std::string::npos) << report;
    // An empty voxel still gets a placeholder as long as its chunk exists; without a chunk there
    // is none.
    EXPECT_EQ(bool(p->placeholder), c.chunk);
    // The cast drops the fraction, which equals rounding down because both heights are positive.
    const voxel::VoxelPos cell{3, int64_t(c.at.y), 1};
    EXPECT_EQ(PlaceholderAt(cell) != nullptr, c.chunk) << "the engine holds one for the voxel";
  }
}

TEST_F(ProbeTest, ChunkRefreshRedrawsTheChunkOnce) {
  StartReady({}, {ProbeRoot(DebugPosition::kMarkerName, {3.5f, 2.5f, 1.5f})});
  Frames(2);
  DebugPosition* p = Probe();
  ASSERT_TRUE(p);
  // The mesh's version serves as a redraw counter for the chunk.
  auto version = [&] { return W().world().MeshOf({0, 0, 0})->version; };
  const uint32_t before = version();
  // Idle frames first, so that the later step of one can only come from the refresh.
  Frames(2);
  ASSERT_EQ(version(), before) << "nothing else redraws it";
  p->chunkRefresh = true;
  Frames(1);
  // The flag is a one-time request: the probe resets it, and the further frames below show that no
  // second redraw follows.
  EXPECT_FALSE(p->chunkRefresh);
  EXPECT_EQ(version(), before + 1);
  Frames(3);
  EXPECT_EQ(version(), before + 1);
}

}  // namespace
}  // namespace sample::test
