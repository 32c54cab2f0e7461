// Committed saves of every format version this build reads (tests/formats/world-vN.qworld), made
// from one fixed world. Each must still load as that world, and today's writer must produce the
// newest sample's payload: a change to what is written without a new format version fails here,
// before players' saves are refused.
//
// After a deliberate format change (a new kSaveFormatVersion, with the old versions still read),
// write the new version's sample with
//   QUARRIMO_WRITE_FORMAT_SAMPLES=tests/formats build-test/tests/voxel_tests
//       --gtest_filter='SaveFormatSamples.TodaysWriter*'
// and commit it beside the older ones.
#include <gtest/gtest.h>

#include <zstd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/voxel/voxel_catalogue.h"
#include "platform/voxel/world_saves.h"

namespace voxel {
namespace {

const std::filesystem::path kSamples = std::filesystem::path(QUARRIMO_SOURCE_DIR) / "tests/formats";

// Players' saves name the shipped voxel types, so the samples do too.
const VoxelCatalogue& ShippedCatalogue() {
  static const VoxelCatalogue catalogue = [] {
    std::string error;
    auto c =
        VoxelCatalogue::LoadFolder(std::filesystem::path(QUARRIMO_CONTENT_DIR) / "voxels", &error);
    if (!c) ADD_FAILURE() << error;
    return c ? *c : VoxelCatalogue{};
  }();
  return catalogue;
}

VoxelTypeId Id(const char* name) {
  return ShippedCatalogue().IdOf(name).value_or(kAir);
}

constexpr uint64_t kSeed = 0x5EED0F0A11ULL;
constexpr Color32 kRed{200, 40, 30, 255};

struct Edit {
  VoxelPos at;
  const char* type;
  Color32 tint;
};
// Chunks of three kinds: a lone voxel, a tinted one far off in another chunk (negative
// coordinates), and a light source with a neighbour in the same chunk.
const Edit kEdits[] = {
    {{1, 2, 3}, "brick", Color32::White()},
    {{-37, 41, 70}, "stone", kRed},
    {{17, 1, -20}, "lamp", Color32::White()},
    {{18, 1, -20}, "glass", Color32::White()},
};

std::unique_ptr<World> FixtureWorld() {
  auto world = std::make_unique<World>(ShippedCatalogue(), nullptr, kSeed);
  for (const Edit& e : kEdits) {
    EXPECT_TRUE(world->PlaceVoxel(e.at, Id(e.type), e.tint, false)) << e.type;
    world->FindChunk(ChunkOf(e.at))->modified = true;
  }
  return world;
}

PlayerPlace FixturePlace() {
  return {{1.5, 3.0, 3.5}, 45.0f, -20.0f, "brick"};
}

std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> Payload(const std::vector<uint8_t>& file) {
  const unsigned long long size = ZSTD_getFrameContentSize(file.data() + 40, file.size() - 40);
  if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN) return {};
  std::vector<uint8_t> raw(size);
  if (ZSTD_decompress(raw.data(), raw.size(), file.data() + 40, file.size() - 40) != raw.size())
    return {};
  return raw;
}

uint32_t VersionOf(const std::vector<uint8_t>& file) {
  uint32_t v = 0;
  if (file.size() >= 12) std::memcpy(&v, file.data() + 8, 4);
  return v;
}

std::filesystem::path SampleOf(uint32_t version) {
  return kSamples / ("world-v" + std::to_string(version) + ".qworld");
}

TEST(SaveFormatSamples, EveryVersionThisBuildReadsLoadsAsTheWorldItWasMadeFrom) {
  for (uint32_t version = kOldestSaveFormatVersion; version <= kSaveFormatVersion; ++version) {
    SCOPED_TRACE("format version " + std::to_string(version));
    const std::vector<uint8_t> file = ReadFile(SampleOf(version));
    ASSERT_FALSE(file.empty()) << "no committed sample " << SampleOf(version)
                               << " (see this test's head for how to write one)";
    ASSERT_EQ(VersionOf(file), version);

    SavedWorld saved;
    const SaveResult r = DecodeWorld(file.data(), file.size(), ShippedCatalogue(), saved);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(saved.seed, kSeed);
    if (version >= 2) {
      ASSERT_TRUE(saved.place.has_value());
      const PlayerPlace want = FixturePlace();
      EXPECT_EQ(saved.place->position.x, want.position.x);
      EXPECT_EQ(saved.place->position.y, want.position.y);
      EXPECT_EQ(saved.place->position.z, want.position.z);
      EXPECT_EQ(saved.place->yawDegrees, want.yawDegrees);
      EXPECT_EQ(saved.place->pitchDegrees, want.pitchDegrees);
      EXPECT_EQ(saved.place->selectedItem, want.selectedItem);
    } else {
      EXPECT_FALSE(saved.place.has_value());
    }

    World world(ShippedCatalogue(), nullptr);
    ApplySavedWorld(world, std::move(saved));
    EXPECT_EQ(world.seed(), kSeed);
    for (const Edit& e : kEdits) {
      SCOPED_TRACE(e.type);
      EXPECT_EQ(world.VoxelAt(e.at).type, Id(e.type));
      EXPECT_EQ(world.TintAt(e.at), e.tint);
    }
    EXPECT_EQ(world.VoxelAt({1, 3, 3}).type, kAir);
    EXPECT_GT(world.VoxelAt({17, 2, -20}).Torch(), 0) << "the lamp's light came with its chunk";
  }
}

TEST(SaveFormatSamples, TodaysWriterMakesTheNewestVersionsPayload) {
  const PlayerPlace place = FixturePlace();
  const std::vector<uint8_t> today = EncodeWorld(*FixtureWorld(), &place);
  if (const char* dir = std::getenv("QUARRIMO_WRITE_FORMAT_SAMPLES")) {
    const auto path = std::filesystem::path(dir) / SampleOf(kSaveFormatVersion).filename();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(today.data()), std::streamsize(today.size()));
  }
  const std::vector<uint8_t> sample = ReadFile(SampleOf(kSaveFormatVersion));
  ASSERT_FALSE(sample.empty()) << "no committed sample for format version " << kSaveFormatVersion;
  ASSERT_EQ(VersionOf(today), kSaveFormatVersion);
  EXPECT_TRUE(Payload(today) == Payload(sample))
      << "the world save's payload changed under format version " << kSaveFormatVersion
      << ": give the new layout a new kSaveFormatVersion (keep reading the old one) and commit "
         "its sample (see this test's head)";
}

}  // namespace
}  // namespace voxel
