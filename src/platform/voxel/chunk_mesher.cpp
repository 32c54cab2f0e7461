#include "platform/voxel/chunk_mesher.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace voxel {

namespace {

constexpr uint8_t kSkyLight = kMaxLight << 4;  // what a missing neighbour's cell shows

bool Drawn(Voxel v) {
  const VoxelContent c = v.Content();
  return c == VoxelContent::Solid || c == VoxelContent::Liquid;
}

// Per face: the axis it looks along (slice), the axes of the mask's rows and columns, and
// the direction. Axis 0 is x, 1 is y, 2 is z.
template <int F>
struct FaceAxes {
  static constexpr int kNormal = F / 2;
  static constexpr int kCol = kNormal == 0 ? 2 : 0;
  static constexpr int kRow = kNormal == 1 ? 2 : 1;
  static constexpr int kDir = (F & 1) ? -1 : 1;
};
constexpr int kStride[3] = {1, kChunkArea, kChunkSize};  // index step along x, y, z

// The cell (a, b) of the border that the neighbour in direction f shares with this chunk.
int BorderIndex(int f, int a, int b) {
  switch (f) {
    case kPosX:
      return VoxelIndex(0, a, b);
    case kNegX:
      return VoxelIndex(15, a, b);
    case kPosY:
      return VoxelIndex(a, 0, b);
    case kNegY:
      return VoxelIndex(a, 15, b);
    case kPosZ:
      return VoxelIndex(a, b, 0);
    default:
      return VoxelIndex(a, b, 15);
  }
}

// Four 32-bit lanes; GCC and Clang lower this to one vector register on every target.
typedef uint32_t Words4 __attribute__((vector_size(16)));

struct RowBits {
  uint16_t occludes;  // bit x: solid content with opacity 15
  uint16_t drawn;     // bit x: solid or liquid content
};

// Sixteen cells of a row at once: this runs for every cell of every chunk meshed.
inline RowBits ClassifyRow(const Voxel* row) {
#if defined(__SSE2__)
  // The flags byte is the fourth of each voxel; gather the sixteen of them into one vector.
  __m128i lanes[4];
  for (int k = 0; k < 4; ++k) {
    lanes[k] = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row) + k), 24);
  }
  const __m128i flags =
      _mm_packus_epi16(_mm_packs_epi32(lanes[0], lanes[1]), _mm_packs_epi32(lanes[2], lanes[3]));
  const __m128i occ =
      _mm_cmpeq_epi8(_mm_and_si128(flags, _mm_set1_epi8(0x3F)), _mm_set1_epi8(0x1F));
  const __m128i content = _mm_and_si128(flags, _mm_set1_epi8(0x30));
  const __m128i drawn = _mm_or_si128(_mm_cmpeq_epi8(content, _mm_set1_epi8(0x10)),
                                     _mm_cmpeq_epi8(content, _mm_set1_epi8(0x20)));
  return {static_cast<uint16_t>(_mm_movemask_epi8(occ)),
          static_cast<uint16_t>(_mm_movemask_epi8(drawn))};
#else
  RowBits b{0, 0};
  for (int x = 0; x < 16; ++x) {
    const uint8_t f = row[x].flags;
    const uint8_t content = (f >> 4) & 3;
    b.occludes |= static_cast<uint16_t>(((f & 0x3F) == 0x1F) << x);
    b.drawn |= static_cast<uint16_t>((content == 1 || content == 2) << x);
  }
  return b;
#endif
}

// A quad's four vertices, 48 bytes, as three wide stores straight from registers.
inline void StoreQuad(uint8_t* at, Words4 a, Words4 b, Words4 c) {
  std::memcpy(at, &a, 16);
  std::memcpy(at + 16, &b, 16);
  std::memcpy(at + 32, &c, 16);
}

// Two triangles per quad over its four vertices: 0 1 2, 0 2 3. Written two quads at a time.
void FillQuadIndices(uint32_t* idx, size_t quads) {
  size_t q = 0;
  for (; q + 2 <= quads; q += 2) {
    const uint32_t f = static_cast<uint32_t>(q * 4);
    const Words4 base = {f, f, f, f};
    const Words4 a = base + Words4{0, 1, 2, 0}, b = base + Words4{2, 3, 4, 5},
                 c = base + Words4{6, 4, 6, 7};
    std::memcpy(idx + q * 6, &a, 16);
    std::memcpy(idx + q * 6 + 4, &b, 16);
    std::memcpy(idx + q * 6 + 8, &c, 16);
  }
  if (q < quads) {
    const uint32_t f = static_cast<uint32_t>(q * 4);
    const uint32_t tri[6] = {f, f + 1, f + 2, f, f + 2, f + 3};
    std::memcpy(idx + q * 6, tri, sizeof(tri));
  }
}

#if defined(__SSE2__)
using TypeRow = __m128i;  // the type bytes of a row's sixteen cells
inline TypeRow LoadTypes(const Voxel* row) {
  __m128i lanes[4];
  for (int k = 0; k < 4; ++k) {
    lanes[k] = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row) + k),
                             _mm_set1_epi32(0xFF));
  }
  return _mm_packus_epi16(_mm_packs_epi32(lanes[0], lanes[1]), _mm_packs_epi32(lanes[2], lanes[3]));
}
inline uint16_t MatchType(TypeRow types, const Voxel*, VoxelTypeId t) {
  return static_cast<uint16_t>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(types, _mm_set1_epi8(static_cast<char>(t)))));
}
#else
struct TypeRow {};
inline TypeRow LoadTypes(const Voxel*) {
  return {};
}
inline uint16_t MatchType(TypeRow, const Voxel* row, VoxelTypeId t) {
  uint16_t m = 0;
  for (int x = 0; x < 16; ++x)
    m |= static_cast<uint16_t>((row[x].type == t) << x);
  return m;
}
#endif

uint32_t PackColor(Color32 c) {
  uint32_t w;
  std::memcpy(&w, &c, 4);
  return w;
}

inline Color32 Multiply(Color32 a, uint32_t tint) {
  if (tint == 0xFFFFFFFFu) return a;
  const Color32 b{static_cast<uint8_t>(tint), static_cast<uint8_t>(tint >> 8),
                  static_cast<uint8_t>(tint >> 16), static_cast<uint8_t>(tint >> 24)};
  auto m = [](uint8_t p, uint8_t q) { return static_cast<uint8_t>((p * q + 127) / 255); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

}  // namespace

ChunkMesher::ChunkMesher() : expanded_(new Voxel[kChunkVolume]) {
  quads_.Resize(kFaceCount * kChunkVolume);  // every face of every cell: the most there can be
}

bool ChunkMesher::HiddenUniform(const MeshInput& in) const {
  // A uniform chunk of full cubes shows nothing when every neighbour closes it off.
  for (int f = 0; f < kFaceCount; ++f) {
    const Chunk* n = in.neighbours[f];
    if (!n) return false;
    if (n->IsUniform()) {
      if (!n->UniformValue().Occludes()) return false;
      continue;
    }
    for (int a = 0; a < 16; ++a) {
      for (int b = 0; b < 16; ++b) {
        if (!n->Get(BorderIndex(f, a, b)).Occludes()) return false;
      }
    }
  }
  return true;
}

void ChunkMesher::BuildMasks(const Voxel* v, const MeshInput& in) {
  std::memset(occ_, 0, sizeof(occ_));
  clearSlots_ = 0;
  bool anyClear = false;
  for (int y = 0; y < 16; ++y) {
    for (int z = 0; z < 16; ++z) {
      const RowBits b = ClassifyRow(v + VoxelIndex(0, y, z));
      occ_[y + 1][z + 1] = uint32_t{b.occludes} << 1;
      vis_[y][z] = b.drawn;
      clear_[y][z] = static_cast<uint16_t>(b.drawn & ~b.occludes);
      anyClear |= clear_[y][z] != 0;
    }
  }
  if (anyClear) {
    // Sort see-through cells by type so that faces between two of a kind cull by masks.
    std::memset(clearOf_, 0, sizeof(clearOf_));
    std::memset(clearSlow_, 0, sizeof(clearSlow_));
    for (int y = 0; y < 16; ++y) {
      for (int z = 0; z < 16; ++z) {
        uint16_t left = clear_[y][z];
        if (!left) continue;
        const Voxel* row = v + VoxelIndex(0, y, z);
        const TypeRow types = LoadTypes(row);
        while (left) {
          for (int slot = 0; slot < clearSlots_ && left; ++slot) {
            const uint16_t m = MatchType(types, row, clearType_[slot]) & left;
            clearOf_[slot][y][z] |= m;
            left &= static_cast<uint16_t>(~m);
          }
          if (!left) break;
          if (clearSlots_ == kClearSlots) {
            clearSlow_[y][z] |= left;
            break;
          }
          clearType_[clearSlots_++] = row[__builtin_ctz(left)].type;
        }
      }
    }
  }
  // Borders from the face neighbours: the y and z sides are whole rows of theirs, the x
  // sides one cell of each row. A uniform neighbour closes a side entirely or not at all.
  for (int f = 0; f < kFaceCount; ++f) {
    const Chunk* n = in.neighbours[f];
    if (!n || (n->IsUniform() && !n->UniformValue().Occludes())) continue;
    const Voxel* nv = n->Data();  // null: uniform and occluding
    if (f == kPosX || f == kNegX) {
      const int x = f == kNegX ? 15 : 0;
      const uint32_t bit = f == kNegX ? 1u : 1u << 17;
      for (int y = 0; y < 16; ++y) {
        for (int z = 0; z < 16; ++z) {
          if (!nv || nv[VoxelIndex(x, y, z)].Occludes()) occ_[y + 1][z + 1] |= bit;
        }
      }
      continue;
    }
    for (int b = 0; b < 16; ++b) {
      int row;
      uint32_t* dst;
      switch (f) {
        case kNegY:
          row = VoxelIndex(0, 15, b), dst = &occ_[0][b + 1];
          break;
        case kPosY:
          row = VoxelIndex(0, 0, b), dst = &occ_[17][b + 1];
          break;
        case kNegZ:
          row = VoxelIndex(0, b, 15), dst = &occ_[b + 1][0];
          break;
        default:
          row = VoxelIndex(0, b, 0), dst = &occ_[b + 1][17];
          break;
      }
      const uint32_t bits = nv ? ClassifyRow(nv + row).occludes : 0xFFFFu;
      *dst |= bits << 1;
    }
  }

  std::memset(masks_, 0, sizeof(masks_));
  for (int y = 0; y < 16; ++y) {
    for (int z = 0; z < 16; ++z) {
      const uint16_t drawn = vis_[y][z];
      if (!drawn) continue;
      const uint32_t o = occ_[y + 1][z + 1];
      uint16_t face[kFaceCount];
      face[kPosX] = drawn & ~static_cast<uint16_t>(o >> 2);
      face[kNegX] = drawn & ~static_cast<uint16_t>(o);
      face[kPosY] = drawn & ~static_cast<uint16_t>(occ_[y + 2][z + 1] >> 1);
      face[kNegY] = drawn & ~static_cast<uint16_t>(occ_[y][z + 1] >> 1);
      face[kPosZ] = drawn & ~static_cast<uint16_t>(occ_[y + 1][z + 2] >> 1);
      face[kNegZ] = drawn & ~static_cast<uint16_t>(occ_[y + 1][z] >> 1);
      if (clear_[y][z]) {
        // Between two cells of one see-through type (water in water) there is no face.
        for (int s = 0; s < clearSlots_; ++s) {
          const uint16_t t = clearOf_[s][y][z];
          if (!t) continue;
          face[kPosX] &= static_cast<uint16_t>(~(t & (t >> 1)));
          face[kNegX] &= static_cast<uint16_t>(~(t & (t << 1)));
          if (y < 15) face[kPosY] &= static_cast<uint16_t>(~(t & clearOf_[s][y + 1][z]));
          if (y > 0) face[kNegY] &= static_cast<uint16_t>(~(t & clearOf_[s][y - 1][z]));
          if (z < 15) face[kPosZ] &= static_cast<uint16_t>(~(t & clearOf_[s][y][z + 1]));
          if (z > 0) face[kNegZ] &= static_cast<uint16_t>(~(t & clearOf_[s][y][z - 1]));
        }
        // What the masks cannot see: neighbours across the chunk border, and types beyond
        // the slots. Both are rare, so they compare cell by cell.
        const uint16_t slow = clearSlow_[y][z];
        const uint16_t clear = clear_[y][z];
        const uint16_t edge[kFaceCount] = {static_cast<uint16_t>((clear & 0x8000) | slow),
                                           static_cast<uint16_t>((clear & 1) | slow),
                                           static_cast<uint16_t>(y == 15 ? clear : slow),
                                           static_cast<uint16_t>(y == 0 ? clear : slow),
                                           static_cast<uint16_t>(z == 15 ? clear : slow),
                                           static_cast<uint16_t>(z == 0 ? clear : slow)};
        for (int f = 0; f < kFaceCount; ++f) {
          for (uint16_t bits = face[f] & edge[f]; bits; bits &= bits - 1) {
            const int x = __builtin_ctz(bits);
            int nx = x + kFaceStep[f].x, ny = y + int(kFaceStep[f].y), nz = z + int(kFaceStep[f].z);
            Voxel n;
            if (static_cast<unsigned>(nx | ny | nz) < 16u) {
              n = v[VoxelIndex(nx, ny, nz)];
            } else if (const Chunk* c = in.neighbours[f]) {
              n = c->Get(nx & 15, ny & 15, nz & 15);
            }
            if (n.type == v[VoxelIndex(x, y, z)].type) {
              face[f] &= static_cast<uint16_t>(~(1u << x));
            }
          }
        }
      }
      masks_[kPosY][y][z] = face[kPosY];
      masks_[kNegY][y][z] = face[kNegY];
      masks_[kPosZ][z][y] = face[kPosZ];
      masks_[kNegZ][z][y] = face[kNegZ];
      for (int f = kPosX; f <= kNegX; ++f) {
        for (uint16_t bits = face[f]; bits; bits &= bits - 1) {
          const int x = __builtin_ctz(bits);
          masks_[f][x][y] |= static_cast<uint16_t>(1u << z);
        }
      }
    }
  }
}

template <int F>
void ChunkMesher::CollectFace(const Voxel* v, const MeshInput& in) {
  using A = FaceAxes<F>;
  size_t count = quadCount_, clearCount = clearQuads_;
  faceStart_[F] = count;
  Quad* out = quads_.data();
  const MeshPalette& palette = *in.palette;
  const Chunk& chunk = *in.chunk;
  const Chunk* across = in.neighbours[F];
  const bool tinted = !chunk.Tints().empty();
  const bool merge = mergeFaces;
  constexpr int kFront = A::kDir * kStride[A::kNormal];
  constexpr int kEdge = A::kDir > 0 ? 15 : 0;  // slice whose front lies outside
  constexpr int kWrap = (A::kDir > 0 ? -15 : 15) * kStride[A::kNormal];  // to the neighbour

  // Everything two faces must share to merge: type, the light in front, and the tint.
  auto keyAt = [&](int s, int r, int c) -> uint64_t {
    const int i = s * kStride[A::kNormal] + r * kStride[A::kRow] + c * kStride[A::kCol];
    uint8_t light;
    if (s != kEdge) {
      light = v[i + kFront].light;
    } else {
      light = across ? across->Get(i + kWrap).light : kSkyLight;
    }
    const uint32_t tint = tinted ? PackColor(chunk.TintAt(i)) : 0xFFFFFFFFu;
    return uint64_t{v[i].type} | uint64_t{light} << 8 | uint64_t{tint} << 16;
  };

  for (int s = 0; s < 16; ++s) {
    uint16_t(&mask)[16] = masks_[F][s];
    for (int r = 0; r < 16; ++r) {
      for (uint32_t bits = mask[r]; bits;) {
        const int c0 = __builtin_ctz(bits);
        const uint64_t key = keyAt(s, r, c0);
        int c1 = c0 + 1;
        if (merge) {
          while (c1 < 16 && (bits >> c1 & 1) && keyAt(s, r, c1) == key)
            ++c1;
        }
        const uint32_t run = ((1u << (c1 - c0)) - 1) << c0;
        bits &= ~run;
        uint32_t h = 1;
        if (merge) {
          for (int r2 = r + 1; r2 < 16 && (mask[r2] & run) == run; ++r2) {
            bool same = true;
            for (int c = c0; c < c1 && same; ++c)
              same = keyAt(s, r2, c) == key;
            if (!same) break;
            mask[r2] &= static_cast<uint16_t>(~run);
            ++h;
          }
        }
        const MeshPalette::Entry& pe = palette.types[key & 0xFF];
        const uint32_t tint = static_cast<uint32_t>(key >> 16);
        const uint32_t color =
            tint == 0xFFFFFFFFu ? pe.packed : PackColor(Multiply(pe.color, tint));
        clearCount += (color >> 24) < 255;  // alpha is the fourth byte
        const uint32_t tile = F == kPosY ? pe.tileTop : F == kNegY ? pe.tileBottom : pe.tileSide;
        out[count++] = {
            uint32_t(s) | uint32_t(r) << 8 | uint32_t(c0) << 16 | uint32_t(c1 - c0) << 24,
            h | uint32_t((key >> 8) & 0xFF) << 8 | tile << 16, color};
      }
    }
  }
  quadCount_ = count;
  clearQuads_ = clearCount;
}

template <int F>
void ChunkMesher::EmitFace(size_t begin, size_t end, size_t& opaqueAt, size_t& clearAt,
                           uint8_t* vertices) const {
  // A vertex is three words: position and face, light and tile, colour. Corners step along
  // the face's column axis (by width) and row axis (by height), in the order that keeps the
  // quad counter-clockwise seen from the front.
  using A = FaceAxes<F>;
  constexpr bool kReverse = F == kPosX || F == kPosY || F == kNegZ;
  constexpr int kPlaneShift = 8 * A::kNormal, kColShift = 8 * A::kCol, kRowShift = 8 * A::kRow;
  constexpr uint32_t kPlaneOffset = (F & 1) ? 0u : 1u;
  const Quad* quads = quads_.data();
  size_t opaque = opaqueAt, clear = clearAt;
  for (size_t i = begin; i < end; ++i) {
    const Quad q = quads[i];
    const size_t slot = (q.color >> 24) < 255 ? clear++ : opaque++;
    const uint32_t slice = q.place & 0xFF, row = (q.place >> 8) & 0xFF;
    const uint32_t col = (q.place >> 16) & 0xFF, width = q.place >> 24, height = q.look & 0xFF;
    const uint32_t base = (slice + kPlaneOffset) << kPlaneShift | col << kColShift |
                          row << kRowShift | uint32_t{F} << 24;
    const uint32_t du = width << kColShift, dv = height << kRowShift;
    uint32_t c0 = base, c1 = base + du, c2 = base + du + dv, c3 = base + dv;
    if (kReverse) {
      std::swap(c0, c3);
      std::swap(c1, c2);
    }
    const uint32_t s2 = ((q.look >> 8) & 0xFF) | (q.look & 0xFFFF0000u);  // light, 0, tile
    const uint32_t t = q.color;
    StoreQuad(vertices + slot * 4 * sizeof(MeshVertex), Words4{c0, s2, t, c1},
              Words4{s2, t, c2, s2}, Words4{t, c3, s2, t});
  }
  opaqueAt = opaque;
  clearAt = clear;
}

void ChunkMesher::Emit(ChunkMesh& out) {
  faceStart_[kFaceCount] = quadCount_;
  const size_t n = quadCount_;
  out.vertices.Resize(n * 4);
  out.indices.Resize(n * 6);
  out.opaqueIndexCount = static_cast<uint32_t>((n - clearQuads_) * 6);
  ++out.version;

  size_t opaqueAt = 0, clearAt = n - clearQuads_;
  uint8_t* verts = reinterpret_cast<uint8_t*>(out.vertices.data());
  const size_t* fs = faceStart_;
  EmitFace<kPosX>(fs[0], fs[1], opaqueAt, clearAt, verts);
  EmitFace<kNegX>(fs[1], fs[2], opaqueAt, clearAt, verts);
  EmitFace<kPosY>(fs[2], fs[3], opaqueAt, clearAt, verts);
  EmitFace<kNegY>(fs[3], fs[4], opaqueAt, clearAt, verts);
  EmitFace<kPosZ>(fs[4], fs[5], opaqueAt, clearAt, verts);
  EmitFace<kNegZ>(fs[5], fs[6], opaqueAt, clearAt, verts);
  FillQuadIndices(out.indices.data(), n);
}

void ChunkMesher::Build(const MeshInput& in, ChunkMesh& out) {
  quadCount_ = 0;
  clearQuads_ = 0;
  std::fill(std::begin(faceStart_), std::end(faceStart_), size_t{0});
  const Chunk& chunk = *in.chunk;
  const Voxel* v = chunk.Data();
  if (!v) {
    const Voxel u = chunk.UniformValue();
    if (!Drawn(u) || (u.Occludes() && HiddenUniform(in))) {
      Emit(out);
      return;
    }
    std::fill_n(expanded_.get(), kChunkVolume, u);
    v = expanded_.get();
  }
  BuildMasks(v, in);
  CollectFace<kPosX>(v, in);
  CollectFace<kNegX>(v, in);
  CollectFace<kPosY>(v, in);
  CollectFace<kNegY>(v, in);
  CollectFace<kPosZ>(v, in);
  CollectFace<kNegZ>(v, in);
  Emit(out);
}

}  // namespace voxel
