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
  // Face 3, for example, has normal axis 1 and direction -1: it looks down y, with its columns
  // along x and its rows along z.
  static constexpr int kNormal = F / 2;
  static constexpr int kCol = kNormal == 0 ? 2 : 0;
  static constexpr int kRow = kNormal == 1 ? 2 : 1;
  static constexpr int kDir = (F & 1) ? -1 : 1;
};
// Cells run along x first, then z, then y, so the sixteen cells of an x row lie side by side and
// can be loaded together.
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

// The rows beside each of sixteen rows, r + 1 in `up` (`after` past row 15) and r - 1 in
// `down` (`before` ahead of row 0), moved across lanes in registers: a row stored and read back
// across lanes would stall the load.
struct Beside {
  Lanes upLo, upHi, downLo, downHi;
  Beside(const uint16_t* rows, uint16_t before, uint16_t after) {
    const Lanes lo = Load(rows), hi = Load(rows + 8);
#if defined(__SSE2__)
    // Byte shifts and one word insert each: SSE2 has no two-register lane shuffle.
    const __m128i l = reinterpret_cast<__m128i>(lo), h = reinterpret_cast<__m128i>(hi);
    upLo = reinterpret_cast<Lanes>(_mm_or_si128(_mm_srli_si128(l, 2), _mm_slli_si128(h, 14)));
    upHi = reinterpret_cast<Lanes>(_mm_insert_epi16(_mm_srli_si128(h, 2), after, 7));
    downLo = reinterpret_cast<Lanes>(_mm_insert_epi16(_mm_slli_si128(l, 2), before, 0));
    downHi = reinterpret_cast<Lanes>(_mm_or_si128(_mm_slli_si128(h, 2), _mm_srli_si128(l, 14)));
#else
    Lanes b{}, a{};
    b[7] = before;
    a[0] = after;
    upLo = __builtin_shufflevector(lo, hi, 1, 2, 3, 4, 5, 6, 7, 8);
    upHi = __builtin_shufflevector(hi, a, 1, 2, 3, 4, 5, 6, 7, 8);
    downLo = __builtin_shufflevector(b, lo, 7, 8, 9, 10, 11, 12, 13, 14);
    downHi = __builtin_shufflevector(lo, hi, 7, 8, 9, 10, 11, 12, 13, 14);
#endif
  }
};

// Sixteen rows, each culled by the occluders of the row beside it.
inline void CullBeside(const uint16_t* drawn, const uint16_t* occ, uint16_t before, uint16_t after,
                       uint16_t* up, uint16_t* down) {
  const Beside n(occ, before, after);
  const Lanes dLo = Load(drawn), dHi = Load(drawn + 8);
  Store(up, dLo & ~n.upLo);
  Store(up + 8, dHi & ~n.upHi);
  Store(down, dLo & ~n.downLo);
  Store(down + 8, dHi & ~n.downHi);
}

// Takes out of sixteen rows of faces those of see-through cells whose neighbour in the row
// beside is see-through too (of the same type, the caller knows).
inline void CullClearBeside(const uint16_t* clear, uint16_t* up, uint16_t* down) {
  const Beside n(clear, 0, 0);
  const Lanes cLo = Load(clear), cHi = Load(clear + 8);
  Store(up, Load(up) & ~(cLo & n.upLo));
  Store(up + 8, Load(up + 8) & ~(cHi & n.upHi));
  Store(down, Load(down) & ~(cLo & n.downLo));
  Store(down + 8, Load(down + 8) & ~(cHi & n.downHi));
}

// Bit k: lane k of the sixteen in lo and hi is not zero.
inline uint32_t NonZeroLanes(Lanes lo, Lanes hi) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i l = _mm_cmpeq_epi16(reinterpret_cast<__m128i>(lo), zero);
  const __m128i h = _mm_cmpeq_epi16(reinterpret_cast<__m128i>(hi), zero);
  return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(l, h))) & 0xFFFF;
#else
  uint32_t bits = 0;
  for (int k = 0; k < 8; ++k)
    bits |= uint32_t{lo[k] != 0} << k | uint32_t{hi[k] != 0} << (k + 8);
  return bits;
#endif
}

// Copies slice s of a direction's faces to the sixteen rows; bit r of the result: row r shows
// a face. A slice lies in one [s] row of the masks or, across them, in
// column s, which is put together in registers: sixteen word stores read back as two vectors
// would stall the loads.
template <bool kSliceMajor>
inline uint32_t SliceRows(const uint16_t (&faces)[16][16], int s, uint16_t* rows) {
  Lanes lo, hi;
  if (kSliceMajor) {
    lo = Load(faces[s]);
    hi = Load(faces[s] + 8);
  } else {
#if defined(__SSE2__)
    __m128i l = _mm_cvtsi32_si128(faces[0][s]), h = _mm_cvtsi32_si128(faces[8][s]);
    l = _mm_insert_epi16(l, faces[1][s], 1);
    h = _mm_insert_epi16(h, faces[9][s], 1);
    l = _mm_insert_epi16(l, faces[2][s], 2);
    h = _mm_insert_epi16(h, faces[10][s], 2);
    l = _mm_insert_epi16(l, faces[3][s], 3);
    h = _mm_insert_epi16(h, faces[11][s], 3);
    l = _mm_insert_epi16(l, faces[4][s], 4);
    h = _mm_insert_epi16(h, faces[12][s], 4);
    l = _mm_insert_epi16(l, faces[5][s], 5);
    h = _mm_insert_epi16(h, faces[13][s], 5);
    l = _mm_insert_epi16(l, faces[6][s], 6);
    h = _mm_insert_epi16(h, faces[14][s], 6);
    l = _mm_insert_epi16(l, faces[7][s], 7);
    h = _mm_insert_epi16(h, faces[15][s], 7);
    lo = reinterpret_cast<Lanes>(l);
    hi = reinterpret_cast<Lanes>(h);
#else
    for (int r = 0; r < 8; ++r) {
      lo[r] = faces[r][s];
      hi[r] = faces[r + 8][s];
    }
#endif
  }
  Store(rows, lo);
  Store(rows + 8, hi);
  return NonZeroLanes(lo, hi);
}

// A slice's sixteen rows of merge bits, to ask how many rows from r on hold a whole run.
struct RowRun {
#if defined(__SSE2__)
  explicit RowRun(const uint16_t* rows)
      : lo(_mm_load_si128(reinterpret_cast<const __m128i*>(rows))),
        hi(_mm_load_si128(reinterpret_cast<const __m128i*>(rows) + 1)) {}
  // The rows from r on that hold every bit of `run`, up to the first that does not; row 15
  // holds none. One compare of all sixteen rows, no branch.
  int Height(uint32_t run, int r) const {
    const __m128i m = _mm_set1_epi16(static_cast<int16_t>(run));
    const uint32_t holding = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(
        _mm_cmpeq_epi16(_mm_and_si128(lo, m), m), _mm_cmpeq_epi16(_mm_and_si128(hi, m), m))));
    return __builtin_ctz(~(holding >> r));
  }
  // Takes `run` out of rows (r, r + count] of the sixteen at `rows`, without a branch. The
  // rows are rewritten whole, at the same place each time, so that reading them back (whole
  // or one row) never waits for stores that overlap it only in part.
  static void Clear(uint16_t* rows, uint32_t run, int r, int count) {
    const __m128i m = _mm_set1_epi16(static_cast<int16_t>(run));
    const __m128i from = _mm_set1_epi16(static_cast<int16_t>(r));
    const __m128i to = _mm_set1_epi16(static_cast<int16_t>(r + count + 1));
    const __m128i laneLo = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i laneHi = _mm_setr_epi16(8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i lo =
        _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi16(laneLo, from), _mm_cmplt_epi16(laneLo, to)), m);
    const __m128i hi =
        _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi16(laneHi, from), _mm_cmplt_epi16(laneHi, to)), m);
    __m128i* p = reinterpret_cast<__m128i*>(rows);
    _mm_store_si128(p, _mm_andnot_si128(lo, _mm_load_si128(p)));
    _mm_store_si128(p + 1, _mm_andnot_si128(hi, _mm_load_si128(p + 1)));
  }
  __m128i lo, hi;
#else
  explicit RowRun(const uint16_t* rows) : rows_(rows) {}
  int Height(uint32_t run, int r) const {
    int height = 0;
    while ((rows_[r + height] & run) == run)
      ++height;
    return height;
  }
  static void Clear(uint16_t* rows, uint32_t run, int r, int count) {
    for (int k = r + 1; k <= r + count; ++k)
      rows[k] = static_cast<uint16_t>(rows[k] & ~run);
  }
  const uint16_t* rows_;
#endif
};

// The row of sixteen cells a z row apart (a column along z) at `cells`, with the lights of
// those at `front`. Put together in registers: sixteen byte stores read back as one row would
// stall the load.
inline FaceRow ReadFaceColumn(const Voxel* cells, const Voxel* front) {
  FaceRow row;
#if defined(__SSE2__)
  auto gather = [](const uint8_t* first) {
    constexpr int kStep = kChunkSize * sizeof(Voxel);
    auto pair = [&](int z) { return first[z * kStep] | first[(z + 1) * kStep] << 8; };
    __m128i w = _mm_cvtsi32_si128(pair(0));
    w = _mm_insert_epi16(w, pair(2), 1);
    w = _mm_insert_epi16(w, pair(4), 2);
    w = _mm_insert_epi16(w, pair(6), 3);
    w = _mm_insert_epi16(w, pair(8), 4);
    w = _mm_insert_epi16(w, pair(10), 5);
    w = _mm_insert_epi16(w, pair(12), 6);
    w = _mm_insert_epi16(w, pair(14), 7);
    return w;
  };
  row.types = gather(&cells->type);
  row.lights = gather(&front->light);
#else
  for (int z = 0; z < 16; ++z) {
    row.types[z] = cells[z * kChunkSize].type;
    row.lights[z] = front[z * kChunkSize].light;
  }
#endif
  return row;
}

uint32_t PackColor(Color32 c) {
  uint32_t w;
  std::memcpy(&w, &c, 4);
  return w;
}

Color32 UnpackColor(uint32_t w) {
  // The lowest byte comes out first, which matches PackColor's byte copy on a little-endian
  // target.
  return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w >> 16),
          static_cast<uint8_t>(w >> 24)};
}

inline Color32 Multiply(Color32 a, Color32 b) {
  // Adding 127 rounds to the nearest value, so a factor of 255 changes nothing: 128 * 255 + 127 =
  // 32767, and 32767 / 255 gives 128.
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
    // The layer that touches this chunk: the y sides are whole [z] rows, the others a column.
    auto column = [&](const uint16_t(&opaque)[16][16], const uint16_t(&drawn)[16][16], int k) {
      for (int a = 0; a < 16; ++a) {
        o[a] = opaque[a][k];
        d[a] = drawn[a][k];
      }
    };
    switch (f) {
      case kPosX:
        column(m.opaqueT, m.drawnT, 0);
        break;
      case kNegX:
        column(m.opaqueT, m.drawnT, 15);
        break;
      case kPosY:
      case kNegY:
        std::memcpy(o, m.opaque[f == kPosY ? 0 : 15], sizeof(borderOpaque_[f]));
        std::memcpy(d, m.drawn[f == kPosY ? 0 : 15], sizeof(borderDrawn_[f]));
        break;
      case kPosZ:
        column(m.opaque, m.drawn, 0);
        break;
      default:
        column(m.opaque, m.drawn, 15);
        break;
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

// Reads what Borders left, so that must run first. For an opaque uniform chunk a true result means
// no face can show.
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
inline TypeRow SameType(uint8_t type) {
  return _mm_set1_epi8(static_cast<char>(type));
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
inline TypeRow SameType(uint8_t type) {
  TypeRow r;
  std::memset(r.t, type, 16);
  return r;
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
  uint32_t clearRows[16];  // [y], bit z: the row holds a see-through cell
  for (int y = 0; y < 16; ++y) {
    const Lanes lo = Load(m.drawn[y]) & ~Load(m.opaque[y]);
    const Lanes hi = Load(m.drawn[y] + 8) & ~Load(m.opaque[y] + 8);
    Store(clear[y], lo);
    Store(clear[y] + 8, hi);
    clearRows[y] = NonZeroLanes(lo, hi);
  }
  // Whether every see-through cell is of the first one's type.
  int firstY = 0;
  while (!clearRows[firstY])
    ++firstY;
  const int firstZ = __builtin_ctz(clearRows[firstY]);
  const TypeRow first =
      SameType(v[VoxelIndex(__builtin_ctz(clear[firstY][firstZ]), firstY, firstZ)].type);
  uint32_t others = 0;
  for (int y = firstY; y < 16; ++y) {
    for (uint32_t b = clearRows[y]; b; b &= b - 1) {
      const int z = __builtin_ctz(b);
      others |= ~Equal(LoadTypes(v + VoxelIndex(0, y, z)), first) & clear[y][z];
    }
  }
  const bool oneType = others == 0;
  auto cull = [](uint16_t& face, uint32_t bits) { face &= static_cast<uint16_t>(~bits); };
  if (oneType) {
    // All of one type (leaves, or water): a see-through pair is a same-type pair, and the
    // rows cull as whole masks.
    for (int y = 0; y < 16; ++y) {
      for (int h = 0; h < 16; h += 8) {
        const Lanes c = Load(clear[y] + h);
        if (y < 15)
          Store(face_[kPosY][y] + h, Load(face_[kPosY][y] + h) & ~(c & Load(clear[y + 1] + h)));
        if (y > 0)
          Store(face_[kNegY][y] + h, Load(face_[kNegY][y] + h) & ~(c & Load(clear[y - 1] + h)));
      }
      CullClearBeside(clear[y], face_[kPosZ][y], face_[kNegZ][y]);
      uint16_t clearT[16];  // [x], bit z
      for (int h = 0; h < 16; h += 8)
        Store(clearT + h, Load(m.drawnT[y] + h) & ~Load(m.opaqueT[y] + h));
      CullClearBeside(clearT, face_[kPosX][y], face_[kNegX][y]);
    }
  } else {
    TypeRow types[16][16];
    for (int y = 0; y < 16; ++y)
      for (uint32_t b = clearRows[y]; b; b &= b - 1)
        types[y][__builtin_ctz(b)] = LoadTypes(v + VoxelIndex(0, y, __builtin_ctz(b)));
    for (int y = 0; y < 16; ++y) {
      for (uint32_t b = clearRows[y]; b; b &= b - 1) {
        const int z = __builtin_ctz(b);
        const uint32_t c = clear[y][z];
        const TypeRow t = types[y][z];
        // Along x inside the row; the x faces are kept by x, one bit a row.
        const uint32_t east = c & (c >> 1) & Equal(t, Next(t)) & 0x7FFF;
        const uint32_t west = c & (c << 1) & Equal(t, Previous(t)) & 0xFFFE;
        for (uint32_t k = east; k; k &= k - 1)
          cull(face_[kPosX][y][__builtin_ctz(k)], 1u << z);
        for (uint32_t k = west; k; k &= k - 1)
          cull(face_[kNegX][y][__builtin_ctz(k)], 1u << z);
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
  }
  // Across the borders, the pairs with a see-through cell next door compare one by one.
  for (int f = 0; f < kFaceCount; ++f) {
    const Chunk* n = in.neighbours[f];
    if (!n) continue;
    const bool xFace = f == kPosX || f == kNegX, yFace = f == kPosY || f == kNegY;
    const int edge = (f & 1) ? 0 : 15;  // this chunk's layer on that side
    const uint32_t open = NonZeroLanes(Load(borderDrawn_[f]) & ~Load(borderOpaque_[f]),
                                       Load(borderDrawn_[f] + 8) & ~Load(borderOpaque_[f] + 8));
    for (uint32_t k = open; k; k &= k - 1) {
      const int a = __builtin_ctz(k);
      const uint32_t next = borderDrawn_[f][a] & ~borderOpaque_[f][a];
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
    slices = NonZeroLanes(lo, hi);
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
  const MeshPlanes& p = *planes_;
  auto types = [&](int s, int r) -> const uint8_t* {
    return A::kNormal == 0 ? p.typeT[r][s] : A::kNormal == 1 ? p.type[s][r] : p.type[r][s];
  };
  auto lights = [&](int s, int r) -> const uint8_t* {
    return A::kNormal == 0   ? p.lightT[r][s + A::kDir + 1]
           : A::kNormal == 1 ? p.light[s + A::kDir + 1][r + 1]
                             : p.light[r + 1][s + A::kDir + 1];
  };
  auto cellsOf = [&](int s, int r) { return v + s * kSliceStep + r * kRowStep; };
  auto frontOf = [&](int s, int r) {
    return s == kEdge ? edgeCells + r * kRowStep : cellsOf(s, r) + kFront;
  };
  auto readRow = [&](int s, int r) {
    if (kPlanes) return LoadFaceRow(types(s, r), lights(s, r));
    return kColStep == 1 ? ReadFaceRow(cellsOf(s, r), frontOf(s, r))
                         : ReadFaceColumn(cellsOf(s, r), frontOf(s, r));
  };
  // What a quad at column c of row r shows.
  auto typeAt = [&](int s, int r, int c) -> uint8_t {
    return kPlanes ? types(s, r)[c] : cellsOf(s, r)[c * kColStep].type;
  };
  auto lightAt = [&](int s, int r, int c) -> uint32_t {
    return kPlanes ? lights(s, r)[c] : frontOf(s, r)[c * kColStep].light;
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
    // The slice's rows; bit r of `filled`: row r shows a face.
    alignas(16) uint16_t rows[16];
    const uint32_t filled = SliceRows<kSliceMajor>(face_[F], s, rows);
    // Bit c of across[r]: the faces at c and c + 1 of row r merge; of down[r]: the faces at c
    // of rows r and r + 1. Each row is read once, into registers, and compared with the one
    // before it.
    alignas(16) uint16_t across[16] = {}, down[16] = {};
    uint32_t merges = 0;
    if (merge) {
      FaceRow previous{};
      int previousRow = -2;
      for (uint32_t b = filled; b; b &= b - 1) {
        const int r = __builtin_ctz(b);
        const uint32_t bits = rows[r];
        const FaceRow row = readRow(s, r);
        uint32_t a = bits & (bits >> 1) & SameAlong(row);
        if (kTinted) {
          const int at = sliceIndex + r * kRowStep;
          for (uint32_t k = a; k; k &= k - 1) {
            const int i = at + __builtin_ctz(k) * kColStep;
            if (tint[i] != tint[i + kColStep]) a &= ~(k & -k);
          }
        }
        across[r] = static_cast<uint16_t>(a);
        merges |= a;
        if (previousRow == r - 1) {
          uint32_t d = rows[r - 1] & bits & SameAcross(previous, row);
          if (kTinted) {
            const int at = sliceIndex + (r - 1) * kRowStep;
            for (uint32_t k = d; k; k &= k - 1) {
              const int i = at + __builtin_ctz(k) * kColStep;
              if (tint[i] != tint[i + kRowStep]) d &= ~(k & -k);
            }
          }
          down[r - 1] = static_cast<uint16_t>(d);
          merges |= d;
        }
        previous = row;
        previousRow = r;
      }
    }
    const uint32_t sliceBits = uint32_t(s) << (4 * A::kNormal) | uint32_t{F} << 20;
    if (!merges) {  // no face of this slice merges: one quad each
      for (uint32_t b = filled; b; b &= b - 1) {
        const int r = __builtin_ctz(b);
        const int row = sliceIndex + r * kRowStep;
        const uint32_t rowBits = sliceBits | uint32_t(r) << (4 * A::kRow);
        for (uint32_t bits = rows[r]; bits; bits &= bits - 1) {
          const int c = __builtin_ctz(bits);
          emit(rowBits | uint32_t(c) << (4 * A::kCol) | lightAt(s, r, c) << 24, typeAt(s, r, c),
               row + c * kColStep);
        }
      }
      continue;
    }
    // Row by row, each run of merging faces still open is one quad, as tall as the rows
    // below it that merge along the whole run; those rows give up the run's faces. A run's
    // faces below it were never taken by an earlier quad (that quad would hold the run's own
    // faces too), so how far it reaches follows from `down` alone.
    const RowRun below(down);
    for (uint32_t b = filled; b; b &= b - 1) {
      const int r = __builtin_ctz(b);
      const uint32_t bits = rows[r];
      const uint32_t link = across[r] & bits & (bits >> 1);
      const int row = sliceIndex + r * kRowStep;
      const uint32_t rowBits = sliceBits | uint32_t(r) << (4 * A::kRow);
      for (uint32_t starts = bits & ~(link << 1); starts; starts &= starts - 1) {
        const int c0 = __builtin_ctz(starts);
        const int width = __builtin_ctz(~(link >> c0));  // less one
        const uint32_t run = ((2u << width) - 1) << c0;
        int height = 0;  // less one
        if (kPlanes) {
          // Dense rows (random fill) reach down or not at random, which no branch predicts:
          // one compare of the slice's rows, and a clear without a branch.
          height = below.Height(run, r);
          RowRun::Clear(rows, run, r, height);
        } else if ((down[r] & run) == run) {
          // A surface's few rows: a quad that reaches down is followed row by row, in word
          // stores that the next rows read back at once (behind a vector clear, each row
          // would wait for the last quad of the row before).
          do {
            rows[r + ++height] &= static_cast<uint16_t>(~run);
          } while ((down[r + height] & run) == run);
        }
        emit(rowBits | uint32_t(c0) << (4 * A::kCol) | uint32_t(width) << 12 |
                 uint32_t(height) << 16 | lightAt(s, r, c0) << 24,
             typeAt(s, r, c0), row + c0 * kColStep);
      }
    }
  }
  opaqueCount_ = opaqueCount;
  clearCount_ = clearCount;
}

template <bool kTinted>
void ChunkMesher::CollectAll(const Voxel* v, const MeshInput& in) {
  // Each range starts at the opaque count reached so far, so the calls below must follow
  // kRangeOrder for one range to end where the next begins.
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
