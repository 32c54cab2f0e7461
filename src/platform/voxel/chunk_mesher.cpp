#include "platform/voxel/chunk_mesher.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace voxel {

namespace {

constexpr uint8_t kSkyLight = kMaxLight << 4;  // what a missing neighbour's cell shows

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

// Eight 16-bit mask rows; GCC and Clang lower this to one vector register on every target.
typedef uint16_t Lanes __attribute__((vector_size(16)));
inline Lanes Load(const uint16_t* p) {
  Lanes l;
  std::memcpy(&l, p, sizeof(l));
  return l;
}
inline void Store(uint16_t* p, Lanes l) {
  std::memcpy(p, &l, sizeof(l));
}
typedef int16_t Counts __attribute__((vector_size(16)));  // what comparing Lanes gives
inline bool Any(Lanes l) {
  uint64_t w[2];
  std::memcpy(w, &l, sizeof(w));
  return (w[0] | w[1]) != 0;
}

// Sixteen rows, each culled by the occluders of the row beside it (`before` ahead of row 0 and
// `after` past row 15), with the rows' neighbours shifted in by lane shuffles: no row is
// stored and read back across lanes, which would stall the load.
inline void CullBeside(const uint16_t* drawn, const uint16_t* occ, uint16_t before, uint16_t after,
                       uint16_t* up, uint16_t* down) {
  const Lanes lo = Load(occ), hi = Load(occ + 8);
  Lanes b{}, a{};
  b[7] = before;
  a[0] = after;
  const Lanes upLo = __builtin_shufflevector(lo, hi, 1, 2, 3, 4, 5, 6, 7, 8);
  const Lanes upHi = __builtin_shufflevector(hi, a, 1, 2, 3, 4, 5, 6, 7, 8);
  const Lanes downLo = __builtin_shufflevector(b, lo, 7, 8, 9, 10, 11, 12, 13, 14);
  const Lanes downHi = __builtin_shufflevector(lo, hi, 7, 8, 9, 10, 11, 12, 13, 14);
  const Lanes dLo = Load(drawn), dHi = Load(drawn + 8);
  Store(up, dLo & ~upLo);
  Store(up + 8, dHi & ~upHi);
  Store(down, dLo & ~downLo);
  Store(down + 8, dHi & ~downHi);
}

uint32_t PackColor(Color32 c) {
  uint32_t w;
  std::memcpy(&w, &c, 4);
  return w;
}

Color32 UnpackColor(uint32_t w) {
  return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
          static_cast<uint8_t>(w >> 24)};
}

inline Color32 Multiply(Color32 a, Color32 b) {
  auto m = [](uint8_t p, uint8_t q) { return static_cast<uint8_t>((p * q + 127) / 255); };
  return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

}  // namespace

ChunkMesher::ChunkMesher()
    : expanded_(new Voxel[kChunkVolume]),
      flatLight_(new Voxel[kChunkVolume]),
      planes_(new MeshPlanes),
      tint_(new uint32_t[kChunkVolume]) {
  opaque_.Resize(kFaceCount * kChunkVolume);  // every face of every cell: the most there can be
  clear_.Resize(kFaceCount * kChunkVolume);
}

void ChunkMesher::Borders(const MeshInput& in) {
  for (int f = 0; f < kFaceCount; ++f) {
    uint16_t* o = borderOpaque_[f];
    uint16_t* d = borderDrawn_[f];
    const Chunk* n = in.neighbours[f];
    if (!n || n->IsUniform()) {
      const Voxel u = n ? n->UniformValue() : Voxel{};
      std::fill_n(o, 16, u.Occludes() ? 0xFFFF : 0);
      std::fill_n(d, 16, u.IsDrawn() ? 0xFFFF : 0);
      continue;
    }
    const ChunkMasks& m = *n->Masks();
    for (int a = 0; a < 16; ++a) {
      switch (f) {
        case kPosX:
          o[a] = m.opaqueT[a][0], d[a] = m.drawnT[a][0];
          break;
        case kNegX:
          o[a] = m.opaqueT[a][15], d[a] = m.drawnT[a][15];
          break;
        case kPosY:
          o[a] = m.opaque[0][a], d[a] = m.drawn[0][a];
          break;
        case kNegY:
          o[a] = m.opaque[15][a], d[a] = m.drawn[15][a];
          break;
        case kPosZ:
          o[a] = m.opaque[a][0], d[a] = m.drawn[a][0];
          break;
        default:
          o[a] = m.opaque[a][15], d[a] = m.drawn[a][15];
          break;
      }
    }
  }
}

const Voxel* ChunkMesher::FlatLight(uint8_t light) {
  if (flatLightValue_ != light) {
    Voxel cell;
    cell.light = light;
    std::fill_n(flatLight_.get(), kChunkVolume, cell);
    flatLightValue_ = light;
  }
  return flatLight_.get();
}

bool ChunkMesher::Hidden() const {
  for (const auto& side : borderOpaque_) {
    for (uint16_t row : side) {
      if (row != 0xFFFF) return false;
    }
  }
  return true;
}

void ChunkMesher::FaceMasks(const ChunkMasks& m) {
  for (int y = 0; y < 16; ++y) {
    const uint16_t* above = y < 15 ? m.opaque[y + 1] : borderOpaque_[kPosY];
    const uint16_t* below = y > 0 ? m.opaque[y - 1] : borderOpaque_[kNegY];
    for (int h = 0; h < 16; h += 8) {
      const Lanes d = Load(m.drawn[y] + h);
      Store(face_[kPosY][y] + h, d & ~Load(above + h));
      Store(face_[kNegY][y] + h, d & ~Load(below + h));
    }
    CullBeside(m.drawn[y], m.opaque[y], borderOpaque_[kNegZ][y], borderOpaque_[kPosZ][y],
               face_[kPosZ][y], face_[kNegZ][y]);
    CullBeside(m.drawnT[y], m.opaqueT[y], borderOpaque_[kNegX][y], borderOpaque_[kPosX][y],
               face_[kPosX][y], face_[kNegX][y]);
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
inline uint32_t Equal(TypeRow a, TypeRow b) {
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
}
inline TypeRow Next(TypeRow a) {  // lane x holds lane x + 1
  return _mm_srli_si128(a, 1);
}
inline TypeRow Previous(TypeRow a) {
  return _mm_slli_si128(a, 1);
}
#else
struct TypeRow {
  uint8_t t[16];
};
inline TypeRow LoadTypes(const Voxel* row) {
  TypeRow r;
  for (int x = 0; x < 16; ++x)
    r.t[x] = row[x].type;
  return r;
}
inline uint32_t Equal(TypeRow a, TypeRow b) {
  uint32_t m = 0;
  for (int x = 0; x < 16; ++x)
    m |= uint32_t{a.t[x] == b.t[x]} << x;
  return m;
}
inline TypeRow Next(TypeRow a) {
  TypeRow r{};
  std::memcpy(r.t, a.t + 1, 15);
  return r;
}
inline TypeRow Previous(TypeRow a) {
  TypeRow r{};
  std::memcpy(r.t + 1, a.t, 15);
  return r;
}
#endif

// Between two see-through cells of one type (water in water) there is no face. The masks only
// know that both are see-through, so those rows compare their type bytes, sixteen at a time.
void ChunkMesher::CullSameType(const ChunkMasks& m, const Voxel* v, const MeshInput& in) {
  uint16_t clear[16][16];  // [y][z], bit x
  for (int y = 0; y < 16; ++y)
    for (int h = 0; h < 16; h += 8)
      Store(clear[y] + h, Load(m.drawn[y] + h) & ~Load(m.opaque[y] + h));
  TypeRow types[16][16];
  for (int y = 0; y < 16; ++y)
    for (int z = 0; z < 16; ++z)
      if (clear[y][z]) types[y][z] = LoadTypes(v + VoxelIndex(0, y, z));
  auto cull = [](uint16_t& face, uint32_t bits) { face &= static_cast<uint16_t>(~bits); };
  for (int y = 0; y < 16; ++y) {
    for (int z = 0; z < 16; ++z) {
      const uint32_t c = clear[y][z];
      if (!c) continue;
      const TypeRow t = types[y][z];
      // Along x inside the row; the x faces are kept by x, one bit a row.
      const uint32_t east = c & (c >> 1) & Equal(t, Next(t)) & 0x7FFF;
      const uint32_t west = c & (c << 1) & Equal(t, Previous(t)) & 0xFFFE;
      for (uint32_t b = east; b; b &= b - 1)
        cull(face_[kPosX][y][__builtin_ctz(b)], 1u << z);
      for (uint32_t b = west; b; b &= b - 1)
        cull(face_[kNegX][y][__builtin_ctz(b)], 1u << z);
      if (y < 15 && clear[y + 1][z])
        cull(face_[kPosY][y][z], c & clear[y + 1][z] & Equal(t, types[y + 1][z]));
      if (y > 0 && clear[y - 1][z])
        cull(face_[kNegY][y][z], c & clear[y - 1][z] & Equal(t, types[y - 1][z]));
      if (z < 15 && clear[y][z + 1])
        cull(face_[kPosZ][y][z], c & clear[y][z + 1] & Equal(t, types[y][z + 1]));
      if (z > 0 && clear[y][z - 1])
        cull(face_[kNegZ][y][z], c & clear[y][z - 1] & Equal(t, types[y][z - 1]));
    }
  }
  // Across the borders, the pairs with a see-through cell next door compare one by one.
  for (int f = 0; f < kFaceCount; ++f) {
    const Chunk* n = in.neighbours[f];
    if (!n) continue;
    const bool xFace = f == kPosX || f == kNegX, yFace = f == kPosY || f == kNegY;
    const int edge = (f & 1) ? 0 : 15;  // this chunk's layer on that side
    for (int a = 0; a < 16; ++a) {
      const uint32_t next = borderDrawn_[f][a] & ~borderOpaque_[f][a];
      if (!next) continue;
      // x borders: a is y, bits are z; y borders: a is z, bits x; z borders: a is y, bits x.
      uint16_t& face = xFace ? face_[f][a][edge] : yFace ? face_[f][edge][a] : face_[f][a][edge];
      uint32_t pairs = next & face;
      if (!xFace) pairs &= yFace ? clear[edge][a] : clear[a][edge];
      for (; pairs; pairs &= pairs - 1) {
        const int b = __builtin_ctz(pairs);
        const int x = xFace ? edge : b, y = yFace ? edge : a, z = xFace ? b : yFace ? a : edge;
        if (xFace && !(clear[y][z] >> x & 1)) continue;
        const Voxel there = n->Get((x + int(kFaceStep[f].x)) & 15, (y + int(kFaceStep[f].y)) & 15,
                                   (z + int(kFaceStep[f].z)) & 15);
        if (there.type == v[VoxelIndex(x, y, z)].type) cull(face, 1u << b);
      }
    }
  }
}

template <int F, bool kTinted>
void ChunkMesher::CollectFace(const Voxel* v, const MeshInput& in) {
  using A = FaceAxes<F>;
  constexpr bool kSliceMajor = A::kNormal == 1;
  // Which slices show anything at all, and how many rows do.
  uint32_t slices = 0;
  Counts empty{};  // minus the empty rows, by lane
  if (kSliceMajor) {
    for (int s = 0; s < 16; ++s) {
      const Lanes lo = Load(face_[F][s]), hi = Load(face_[F][s] + 8);
      empty += (lo == 0) + (hi == 0);
      slices |= uint32_t{Any(lo | hi)} << s;
    }
  } else {
    Lanes lo{}, hi{};
    for (int r = 0; r < 16; ++r) {
      const Lanes a = Load(face_[F][r]), b = Load(face_[F][r] + 8);
      empty += (a == 0) + (b == 0);
      lo |= a;
      hi |= b;
    }
    for (int s = 0; s < 8; ++s)
      slices |= uint32_t{lo[s] != 0} << s | uint32_t{hi[s] != 0} << (s + 8);
  }
  faceStart_[RangeOf(F)] = static_cast<uint32_t>(opaqueCount_);
  if (!slices) return;
  // Faces on three rows in four or more (random fill, a checkerboard) are read from the planes,
  // filled once for the whole chunk; the fewer rows of a surface are read from the cells row by
  // row (filling the planes, which reads every cell, costs more there than it saves).
  int emptyRows = 0;
  for (int k = 0; k < 8; ++k)
    emptyRows -= empty[k];
  if (!kTinted && emptyRows <= 64) {
    if (!planesFilled_) {
      planes_->Fill(v, in.neighbours, kSkyLight);
      planesFilled_ = true;
    }
    CollectRows<F, false, true>(slices, v, in);
  } else {
    CollectRows<F, kTinted, false>(slices, v, in);
  }
}

// Takes a direction's faces apart into quads, slice by slice. Which neighbouring faces merge
// (equal type, light in front and tint) is found for whole rows first, from the rows' type and
// light bytes, so that the quads come out of bit arithmetic with few branches.
template <int F, bool kTinted, bool kPlanes>
void ChunkMesher::CollectRows(uint32_t slices, const Voxel* v, const MeshInput& in) {
  using A = FaceAxes<F>;
  constexpr bool kSliceMajor = A::kNormal == 1;
  constexpr int kSliceStep = kStride[A::kNormal], kRowStep = kStride[A::kRow],
                kColStep = kStride[A::kCol];
  constexpr int kFront = A::kDir * kSliceStep;
  constexpr int kEdge = A::kDir > 0 ? 15 : 0;                   // slice whose front lies outside
  constexpr int kWrap = (A::kDir > 0 ? -15 : 15) * kSliceStep;  // to the neighbour
  constexpr int kTail = F == kPosY ? 0 : F == kNegY ? 2 : 1;    // the palette's top/side/bottom
  auto mask = [this](int s, int r) -> uint16_t& {
    return kSliceMajor ? face_[F][s][r] : face_[F][r][s];
  };

  // Without the planes, the rows are read from the cells: a voxel's type is its first byte and
  // its light the second. The light in front of the edge slice comes from the neighbour, read
  // with the same strides.
  const Voxel* edgeCells = nullptr;
  if (!kPlanes && (slices >> kEdge & 1)) {
    const Chunk* n = in.neighbours[F];
    edgeCells =
        (n && !n->IsUniform() ? n->Data() : FlatLight(n ? n->UniformValue().light : kSkyLight)) +
        kEdge * kSliceStep + kWrap;
  }
  alignas(16) uint8_t rowTypes[16][16], rowLights[16][16];
  const MeshPlanes& p = *planes_;
  auto types = [&](int s, int r) -> const uint8_t* {
    if (!kPlanes) return rowTypes[r];
    return A::kNormal == 0 ? p.typeT[r][s] : A::kNormal == 1 ? p.type[s][r] : p.type[r][s];
  };
  auto lights = [&](int s, int r) -> const uint8_t* {
    if (!kPlanes) return rowLights[r];
    return A::kNormal == 0   ? p.lightT[r][s + A::kDir + 1]
           : A::kNormal == 1 ? p.light[s + A::kDir + 1][r + 1]
                             : p.light[r + 1][s + A::kDir + 1];
  };
  auto readRow = [&](int s, int r) {
    const Voxel* cells = v + s * kSliceStep + r * kRowStep;
    const Voxel* front = (s == kEdge ? edgeCells + r * kRowStep : cells + kFront);
    if (kColStep == 1) {
      SplitRow(cells, rowTypes[r], nullptr);
      SplitRow(front, nullptr, rowLights[r]);
    } else {
      for (int c = 0; c < 16; ++c) {
        rowTypes[r][c] = cells[c * kColStep].type;
        rowLights[r][c] = front[c * kColStep].light;
      }
    }
  };

  const MeshPalette& palette = *in.palette;
  const uint32_t* tint = tint_.get();
  PackedQuad* opaque = opaque_.data();
  PackedQuad* clear = clear_.data();
  size_t opaqueCount = opaqueCount_, clearCount = clearCount_;
  auto emit = [&](uint32_t place, uint8_t type, int index) {
    uint64_t tail = palette.types[type].quadTail[kTail];
    if (kTinted && tint[index] != 0xFFFFFFFFu) {
      tail = (tail & ~uint64_t{0xFFFFFFFF}) |
             PackColor(Multiply(palette.types[type].color, UnpackColor(tint[index])));
    }
    PackedQuad* q;
    if (__builtin_expect((tail >> 24 & 0xFF) == 0xFF, 1)) {
      q = opaque + opaqueCount++;
    } else {
      q = clear + clearCount++;
    }
    q->place = place;
    std::memcpy(reinterpret_cast<unsigned char*>(q) + offsetof(PackedQuad, color), &tail,
                sizeof(tail));
  };
  const bool merge = mergeFaces;

  for (; slices; slices &= slices - 1) {
    const int s = __builtin_ctz(slices);
    const int sliceIndex = s * kSliceStep;
    if (!kPlanes) {
      for (int r = 0; r < 16; ++r)
        if (mask(s, r)) readRow(s, r);
    }
    // Bit c of across[r]: the faces at c and c + 1 of row r merge; of down[r]: the faces at c
    // of rows r and r + 1.
    uint32_t across[16], down[16];
    if (merge) {
      uint32_t next = mask(s, 0);
      for (int r = 0; r < 16; ++r) {
        const uint32_t bits = next;
        next = r < 15 ? mask(s, r + 1) : 0;
        across[r] = down[r] = 0;
        if (!bits) continue;
        const uint8_t *t = types(s, r), *l = lights(s, r);
        across[r] = bits & (bits >> 1) & EqualToNext(t) & EqualToNext(l);
        if (next) {
          down[r] = bits & next & EqualLanes(t, types(s, r + 1)) & EqualLanes(l, lights(s, r + 1));
        }
        if (kTinted) {
          const int row = sliceIndex + r * kRowStep;
          for (uint32_t b = across[r]; b; b &= b - 1) {
            const int i = row + __builtin_ctz(b) * kColStep;
            if (tint[i] != tint[i + kColStep]) across[r] &= ~(b & -b);
          }
          for (uint32_t b = down[r]; b; b &= b - 1) {
            const int i = row + __builtin_ctz(b) * kColStep;
            if (tint[i] != tint[i + kRowStep]) down[r] &= ~(b & -b);
          }
        }
      }
    }
    const uint32_t sliceBits = uint32_t(s) << (4 * A::kNormal) | uint32_t{F} << 20;
    for (int r = 0; r < 16; ++r) {
      uint32_t bits = mask(s, r);
      if (!bits) continue;
      const uint8_t *t = types(s, r), *l = lights(s, r);
      const int row = sliceIndex + r * kRowStep;
      const uint32_t rowBits = sliceBits | uint32_t(r) << (4 * A::kRow);
      if (!merge || !((across[r] | down[r]) & bits)) {
        do {  // no face of this row merges: one quad each
          const int c = __builtin_ctz(bits);
          bits &= bits - 1;
          emit(rowBits | uint32_t(c) << (4 * A::kCol) | uint32_t{l[c]} << 24, t[c],
               row + c * kColStep);
        } while (bits);
        continue;
      }
      do {
        const int c0 = __builtin_ctz(bits);
        const int c1 = c0 + 1 + __builtin_ctz(~((across[r] & (bits >> 1)) >> c0));
        const uint32_t run = ((1u << (c1 - c0)) - 1) << c0;
        bits &= ~run;
        int r1 = r + 1;
        for (; r1 < 16 && (down[r1 - 1] & mask(s, r1) & run) == run; ++r1)
          mask(s, r1) &= static_cast<uint16_t>(~run);
        emit(rowBits | uint32_t(c0) << (4 * A::kCol) | uint32_t(c1 - c0 - 1) << 12 |
                 uint32_t(r1 - r - 1) << 16 | uint32_t{l[c0]} << 24,
             t[c0], row + c0 * kColStep);
      } while (bits);
    }
  }
  opaqueCount_ = opaqueCount;
  clearCount_ = clearCount;
}

template <bool kTinted>
void ChunkMesher::CollectAll(const Voxel* v, const MeshInput& in) {
  static_assert(kRangeOrder[0] == kPosX && kRangeOrder[1] == kPosY && kRangeOrder[2] == kPosZ &&
                kRangeOrder[3] == kNegX && kRangeOrder[4] == kNegY && kRangeOrder[5] == kNegZ);
  CollectFace<kPosX, kTinted>(v, in);
  CollectFace<kPosY, kTinted>(v, in);
  CollectFace<kPosZ, kTinted>(v, in);
  CollectFace<kNegX, kTinted>(v, in);
  CollectFace<kNegY, kTinted>(v, in);
  CollectFace<kNegZ, kTinted>(v, in);
}

void ChunkMesher::Build(const MeshInput& in, ChunkMesh& out) {
  opaqueCount_ = clearCount_ = 0;
  planesFilled_ = false;
  std::fill(std::begin(faceStart_), std::end(faceStart_), 0u);
  const Chunk& chunk = *in.chunk;
  const Voxel* v = chunk.Data();
  const ChunkMasks* masks = chunk.Masks();
  bool shows = true;
  if (!v) {
    const Voxel u = chunk.UniformValue();
    shows = u.IsDrawn();
    if (shows) {
      Borders(in);
      shows = !(u.Occludes() && Hidden());
    }
    if (shows) {
      std::fill_n(expanded_.get(), kChunkVolume, u);
      v = expanded_.get();
      std::memset(uniform_.opaque, u.Occludes() ? 0xFF : 0, sizeof(uniform_.opaque));
      std::memset(uniform_.drawn, 0xFF, sizeof(uniform_.drawn));
      std::memcpy(uniform_.opaqueT, uniform_.opaque, sizeof(uniform_.opaque));
      std::memcpy(uniform_.drawnT, uniform_.drawn, sizeof(uniform_.drawn));
      masks = &uniform_;
    }
  } else {
    Lanes drawn{};  // a chunk of air and models, lit, shows no faces
    for (int y = 0; y < 16; ++y)
      for (int h = 0; h < 16; h += 8)
        drawn |= Load(masks->drawn[y] + h);
    shows = Any(drawn);
    if (shows) Borders(in);
  }
  if (shows) {
    FaceMasks(*masks);
    Lanes clear{};
    for (int y = 0; y < 16; ++y)
      for (int h = 0; h < 16; h += 8)
        clear |= Load(masks->drawn[y] + h) & ~Load(masks->opaque[y] + h);
    if (Any(clear)) CullSameType(*masks, v, in);
    if (chunk.Tints().empty()) {
      CollectAll<false>(v, in);
    } else {
      std::fill_n(tint_.get(), kChunkVolume, 0xFFFFFFFFu);
      for (const TintEntry& t : chunk.Tints())
        tint_[t.index] = PackColor(t.color);
      CollectAll<true>(v, in);
    }
  }
  faceStart_[kFaceCount] = static_cast<uint32_t>(opaqueCount_);

  out.quads.Resize(opaqueCount_ + clearCount_);
  if (opaqueCount_)
    std::memcpy(out.quads.data(), opaque_.data(), opaqueCount_ * sizeof(PackedQuad));
  if (clearCount_) {
    std::memcpy(out.quads.data() + opaqueCount_, clear_.data(), clearCount_ * sizeof(PackedQuad));
  }
  std::copy(std::begin(faceStart_), std::end(faceStart_), out.faceStart.begin());
  ++out.version;
}

}  // namespace voxel
