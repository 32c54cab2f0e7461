#include "platform/voxel/world_saves.h"

#include <zstd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <tuple>
#include <unordered_set>

#include "platform/engine/atomic_file.h"
#include "platform/engine/log.h"
#include "platform/engine/set_aside.h"
#include "platform/voxel/crc32.h"
#include "platform/voxel/save_name.h"
#include "platform/voxel/world_picture.h"

namespace voxel {

namespace {

constexpr char kMagic[8] = {'Q', 'R', 'M', 'W', 'O', 'R', 'L', 'D'};
// Signature 8, version 4, a zero field 4, raw size 8, packed size 8, body checksum 4, header
// checksum 4: 40 bytes.
constexpr size_t kHeaderSize = 40;
constexpr uint64_t kMaxPayload = uint64_t{1} << 32;  // far beyond any real world
// Far more edited chunks than a player makes; it bounds what a crafted save can make us hold.
constexpr uint32_t kMaxSavedChunks = 1 << 16;
// The most one chunk can take in the payload: position, flags, storage, four planes, tints.
constexpr uint64_t kMaxChunkBytes = 12 + 1 + 1 + 4 * kChunkVolume + 2 + uint64_t{kChunkVolume} * 6;
// The payload's head (seed, the player's place, voxel type table, chunk count) is at most this.
constexpr size_t kMaxHead = 8 + (1 + 32 + 1 + 255) + 4 + 256 * 256 + 4;
constexpr uint8_t kUniform = 0, kArray = 1;
constexpr int kZstdLevel = 3;

class Out {
 public:
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) { Raw(&v, 2); }
  void U32(uint32_t v) { Raw(&v, 4); }
  void U64(uint64_t v) { Raw(&v, 8); }
  void I32(int32_t v) { Raw(&v, 4); }
  void F32(float v) { Raw(&v, 4); }
  void F64(double v) { Raw(&v, 8); }
  void Raw(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  }
  std::vector<uint8_t> bytes;
};

// Bounds-checked reads; the first short read marks the whole input as bad.
class In {
 public:
  In(const uint8_t* p, size_t n) : p_(p), end_(p + n) {}
  bool ok() const { return ok_; }
  bool AtEnd() const { return p_ == end_; }
  size_t Left() const { return static_cast<size_t>(end_ - p_); }
  uint8_t U8() { return Get<uint8_t>(); }
  uint16_t U16() { return Get<uint16_t>(); }
  uint32_t U32() { return Get<uint32_t>(); }
  uint64_t U64() { return Get<uint64_t>(); }
  int32_t I32() { return Get<int32_t>(); }
  float F32() { return Get<float>(); }
  double F64() { return Get<double>(); }
  const uint8_t* Take(size_t n) {
    // Compares against the bytes left instead of forming p_ + n, which could run past the buffer.
    // After a failure later calls fail too, so callers can read several fields and test ok() once.
    if (!ok_ || static_cast<size_t>(end_ - p_) < n) {
      ok_ = false;
      return nullptr;
    }
    const uint8_t* at = p_;
    p_ += n;
    return at;
  }

 private:
  template <class T>
  T Get() {
    // Stays zero on a short read. The copy is by memcpy because fields in the payload are not
    // aligned.
    T v{};
    if (const uint8_t* at = Take(sizeof(T))) std::memcpy(&v, at, sizeof(T));
    return v;
  }
  const uint8_t* p_;
  const uint8_t* end_;
  bool ok_ = true;
};

static_assert(std::endian::native == std::endian::little, "saves are written little-endian");

SaveResult Refuse(std::string message) {
  engine::Log::Error(message);
  return {false, std::move(message)};
}

// The place's flags. A place on the ground writes what the flags' first form did, so older
// builds still read it.
constexpr uint8_t kHasPlace = 1;
constexpr uint8_t kFlying = 2;

void EncodePlace(Out& out, const PlayerPlace* place) {
  out.U8(place ? kHasPlace | (place->flying ? kFlying : 0) : 0);
  if (!place) return;
  out.F64(place->position.x);
  out.F64(place->position.y);
  out.F64(place->position.z);
  out.F32(place->yawDegrees);
  out.F32(place->pitchDegrees);
  const size_t n = std::min<size_t>(place->selectedItem.size(), 255);
  out.U8(static_cast<uint8_t>(n));
  out.Raw(place->selectedItem.data(), n);
}

// False when the bytes are not laid out as a place. A place no player could stand at (outside
// the world, NaN, looking past straight up) is left out with `unusable` set: the chunks after
// it are the player's work, and the player then starts at the spawn point.
bool DecodePlace(In& in, std::optional<PlayerPlace>& out, bool* unusable = nullptr) {
  const uint8_t flags = in.U8();
  if (!in.ok() || flags > (kHasPlace | kFlying)) return false;
  if (!(flags & kHasPlace)) return flags == 0;
  PlayerPlace p;
  p.flying = flags & kFlying;
  p.position = {in.F64(), in.F64(), in.F64()};
  p.yawDegrees = in.F32();
  p.pitchDegrees = in.F32();
  const uint8_t len = in.U8();
  const uint8_t* name = in.Take(len);
  if (!in.ok()) return false;
  if (!VoxelAtWorld(p.position) || !std::isfinite(p.yawDegrees) || !std::isfinite(p.pitchDegrees) ||
      std::fabs(p.pitchDegrees) > 90) {
    if (unusable) *unusable = true;
    return true;
  }
  p.selectedItem.assign(reinterpret_cast<const char*>(name), len);
  out = std::move(p);
  return true;
}

std::vector<uint8_t> EncodePayload(const WorldSnapshot& world) {
  Out out;
  out.U64(world.seed);
  EncodePlace(out, world.place ? &*world.place : nullptr);
  out.U32(static_cast<uint32_t>(world.typeNames.size()));
  for (const std::string& name : world.typeNames) {
    const size_t n = std::min<size_t>(name.size(), 255);
    out.U8(static_cast<uint8_t>(n));
    out.Raw(name.data(), n);
  }
  // A stable order makes equal worlds give equal files; sorted here, off the world's thread.
  std::vector<const ChunkSnapshot*> order;
  order.reserve(world.chunks.size());
  for (const ChunkSnapshot& c : world.chunks)
    order.push_back(&c);
  std::sort(order.begin(), order.end(), [](const ChunkSnapshot* a, const ChunkSnapshot* b) {
    return std::tie(a->position.x, a->position.y, a->position.z) <
           std::tie(b->position.x, b->position.y, b->position.z);
  });
  out.U32(static_cast<uint32_t>(world.chunks.size()));
  uint8_t plane[kChunkVolume];
  for (const ChunkSnapshot* chunk : order) {
    const ChunkSnapshot& c = *chunk;
    out.I32(c.position.x);
    out.I32(c.position.y);
    out.I32(c.position.z);
    out.U8(c.aboveSurface ? 1 : 0);
    if (!c.cells) {
      out.U8(kUniform);
      out.Raw(&c.uniform, sizeof(c.uniform));
    } else {
      out.U8(kArray);
      const Voxel* v = c.cells.get();
      for (int field = 0; field < 4; ++field) {
        for (int i = 0; i < kChunkVolume; ++i) {
          plane[i] = reinterpret_cast<const uint8_t*>(&v[i])[field];
        }
        out.Raw(plane, sizeof(plane));
      }
    }
    out.U16(static_cast<uint16_t>(c.tints.size()));
    for (const TintEntry& t : c.tints) {
      out.U16(t.index);
      out.Raw(&t.color, sizeof(t.color));
    }
  }
  return std::move(out.bytes);
}

void PutU32(uint8_t* at, uint32_t v) {
  std::memcpy(at, &v, 4);
}
void PutU64(uint8_t* at, uint64_t v) {
  std::memcpy(at, &v, 8);
}
uint32_t GetU32(const uint8_t* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}
uint64_t GetU64(const uint8_t* at) {
  uint64_t v;
  std::memcpy(&v, at, 8);
  return v;
}

// True when the file at `path` starts as a save of a format version above this build's.
bool FromNewerVersion(const std::filesystem::path& path) {
  engine::RegularFile file;
  uint8_t head[12] = {};
  if (!file.Open(path, nullptr) || file.Size() < sizeof head ||
      !file.Read(head, sizeof head, nullptr)) {
    return false;
  }
  return std::memcmp(head, kMagic, 8) == 0 && GetU32(head + 8) > kSaveFormatVersion;
}

// Checks the header at `data` (`size` bytes of it at hand, at most kHeaderSize needed) of a
// file of `fileSize` bytes, so that a file is refused before its payload is read.
SaveResult CheckHeader(const uint8_t* data, size_t size, uint64_t fileSize) {
  if (size < 8 || std::memcmp(data, kMagic, 8) != 0) {
    return Refuse("not a Quarrimo world save (unknown file signature)");
  }
  if (size < kHeaderSize) return Refuse("world save is truncated (incomplete header)");
  if (Crc32(data, 36) != GetU32(data + 36)) return Refuse("world save header is damaged");
  const uint32_t version = GetU32(data + 8);
  if (version < kOldestSaveFormatVersion || version > kSaveFormatVersion) {
    return Refuse("world save has format version " + std::to_string(version) +
                  ", this build reads versions " + std::to_string(kOldestSaveFormatVersion) +
                  " to " + std::to_string(kSaveFormatVersion));
  }
  const uint64_t rawSize = GetU64(data + 16), packed = GetU64(data + 24);
  if (rawSize > kMaxPayload || packed > kMaxPayload) {
    return Refuse("world save is damaged (impossible sizes)");
  }
  if (fileSize - kHeaderSize < packed) return Refuse("world save is truncated");
  if (fileSize - kHeaderSize > packed) return Refuse("world save is damaged (trailing bytes)");
  return {true, {}};
}

// Reads the head's length from its first bytes: seed, the player's place (from version 2),
// type count, the types' names, chunk count. Zero while more bytes are needed; SIZE_MAX when
// the head is malformed.
size_t HeadLength(const std::vector<uint8_t>& got, uint32_t version) {
  In in(got.data(), got.size());
  in.U64();
  if (version >= 2) {
    std::optional<PlayerPlace> place;
    // A failure with ok() still true is a wrong value; one that ran out of bytes may just need
    // more of them.
    if (!DecodePlace(in, place)) return in.ok() ? SIZE_MAX : 0;
  }
  const uint32_t types = in.U32();
  if (!in.ok()) return 0;
  if (types == 0 || types > 256) return SIZE_MAX;
  for (uint32_t i = 0; i < types; ++i) {
    const uint8_t len = in.U8();
    if (!in.Take(len)) return 0;
  }
  in.U32();
  if (!in.ok()) return 0;
  // What was consumed: version 2 without a place and with the single type name "air" gives 8 + 1 +
  // 4 + (1 + 3) + 4 = 21.
  return got.size() - in.Left();
}

// Decompresses the payload, which must be `rawSize` long, in two steps: the head alone, then,
// once its chunk count shows that `rawSize` can be right, the rest into one allocation. A head
// that cannot be read is all that `raw` then holds.
bool Decompress(const uint8_t* body, size_t packed, uint64_t rawSize, uint32_t version,
                std::vector<uint8_t>& raw, std::string* fault) {
  std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> dctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
  ZSTD_inBuffer in{body, packed, 0};
  ZSTD_outBuffer out{};
  // Runs until the frame ends or nothing moves (input used up, or output full); false on error.
  auto run = [&](size_t* left) {
    for (;;) {
      const size_t inAt = in.pos, outAt = out.pos;
      *left = ZSTD_decompressStream(dctx.get(), &out, &in);
      if (ZSTD_isError(*left)) {
        *fault = ZSTD_getErrorName(*left);
        return false;
      }
      if (*left == 0 || (in.pos == inAt && out.pos == outAt)) return true;
    }
  };
  raw.resize(std::min<uint64_t>(rawSize, kMaxHead));
  out = {raw.data(), raw.size(), 0};
  size_t left = 0;
  if (!run(&left)) return false;
  raw.resize(out.pos);
  const size_t head = HeadLength(raw, version);
  // A malformed head is left to the payload's parser, which names what is wrong with it; it
  // fails on these few bytes before it could use more.
  if (head == 0 || head == SIZE_MAX) return true;
  uint32_t count = 0;
  std::memcpy(&count, raw.data() + head - 4, 4);
  if (count > kMaxSavedChunks) {
    *fault = std::to_string(count) + " chunks, more than a world holds";
    return false;
  }
  if (rawSize > head + count * kMaxChunkBytes) {
    *fault = "its size does not match its " + std::to_string(count) + " chunks";
    return false;
  }
  const size_t have = raw.size();
  raw.resize(rawSize);
  out = {raw.data(), raw.size(), have};
  if (left != 0 && !run(&left)) return false;
  if (left != 0 || out.pos != rawSize || in.pos != in.size) {
    *fault = "size mismatch";
    return false;
  }
  return true;
}

}  // namespace

WorldSnapshot SnapshotOf(const World& world, const PlayerPlace* place) {
  WorldSnapshot s;
  s.seed = world.seed();
  if (place) s.place = *place;
  for (const VoxelType& t : world.catalogue().Types())
    s.typeNames.push_back(t.name);
  s.chunks.reserve(world.chunks().Size());
  world.chunks().ForEach([&](const Chunk& c) {
    if (!c.modified) return;
    s.chunks.push_back({c.position(), c.aboveSurface, c.UniformValue(), c.ShareData(), c.Tints()});
  });
  return s;
}

std::vector<uint8_t> EncodeWorld(const World& world, const PlayerPlace* place) {
  return EncodeSnapshot(SnapshotOf(world, place));
}

std::vector<uint8_t> EncodeSnapshot(const WorldSnapshot& world) {
  const std::vector<uint8_t> raw = EncodePayload(world);
  std::vector<uint8_t> file(kHeaderSize + ZSTD_compressBound(raw.size()));
  ZSTD_CCtx* cctx = ZSTD_createCCtx();
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_compressionLevel, kZstdLevel);
  ZSTD_CCtx_setParameter(cctx, ZSTD_c_checksumFlag, 1);
  const size_t packed = ZSTD_compress2(cctx, file.data() + kHeaderSize, file.size() - kHeaderSize,
                                       raw.data(), raw.size());
  ZSTD_freeCCtx(cctx);
  if (ZSTD_isError(packed)) {
    engine::Log::Error(std::string("world save: compression failed: ") + ZSTD_getErrorName(packed));
    return {};
  }
  file.resize(kHeaderSize + packed);
  uint8_t* h = file.data();
  std::memcpy(h, kMagic, 8);
  PutU32(h + 8, kSaveFormatVersion);
  PutU32(h + 12, 0);
  PutU64(h + 16, raw.size());
  PutU64(h + 24, packed);
  PutU32(h + 32, Crc32(file.data() + kHeaderSize, packed));
  PutU32(h + 36, Crc32(h, 36));
  return file;
}

SaveResult DecodeWorld(const uint8_t* data, size_t size, const VoxelCatalogue& catalogue,
                       SavedWorld& out) {
  out = {};
  if (SaveResult header = CheckHeader(data, size, size); !header) return header;
  const uint32_t version = GetU32(data + 8);
  const uint64_t rawSize = GetU64(data + 16), packed = GetU64(data + 24);
  const uint8_t* body = data + kHeaderSize;
  if (Crc32(body, packed) != GetU32(data + 32)) {
    return Refuse("world save is damaged (checksum mismatch)");
  }
  if (ZSTD_getFrameContentSize(body, packed) != rawSize) {
    return Refuse("world save is damaged (size mismatch)");
  }
  // The head comes first: its chunk count bounds the payload before the payload is allocated.
  std::vector<uint8_t> raw;
  std::string fault;
  if (!Decompress(body, packed, rawSize, version, raw, &fault)) {
    return Refuse("world save is damaged (" + fault + ")");
  }

  In in(raw.data(), raw.size());
  SavedWorld staged;
  staged.seed = in.U64();
  bool placeUnusable = false;
  if (version >= 2 && !DecodePlace(in, staged.place, &placeUnusable)) {
    return Refuse("world save is damaged (the player's place)");
  }
  const uint32_t paletteSize = in.U32();
  if (!in.ok() || paletteSize == 0 || paletteSize > 256) {
    return Refuse("world save is damaged (voxel type table)");
  }
  std::vector<VoxelTypeId> remap(paletteSize);
  for (uint32_t i = 0; i < paletteSize; ++i) {
    const uint8_t len = in.U8();
    const uint8_t* name = in.Take(len);
    if (!in.ok()) return Refuse("world save is damaged (voxel type table)");
    const std::string_view n(reinterpret_cast<const char*>(name), len);
    const std::optional<VoxelTypeId> id = catalogue.IdOf(n);
    if (!id || (i == 0) != (*id == kAir)) {
      return Refuse("world save uses voxel type \"" + std::string(n) +
                    "\", which the catalogue does not define");
    }
    remap[i] = *id;
  }
  // Type, content and opacity follow today's catalogue; light and water come from the file.
  Voxel made[256];
  bool known[256] = {};
  for (uint32_t i = 0; i < paletteSize; ++i) {
    made[i] = catalogue.MakeVoxel(remap[i]);
    known[i] = true;
  }
  auto fix = [&](Voxel& v) {
    if (!known[v.type]) return false;
    const Voxel m = made[v.type];
    v.type = m.type;
    v.flags = m.flags;
    return true;
  };
  const uint32_t count = in.U32();
  if (!in.ok() || count > kMaxSavedChunks) {
    return Refuse("world save is damaged (" + std::to_string(count) +
                  " chunks, more than a world holds)");
  }
  std::unordered_set<ChunkPos, ChunkPosHash> seen;
  uint8_t planes[4][kChunkVolume];
  for (uint32_t n = 0; n < count && in.ok(); ++n) {
    const ChunkPos pos{in.I32(), in.I32(), in.I32()};
    const uint8_t flags = in.U8();
    const uint8_t storage = in.U8();
    if (in.ok() && !InWorld(pos)) {
      return Refuse("world save is damaged (chunk " + std::to_string(n) + " at " +
                    std::to_string(pos.x) + ", " + std::to_string(pos.y) + ", " +
                    std::to_string(pos.z) + " lies outside the world)");
    }
    if (!in.ok() || !seen.insert(pos).second || flags > 1 || storage > kArray) {
      return Refuse("world save is damaged (chunk " + std::to_string(n) + ")");
    }
    auto chunk = std::make_unique<Chunk>(pos);
    chunk->aboveSurface = flags & 1;
    chunk->populated = true;
    chunk->modified = true;
    if (storage == kUniform) {
      Voxel u;
      if (const uint8_t* p = in.Take(sizeof(u))) std::memcpy(&u, p, sizeof(u));
      if (!in.ok() || !fix(u)) return Refuse("world save is damaged (chunk voxels)");
      chunk->Fill(u);
    } else {
      for (auto& plane : planes) {
        const uint8_t* p = in.Take(kChunkVolume);
        if (!p) return Refuse("world save is damaged (chunk voxels)");
        std::memcpy(plane, p, kChunkVolume);
      }
      Voxel* cells = chunk->MutableData();
      bool ok = true;
      for (int i = 0; i < kChunkVolume; ++i) {
        const uint8_t t = planes[0][i];
        ok &= known[t];
        cells[i] = {made[t].type, planes[1][i], planes[2][i], made[t].flags};
      }
      if (!ok) return Refuse("world save is damaged (chunk voxels)");
    }
    const uint16_t tints = in.U16();
    if (tints > kChunkVolume) return Refuse("world save is damaged (tints)");
    for (uint16_t t = 0; t < tints && in.ok(); ++t) {
      const uint16_t index = in.U16();
      Color32 color;
      if (const uint8_t* p = in.Take(sizeof(color))) std::memcpy(&color, p, sizeof(color));
      if (!in.ok() || index >= kChunkVolume) return Refuse("world save is damaged (tints)");
      chunk->SetTint(index, color);
    }
    staged.chunks.push_back(std::move(chunk));
  }
  if (!in.ok() || !in.AtEnd() || raw.size() != rawSize) {
    return Refuse("world save is damaged (payload layout)");
  }
  if (placeUnusable) {
    engine::Log::Warning(
        "world save: the player's place is not one a player can have; the "
        "player starts at the spawn point");
  }
  out = std::move(staged);
  return {true, {}};
}

// Takes over the chunks of `saved` after resetting the world to the saved seed. The player's place
// is not applied here; Load hands it to its caller.
void ApplySavedWorld(World& world, SavedWorld&& saved) {
  world.Reset(saved.seed);
  for (std::unique_ptr<Chunk>& c : saved.chunks)
    world.AdoptChunk(std::move(c), false);
  saved.chunks.clear();
}

std::filesystem::path WorldSaves::PathOf(std::string_view name) const {
  return folder_ / (std::string(name) + kSaveExtension);
}

std::filesystem::path WorldSaves::PictureOf(std::string_view name) const {
  return folder_ / (std::string(name) + ".png");
}

std::vector<SaveInfo> WorldSaves::List() const {
  std::vector<SaveInfo> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::filesystem::path& p = entry.path();
    const std::string name = p.stem().string();
    if (p.extension() != kSaveExtension || !IsValidSaveName(name)) continue;
    std::error_code e;
    if (!entry.is_regular_file(e) || entry.is_symlink(e)) continue;  // Load would refuse it
    SaveInfo info;
    info.name = name;
    info.bytes = entry.file_size(e);
    const auto written = entry.last_write_time(e);
    if (!e) {
      // Through the two clocks' present moments: the web toolchain's file clock has no to_sys.
      const auto sys =
          std::chrono::system_clock::now() + (written - decltype(written)::clock::now());
      info.savedAt =
          std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
    }
    // A damaged or planted picture shows as none rather than as an empty frame.
    WorldPicture picture;
    if (LoadPicture(PictureOf(name), picture, nullptr)) info.picture = PictureOf(name);
    out.push_back(std::move(info));
  }
  std::sort(out.begin(), out.end(), [](const SaveInfo& a, const SaveInfo& b) {
    return a.savedAt != b.savedAt ? a.savedAt > b.savedAt : a.name < b.name;
  });
  return out;
}

SaveResult WorldSaves::Delete(std::string_view name) {
  if (!IsValidSaveName(name)) {
    return Refuse("save name refused: use 1 to 64 letters, digits, '-' or '_'");
  }
  std::error_code ec;
  // remove returns false both for a missing file, with `ec` clear, and for a failure, with `ec`
  // set; the message adds the reason in the second case.
  if (!std::filesystem::remove(PathOf(name), ec)) {
    return Refuse("no saved world " + PathOf(name).string() +
                  (ec ? ": " + ec.message() : std::string()));
  }
  // A world without a picture is normal, so this result is ignored.
  std::filesystem::remove(PictureOf(name), ec);
  return {true, {}};
}

SaveResult WorldSaves::Save(const World& world, std::string_view name, const PlayerPlace* place) {
  return Write(SnapshotOf(world, place), name);
}

SaveResult WorldSaves::Write(const WorldSnapshot& snapshot, std::string_view name) const {
  if (!IsValidSaveName(name)) {
    return Refuse("save name refused: use 1 to 64 letters, digits, '-' or '_'");
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec)
    return Refuse("cannot create the worlds folder " + folder_.string() + ": " + ec.message());
  if (FromNewerVersion(PathOf(name))) {
    return Refuse("world save refused: " + PathOf(name).filename().string() +
                  " was written by a newer version of the game and is not saved over");
  }
  const std::vector<uint8_t> bytes = EncodeSnapshot(snapshot);
  if (bytes.empty()) return Refuse("world save failed: the world could not be encoded");
  std::string error;
  if (!engine::WriteFileAtomically(PathOf(name), bytes.data(), bytes.size(), &error)) {
    return Refuse("world save failed, the previous save is kept: " + error);
  }
  return {true, {}};
}

SaveResult WorldSaves::Load(World& world, std::string_view name,
                            std::optional<PlayerPlace>* place) {
  if (!IsValidSaveName(name)) {
    return Refuse("save name refused: use 1 to 64 letters, digits, '-' or '_'");
  }
  if (loadStarting) loadStarting(name);
  const std::filesystem::path path = PathOf(name);
  // The header and the file's size are checked before the payload is read: any file can be
  // put under a save's name, a huge one or a FIFO included.
  engine::RegularFile file;
  std::string error;
  const bool opened = file.Open(path, &error);
  if (!opened && file.Missing()) return Refuse("no saved world " + path.string());
  std::vector<uint8_t> bytes;
  SaveResult r{false, "cannot read saved world: " + error};
  if (opened) {
    bytes.resize(std::min<uint64_t>(file.Size(), kHeaderSize));
    r = file.Read(bytes.data(), bytes.size(), &error)
            ? CheckHeader(bytes.data(), bytes.size(), file.Size())
            : SaveResult{false, "cannot read saved world: " + error};
  }
  if (r) {
    bytes.resize(file.Size());
    if (!file.Read(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize, &error))
      r = {false, "cannot read saved world: " + error};
  }
  SavedWorld saved;
  if (r) r = DecodeWorld(bytes.data(), bytes.size(), world.catalogue(), saved);
  // Whatever the reason, a refused file is kept as it is: the fresh world saved next must not
  // replace it.
  if (!r) {
    std::string message = path.filename().string() + ": " + r.error;
    // A newer version's save stays where that version looks for it (Save will not replace
    // it); any other refused file goes aside, so that saving the fresh world keeps it.
    if (!FromNewerVersion(path)) {
      error.clear();
      const std::filesystem::path aside = engine::SetFileAside(path, "refused", &error);
      message += aside.empty() ? "; " + error : "; it is kept as " + aside.filename().string();
    } else {
      message += "; it is kept and will not be saved over";
    }
    engine::Log::Error(message);
    return {false, std::move(message)};
  }
  if (place) *place = saved.place;
  ApplySavedWorld(world, std::move(saved));
  return r;
}

}  // namespace voxel
