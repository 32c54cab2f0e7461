#include <gtest/gtest.h>
#include <signal.h>
#include <stb_image_write.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zstd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

#include "common/bounded_child.h"
#include "platform/voxel/crc32.h"
#include "platform/voxel/save_name.h"
#include "platform/voxel/voxel_removal.h"
#include "platform/voxel/world_picture.h"
#include "platform/voxel/world_saves.h"
#include "voxel_fixture.h"

namespace voxel {
namespace {

using test::Type;

struct SaveFixture : ::testing::Test {
  std::filesystem::path folder;
  void SetUp() override {
    // The process id and the test name together keep tests that run in parallel processes out of
    // each other's folder.
    folder = std::filesystem::temp_directory_path() /
             ("qrm-saves-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers from an earlier process with the same id would upset the file counts and existence
    // checks.
    std::filesystem::remove_all(folder);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  std::vector<uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  void WriteFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The payload of an unedited world's save: seed, voxel type table, and a chunk count of 0 in
  // its last four bytes.
  std::vector<uint8_t> EmptyPayload() {
    const std::vector<uint8_t> file = EncodeWorld(*test::FlatWorld());
    std::vector<uint8_t> raw(ZSTD_getFrameContentSize(file.data() + 40, file.size() - 40));
    EXPECT_EQ(ZSTD_decompress(raw.data(), raw.size(), file.data() + 40, file.size() - 40),
              raw.size());
    return raw;
  }
  // `count` uniform chunks of air from `first` along x, after the head of EmptyPayload.
  std::vector<uint8_t> UniformChunks(uint32_t count, ChunkPos first) {
    std::vector<uint8_t> raw = EmptyPayload();
    std::memcpy(raw.data() + raw.size() - 4, &count, 4);
    for (uint32_t n = 0; n < count; ++n) {
      const int32_t pos[3] = {static_cast<int32_t>(first.x + int64_t{n}), first.y, first.z};
      const uint8_t rest[] = {0, 0, 0, 0, 0, 0, 0, 0};  // flags, uniform, air, no tints
      raw.insert(raw.end(), reinterpret_cast<const uint8_t*>(pos),
                 reinterpret_cast<const uint8_t*>(pos) + 12);
      raw.insert(raw.end(), rest, rest + 8);
    }
    return raw;
  }
  // A well-formed save file around a payload.
  static std::vector<uint8_t> Wrap(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> file(40 + ZSTD_compressBound(raw.size()));
    ZSTD_CCtx* cctx = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
    const size_t packed =
        ZSTD_compress2(cctx, file.data() + 40, file.size() - 40, raw.data(), raw.size());
    ZSTD_freeCCtx(cctx);
    file.resize(40 + packed);
    const uint32_t version = kSaveFormatVersion, flags = 0;
    const uint64_t rawSize = raw.size(), packedSize = packed;
    std::memcpy(file.data(), "QRMWORLD", 8);
    std::memcpy(file.data() + 8, &version, 4);
    std::memcpy(file.data() + 12, &flags, 4);
    std::memcpy(file.data() + 16, &rawSize, 8);
    std::memcpy(file.data() + 24, &packedSize, 8);
    const uint32_t bodyCrc = Crc32(file.data() + 40, packed);
    std::memcpy(file.data() + 32, &bodyCrc, 4);
    const uint32_t headCrc = Crc32(file.data(), 36);
    std::memcpy(file.data() + 36, &headCrc, 4);
    return file;
  }
  // An image of w by h pixels, as PNG (or BMP), as the game writes a save's picture.
  static std::vector<uint8_t> Png(int w, int h, bool bmp = false) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4, 0x80), out;
    auto append = [](void* context, void* data, int size) {
      auto* o = static_cast<std::vector<uint8_t>*>(context);
      o->insert(o->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    if (bmp) {
      stbi_write_bmp_to_func(append, &out, w, h, 4, rgba.data());
    } else {
      stbi_write_png_to_func(append, &out, w, h, 4, rgba.data(), w * 4);
    }
    return out;
  }
  std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // A world with edits of every kind, over several chunks, one of them uniform.
  std::unique_ptr<World> EditedWorld() {
    // The edits land in four chunks of 16 cells a side: (0, 0, 0) for the first two, (-2, 0, 2)
    // for the water, since -20 / 16 rounds down to -2, (0, -1, 0) for the removal and (6, 0, 6)
    // for the last. The round-trip test relies on that count.
    auto w =
        std::make_unique<World>(test::TestCatalogue(), std::make_unique<test::FlatGenerator>(), 42);
    w->PlaceVoxel({1, 0, 1}, Type("block"), Color32{10, 20, 30, 255});
    w->PlaceVoxel({2, 0, 1}, Type("torch"));
    w->PlaceVoxel({-20, 3, 40}, Type("water"));
    // Generates the ground chunk first, so the removal has a solid voxel to take out.
    w->GetChunk({0, -1, 0});
    RemoveVoxel(*w, {5, -1, 5});
    w->PlaceVoxel({100, 0, 100}, Type("stone"));
    // The placement above creates this chunk as an edited one; filling it with a single value then
    // covers the stone and gives the uniform case.
    Chunk& uniform = *w->FindChunk(ChunkOf({100, 0, 100}));
    uniform.Fill(test::TestCatalogue().MakeVoxel(Type("dirt")));
    return w;
  }
  // Where the world starts when a load fails: one edit that must survive the refusal.
  std::unique_ptr<World> Bystander() {
    auto w = test::FlatWorld();
    w->PlaceVoxel({7, 7, 7}, Type("glass"));
    return w;
  }
  void ExpectBystanderIntact(const World& w) {
    EXPECT_EQ(w.VoxelAt({7, 7, 7}).type, Type("glass"));
    // A count of 1 shows that the failed load neither added chunks nor replaced the one holding
    // the glass.
    EXPECT_EQ(w.chunks().Size(), 1u);
  }
};

TEST_F(SaveFixture, ModifiedChunksRoundTripExactly) {
  auto original = EditedWorld();
  original->GetChunk({9, 9, 9});  // generated, never edited: not saved
  WorldSaves saves(folder);
  ASSERT_TRUE(saves.Save(*original, "sampleWorld"));

  // Starts from another seed, so the 42 expected below can only come from the file.
  auto loaded =
      std::make_unique<World>(test::TestCatalogue(), std::make_unique<test::FlatGenerator>(), 7);
  std::string started;
  saves.loadStarting = [&](std::string_view name) { started = name; };
  const SaveResult r = saves.Load(*loaded, "sampleWorld");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(started, "sampleWorld");
  EXPECT_EQ(loaded->seed(), 42u);

  size_t modified = 0;
  original->chunks().ForEach([&](const Chunk& c) {
    // Chunks without edits are left out of the file, so the loaded world must not have them; (9,
    // 9, 9) takes this branch.
    if (!c.modified) {
      EXPECT_EQ(loaded->FindChunk(c.position()), nullptr);
      return;
    }
    ++modified;
    const Chunk* l = loaded->FindChunk(c.position());
    // An ASSERT inside the lambda leaves only the lambda, so the walk still goes on to the next
    // chunk.
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->modified);
    EXPECT_EQ(l->aboveSurface, c.aboveSurface);
    EXPECT_EQ(l->IsUniform(), c.IsUniform());
    for (int i = 0; i < kChunkVolume; ++i) {
      ASSERT_EQ(l->Get(i), c.Get(i)) << "cell " << i;
      ASSERT_EQ(l->TintAt(i), c.TintAt(i)) << "cell " << i;
    }
  });
  // Fails if the walk compared too few chunks; the size check after it catches extra ones in the
  // loaded world.
  EXPECT_EQ(modified, 4u);
  EXPECT_EQ(loaded->chunks().Size(), modified);
  EXPECT_EQ(EncodeWorld(*loaded), EncodeWorld(*original));  // saving again gives the same file
}

// A version 1 file of the world, as builds before the player's place wrote it: the same
// payload without the place's flag byte after the seed.
std::vector<uint8_t> AsVersion1(const std::vector<uint8_t>& v2) {
  uint64_t rawSize = 0, packed = 0;
  std::memcpy(&rawSize, v2.data() + 16, 8);
  std::memcpy(&packed, v2.data() + 24, 8);
  std::vector<uint8_t> raw(rawSize);
  EXPECT_EQ(ZSTD_decompress(raw.data(), raw.size(), v2.data() + 40, packed), rawSize);
  // The seed fills bytes 0 to 7, so byte 8 is the place's flag. It has to be 0: a stored place
  // would bring further bytes, and erasing the flag alone would not give the old layout.
  EXPECT_EQ(raw[8], 0) << "the world was saved without a place";
  raw.erase(raw.begin() + 8);
  std::vector<uint8_t> file(40 + ZSTD_compressBound(raw.size()));
  // Unlike Wrap, this call puts no checksum inside the frame; the header's body checksum still
  // covers it.
  const size_t n = ZSTD_compress(file.data() + 40, file.size() - 40, raw.data(), raw.size(), 3);
  file.resize(40 + n);
  // Carries over magic, version and flags. The version is then overwritten, and both sizes and
  // both checksums are made anew to match the changed body.
  std::memcpy(file.data(), v2.data(), 16);
  const uint32_t version = 1, crc = Crc32(file.data() + 40, n);
  const uint64_t size = raw.size(), packedSize = n;
  std::memcpy(file.data() + 8, &version, 4);
  std::memcpy(file.data() + 16, &size, 8);
  std::memcpy(file.data() + 24, &packedSize, 8);
  std::memcpy(file.data() + 32, &crc, 4);
  const uint32_t headerCrc = Crc32(file.data(), 36);
  std::memcpy(file.data() + 36, &headerCrc, 4);
  return file;
}

TEST_F(SaveFixture, ThePlayersPlaceRoundTripsAndAVersion1SaveLoadsWithoutOne) {
  WorldSaves saves(folder);
  const PlayerPlace place{{12.25, 40.5, -1e9}, 271.5f, -33.25f, "plank"};
  ASSERT_TRUE(saves.Save(*EditedWorld(), "placed", &place));
  auto loaded = test::FlatWorld();
  std::optional<PlayerPlace> got;
  ASSERT_TRUE(saves.Load(*loaded, "placed", &got));
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->position, place.position);
  EXPECT_EQ(got->yawDegrees, place.yawDegrees);
  EXPECT_EQ(got->pitchDegrees, place.pitchDegrees);
  EXPECT_EQ(got->selectedItem, "plank");
  EXPECT_FALSE(got->flying);
  PlayerPlace flying = place;
  flying.flying = true;
  ASSERT_TRUE(saves.Save(*EditedWorld(), "flying", &flying));
  ASSERT_TRUE(saves.Load(*loaded, "flying", &got));
  ASSERT_TRUE(got.has_value());
  EXPECT_TRUE(got->flying);
  EXPECT_EQ(got->position, place.position);

  ASSERT_TRUE(saves.Save(*EditedWorld(), "plain"));
  WriteFile(saves.PathOf("old"), AsVersion1(ReadFile(saves.PathOf("plain"))));
  auto old = test::FlatWorld();
  got = place;
  const SaveResult r = saves.Load(*old, "old", &got);
  ASSERT_TRUE(r) << r.error;
  EXPECT_FALSE(got.has_value()) << "a version 1 save knows no place";
  EXPECT_EQ(old->seed(), 42u);
  EXPECT_EQ(EncodeWorld(*old), EncodeWorld(*EditedWorld()));
}

// A place no player could have is left out alone: the world's chunks still load, and the
// player starts at the spawn point. A world was refused whole for it.
TEST_F(SaveFixture, APlaceNoPlayerCouldHaveIsDroppedAndTheChunksLoad) {
  WorldSaves saves(folder);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<uint8_t> expected = EncodeWorld(*EditedWorld());
  for (const PlayerPlace& bad :
       {PlayerPlace{{0, 1e300, 0}, 0, 0, ""}, PlayerPlace{{nan, 8, 0}, 0, 0, ""},
        PlayerPlace{{0, 8, 0}, nan, 0, ""}, PlayerPlace{{0, 8, 0}, 0, 91, ""},
        PlayerPlace{{0, 8, 0}, 0, -std::numeric_limits<float>::infinity(), "plank"}}) {
    ASSERT_TRUE(saves.Save(*EditedWorld(), "bad", &bad));
    auto w = Bystander();
    std::optional<PlayerPlace> got = PlayerPlace{};
    const SaveResult r = saves.Load(*w, "bad", &got);
    ASSERT_TRUE(r) << r.error;
    EXPECT_FALSE(got.has_value());
    EXPECT_EQ(EncodeWorld(*w), expected) << "every edited chunk loaded";
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"bad.qworld"})) << "nothing set aside";
  }
}

TEST_F(SaveFixture, DamagedTruncatedAndForeignFilesAreRefusedAndNothingIsLoaded) {
  WorldSaves saves(folder);
  ASSERT_TRUE(saves.Save(*EditedWorld(), "good"));
  const std::vector<uint8_t> good = ReadFile(saves.PathOf("good"));
  // Half of more than 100 bytes is at least 50, so the flip in the middle falls in the body and
  // not in the 40-byte header.
  ASSERT_GT(good.size(), 100u);

  auto flipped = [&](size_t at) {
    std::vector<uint8_t> b = good;
    // XOR with a nonzero value changes the byte whatever it held.
    b[at] ^= 0x5A;
    return b;
  };
  auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
  std::vector<uint8_t> newer = good;
  newer[8] = 9;
  // With the header checksum made valid again, the version is the only thing wrong with this file.
  const uint32_t crc = Crc32(newer.data(), 36);
  std::memcpy(newer.data() + 36, &crc, 4);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);

  // Each case pairs a file with words its error must contain. Byte 20, for example, lies in the
  // unpacked size at 16 to 23, so the header's checksum no longer fits.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  } cases[] = {
      {"payload byte", flipped(good.size() / 2), "damaged"},
      {"last byte", flipped(good.size() - 1), "damaged"},
      {"header size", flipped(20), "header is damaged"},
      {"empty", cut(0), "not a Quarrimo world save"},
      {"magic only", cut(8), "truncated"},
      {"header only", cut(40), "truncated"},
      {"one short", cut(good.size() - 1), "truncated"},
      {"trailing", longer, "damaged"},
      {"foreign", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0}, "not a Quarrimo"},
      {"newer", newer, "format version 9"},
  };
  for (const Case& c : cases) {
    WriteFile(saves.PathOf("bad"), c.bytes);
    auto w = Bystander();
    const SaveResult r = saves.Load(*w, "bad");
    EXPECT_FALSE(r) << c.what;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
    EXPECT_NE(r.error.find("bad.qworld"), std::string::npos) << r.error;
    ExpectBystanderIntact(*w);
  }
}

// A refused save is never lost: damaged ones move aside under dated names that never replace
// one another, and the fresh world saved next does not touch them; a newer version's save stays
// where it is and is not saved over.
TEST_F(SaveFixture, RefusedSavesAreKeptAndANewerVersionsSaveIsNeverSavedOver) {
  WorldSaves saves(folder);
  ASSERT_TRUE(saves.Save(*EditedWorld(), "w"));
  const std::vector<uint8_t> good = ReadFile(saves.PathOf("w"));
  std::vector<uint8_t> flipped = good;
  flipped[good.size() / 2] ^= 1;
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  for (const auto& bad : {flipped, cut}) {
    WriteFile(saves.PathOf("w"), bad);
    auto w = Bystander();
    const SaveResult r = saves.Load(*w, "w");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error.find("it is kept as w.qworld.refused-"), std::string::npos) << r.error;
    ASSERT_TRUE(saves.Save(*w, "w"));  // the fresh world, as the scene's end saves it
  }
  std::vector<std::string> names = FilesIn(folder);
  // The current save and the two set aside. "w.qworld" sorts first because the other names begin
  // with it.
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0], "w.qworld");
  std::vector<std::vector<uint8_t>> kept = {ReadFile(folder / names[1]),
                                            ReadFile(folder / names[2])};
  // Which dated name sorts first is left open, so either pairing passes.
  EXPECT_TRUE((kept[0] == flipped && kept[1] == cut) || (kept[0] == cut && kept[1] == flipped))
      << names[1] << ", " << names[2];

  std::vector<uint8_t> newer = good;
  newer[8] = kSaveFormatVersion + 1;
  const uint32_t crc = Crc32(newer.data(), 36);
  std::memcpy(newer.data() + 36, &crc, 4);
  WriteFile(saves.PathOf("w"), newer);
  auto w = Bystander();
  SaveResult r = saves.Load(*w, "w");
  EXPECT_NE(r.error.find("format version " + std::to_string(kSaveFormatVersion + 1)),
            std::string::npos)
      << r.error;
  r = saves.Save(*w, "w");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("newer version"), std::string::npos) << r.error;
  // Equal bytes and a count still at 3 show that neither the load nor the save moved, copied or
  // rewrote the file.
  EXPECT_EQ(ReadFile(saves.PathOf("w")), newer);
  EXPECT_EQ(FilesIn(folder).size(), 3u);
}

// A file refused before it is decoded (far too large to be a save, refused by its header) is
// set aside as well: the fresh world saved next replaced it.
TEST_F(SaveFixture, AFileTooLargeToBeASaveIsKeptAsItIs) {
  WorldSaves saves(folder);
  ASSERT_TRUE(saves.Save(*EditedWorld(), "w"));
  const std::vector<uint8_t> head = ReadFile(saves.PathOf("w"));
  const uintmax_t huge = (uintmax_t{1} << 32) + 41;  // sparse: no disk is used for it
  std::filesystem::resize_file(saves.PathOf("w"), huge);
  auto w = Bystander();
  const SaveResult r = saves.Load(*w, "w");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error.find("; it is kept as w.qworld.refused-"), std::string::npos) << r.error;
  ExpectBystanderIntact(*w);
  ASSERT_TRUE(saves.Save(*w, "w"));
  const std::vector<std::string> names = FilesIn(folder);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(std::filesystem::file_size(folder / names[1]), huge);
  std::ifstream kept(folder / names[1], std::ios::binary);
  std::vector<uint8_t> start(head.size());
  kept.read(reinterpret_cast<char*>(start.data()), std::streamsize(start.size()));
  EXPECT_EQ(start, head) << "the same bytes";
}

// Sizes and positions are checked before they are used: a chunk at the edge of 32 bits (whose
// neighbour cannot be named), more chunks than a world holds, and a payload far larger than
// its chunks can fill are refused.
TEST_F(SaveFixture, SavesBeyondTheWorldsLimitsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> raw;
    const char* message;
  } cases[] = {
      {"chunk at INT32_MAX", UniformChunks(1, {INT32_MAX, 0, 0}),
       "chunk 0 at 2147483647, 0, 0 lies outside the world"},
      {"chunk at INT32_MIN", UniformChunks(1, {0, INT32_MIN, 0}),
       "chunk 0 at 0, -2147483648, 0 lies outside the world"},
      {"chunk past the world", UniformChunks(1, {0, 0, kMaxChunkCoord + 1}),
       "chunk 0 at 0, 0, 1073741824 lies outside the world"},
      {"too many chunks", UniformChunks(70000, {-35000, 0, 0}),
       "70000 chunks, more than a world holds"},
  };
  for (const Case& c : cases) {
    SavedWorld out;
    const std::vector<uint8_t> file = Wrap(c.raw);
    const SaveResult r = DecodeWorld(file.data(), file.size(), test::TestCatalogue(), out);
    EXPECT_FALSE(r) << c.what;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << c.what << ": " << r.error;
    EXPECT_TRUE(out.chunks.empty());
  }
  // One chunk's worth of payload, then 32 MiB of zeros it cannot hold.
  std::vector<uint8_t> padded = UniformChunks(1, {0, 0, 0});
  padded.resize(padded.size() + (32 << 20));
  const std::vector<uint8_t> file = Wrap(padded);
  SavedWorld out;
  const SaveResult r = DecodeWorld(file.data(), file.size(), test::TestCatalogue(), out);
  EXPECT_NE(r.error.find("does not match its 1 chunks"), std::string::npos) << r.error;

  const std::vector<uint8_t> edge = Wrap(UniformChunks(2, {kMaxChunkCoord - 1, 0, 0}));
  ASSERT_TRUE(DecodeWorld(edge.data(), edge.size(), test::TestCatalogue(), out));
  EXPECT_EQ(out.chunks.size(), 2u);
}

TEST_F(SaveFixture, SaveNamingATypeTheCatalogueLacksIsRefused) {
  WorldSaves saves(folder);
  ASSERT_TRUE(saves.Save(*EditedWorld(), "w"));
  std::string error;
  // This catalogue lacks water, which EditedWorld places, so the saved type has nothing to map to.
  auto smaller = VoxelCatalogue::Load(
      {{"s.json", R"({"voxels": [{"name": "stone"}, {"name": "dirt"}, {"name": "block"}]})"}},
      &error);
  ASSERT_TRUE(smaller) << error;
  World w(*smaller, nullptr);
  const SaveResult r = saves.Load(w, "w");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("\"water\""), std::string::npos) << r.error;
  EXPECT_EQ(w.chunks().Size(), 0u);
}

TEST_F(SaveFixture, MissingSaveIsRefusedClearly) {
  WorldSaves saves(folder);
  auto w = Bystander();
  const SaveResult r = saves.Load(*w, "nothing");
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("no saved world"), std::string::npos) << r.error;
  ExpectBystanderIntact(*w);
}

TEST(SaveNames, OnlyLettersDigitsDashAndUnderscore) {
  for (const char* ok : {"sampleWorld", "a", "World-2_b", "0"})
    EXPECT_TRUE(IsValidSaveName(ok));
  // 64 characters is the longest name accepted; 65 is refused below.
  EXPECT_TRUE(IsValidSaveName(std::string(64, 'x')));
  for (const char* bad : {"", "a b", "../etc", "a/b", "a\\b", ".", "w.qworld", "caf\xc3\xa9",
                          "tab\t", "semi;colon"}) {
    EXPECT_FALSE(IsValidSaveName(bad)) << bad;
  }
  EXPECT_FALSE(IsValidSaveName(std::string(65, 'x')));
  // The explicit length keeps the zero byte and what follows it. Without it the string would end
  // at "nul", which is a valid name.
  EXPECT_FALSE(IsValidSaveName(std::string("nul\0byte", 8)));
}

TEST_F(SaveFixture, BadNamesNeverReachTheFileSystem) {
  WorldSaves saves(folder);
  auto w = Bystander();
  for (const char* bad : {"../escape", "", "x y"}) {
    EXPECT_FALSE(saves.Save(*w, bad)) << bad;
    EXPECT_FALSE(saves.Load(*w, bad)) << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(folder));  // not even the folder was made
  ExpectBystanderIntact(*w);
}

TEST_F(SaveFixture, FailedWriteKeepsThePreviousSave) {
  WorldSaves saves(folder);
  auto small = test::FlatWorld();
  small->PlaceVoxel({0, 0, 0}, Type("block"));
  ASSERT_TRUE(saves.Save(*small, "w"));
  const std::vector<uint8_t> before = ReadFile(saves.PathOf("w"));

  // A world whose save is far larger than the file size limit set below, as on a full disk.
  auto big = test::FlatWorld();
  // Each torch gets a chunk of its own, 16 cells further along x; the varied y and z keep the
  // records from compressing to almost nothing.
  for (int i = 0; i < 64; ++i)
    big->PlaceVoxel({i * 16, i % 7, (i * 37) % 512}, Type("torch"));
  // The limit is set 1024 bytes above the old save, so a lead of 4096 makes sure that the write
  // runs into it.
  ASSERT_GT(EncodeWorld(*big).size(), before.size() + 4096);

  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit tight = old;
  // Only the soft limit is lowered, so it can be raised again without privileges.
  tight.rlim_cur = before.size() + 1024;
  // Passing the limit sends SIGXFSZ, which ends the process by default. When it is ignored, the
  // write fails with an error that Save can report.
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const SaveResult r = saves.Save(*big, "w");
  // Restored before the checks, because the limit holds for the whole process, including the
  // test's own output.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);

  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("previous save is kept"), std::string::npos) << r.error;
  EXPECT_EQ(ReadFile(saves.PathOf("w")), before);
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(e.path().filename(), "w.qworld");  // no temporary left behind
  }
  auto w = test::FlatWorld();
  ASSERT_TRUE(saves.Load(*w, "w"));
  EXPECT_EQ(w->VoxelAt({0, 0, 0}).type, Type("block"));
}

}  // namespace
}  // namespace voxel

namespace voxel {
namespace {

TEST_F(SaveFixture, TheListShowsEachSaveWithItsSizeAndPictureAndDeleteRemovesBoth) {
  WorldSaves saves(folder);
  EXPECT_TRUE(saves.List().empty()) << "no folder yet";
  ASSERT_TRUE(saves.Save(*EditedWorld(), "older"));
  ASSERT_TRUE(saves.Save(*test::FlatWorld(), "castle"));
  std::filesystem::last_write_time(
      saves.PathOf("older"),
      std::filesystem::last_write_time(saves.PathOf("castle")) - std::chrono::hours(1));
  WriteFile(saves.PictureOf("castle"), Png(192, 108));
  WriteFile(folder / "notes.txt", {1});
  WriteFile(folder / "bad name.qworld", {1});
  const std::vector<SaveInfo> list = saves.List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "castle");
  EXPECT_EQ(list[1].name, "older");
  EXPECT_EQ(list[0].bytes, std::filesystem::file_size(saves.PathOf("castle")));
  EXPECT_EQ(list[0].picture, saves.PictureOf("castle"));
  EXPECT_TRUE(list[1].picture.empty());
  EXPECT_NEAR(double(list[0].savedAt), double(std::time(nullptr)), 120);
  EXPECT_EQ(list[0].savedAt - list[1].savedAt, 3600);

  EXPECT_TRUE(saves.Delete("castle"));
  EXPECT_FALSE(std::filesystem::exists(saves.PathOf("castle")));
  EXPECT_FALSE(std::filesystem::exists(saves.PictureOf("castle")));
  EXPECT_FALSE(saves.Delete("castle"));
  EXPECT_FALSE(saves.Delete("../older"));
  EXPECT_TRUE(std::filesystem::exists(saves.PathOf("older")));
}

}  // namespace
}  // namespace voxel

namespace voxel {
namespace {

// Whatever is under a save's name is looked at before it is read: nothing blocks on a special
// file, nothing is followed through a link, and a huge file is refused by its header and size
// with its payload unread. Each case runs in a child limited to seconds and 256 MB of heap.
TEST_F(SaveFixture, FilesUnderASavesNameAreCheckedBeforeTheyAreRead) {
  WorldSaves saves(folder);
  ASSERT_TRUE(saves.Save(*EditedWorld(), "other"));
  const std::vector<uint8_t> other = ReadFile(saves.PathOf("other"));
  const std::filesystem::path path = saves.PathOf("w");
  std::vector<uint8_t> header = Wrap(EmptyPayload());
  header.resize(40);
  const uint64_t kHuge = uint64_t{4} << 30;  // sparse: costs no disk
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
      {"a link to another save",
       [&] { std::filesystem::create_symlink(saves.PathOf("other"), path); }, "is a link"},
      {"4 GiB of nothing",
       [&] {
         WriteFile(path, {});
         std::filesystem::resize_file(path, kHuge);
       },
       "unknown file signature"},
      {"a save's header on 4 GiB",
       [&] {
         WriteFile(path, header);
         std::filesystem::resize_file(path, kHuge);
       },
       "trailing bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(folder))
      if (e.path().filename() != "other.qworld") std::filesystem::remove(e.path());
    c.make();
    EXPECT_TRUE(::test::InBoundedChild(20, 256, [&] {
      auto w = Bystander();
      const SaveResult r = saves.Load(*w, "w");
      if (r || r.error.find(c.reason) == std::string::npos) {
        std::fprintf(stderr, "load: %s\n", r.error.c_str());
        return false;
      }
      // The world saved under that name afterwards replaces what was there, and only that.
      auto saved = EditedWorld();
      if (!saves.Save(*saved, "w") || std::filesystem::is_symlink(path)) return false;
      auto back = test::FlatWorld();
      return saves.Load(*back, "w") && back->VoxelAt({1, 0, 1}).type == Type("block");
    }));
    EXPECT_EQ(ReadFile(saves.PathOf("other")), other);
  }
}

// The worlds list shows a save's picture only when it is one the game could have taken: a
// damaged, foreign, oversized or special file shows as no picture, and none is decoded beyond
// its header when the header declares more than a picture has.
TEST_F(SaveFixture, APictureShowsOnlyWhenItIsOneTheGameTook) {
  WorldSaves saves(folder);
  ASSERT_TRUE(saves.Save(*test::FlatWorld(), "w"));
  const std::filesystem::path picture = saves.PictureOf("w");
  const std::vector<uint8_t> good = Png(192, 108);
  // A 1-pixel PNG whose header says 16384 by 16384.
  std::vector<uint8_t> huge = Png(1, 1);
  for (int at : {16, 20}) {
    const uint8_t side[4] = {0, 0, 0x40, 0};
    std::memcpy(huge.data() + at, side, 4);
  }
  const uint32_t crc = Crc32(huge.data() + 12, 17);
  const uint8_t crcBytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8),
                               uint8_t(crc)};
  std::memcpy(huge.data() + 29, crcBytes, 4);
  std::vector<uint8_t> flipped = good;
  flipped[flipped.size() / 2] ^= 0xFF;
  // An empty image data chunk before the picture's own, its checksum right: the decoder copied
  // into no buffer at all (found by the fuzzer).
  std::vector<uint8_t> emptyData(good.begin(), good.begin() + 33);
  const uint8_t idat[12] = {0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E};
  emptyData.insert(emptyData.end(), idat, idat + 12);
  emptyData.insert(emptyData.end(), good.begin() + 33, good.end());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    bool shown;
  } cases[] = {
      {"the game's", good, true},
      {"the largest", Png(kPictureWidth, kPictureHeight), true},
      {"too wide", Png(kPictureWidth + 1, 10), false},
      {"too tall", Png(10, kPictureHeight + 1), false},
      {"declares 16384 by 16384", huge, false},
      {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2), false},
      {"a byte flipped", flipped, false},
      {"an empty data chunk", emptyData, false},
      {"not an image", {1, 2, 3}, false},
      {"another format", Png(16, 16, true), false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    WriteFile(picture, c.bytes);
    const std::vector<SaveInfo> list = saves.List();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].picture.empty(), !c.shown) << c.what;
    WorldPicture decoded;
    EXPECT_EQ(LoadPicture(picture, decoded, nullptr), c.shown) << c.what;
    EXPECT_EQ(decoded.rgba.size(), c.shown ? size_t(decoded.width) * decoded.height * 4 : 0u);
  }
  std::filesystem::remove(picture);
  ASSERT_EQ(::mkfifo(picture.c_str(), 0600), 0);
  EXPECT_TRUE(::test::InBoundedChild(10, 256, [&] { return saves.List().at(0).picture.empty(); }))
      << "a FIFO";
  std::filesystem::remove(picture);
  WriteFile(folder / "elsewhere.png", good);
  std::filesystem::create_symlink(folder / "elsewhere.png", picture);
  EXPECT_TRUE(saves.List().at(0).picture.empty()) << "a link";
}

}  // namespace
}  // namespace voxel
