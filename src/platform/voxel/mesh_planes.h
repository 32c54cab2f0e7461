// A chunk's cells as byte planes, for meshing chunks that show many faces: the type of every
// cell and the light of every cell a face can look into, laid out in the order each face
// direction reads its rows, so that sixteen neighbouring faces compare in one go.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/voxel/chunk.h"

namespace voxel {

struct MeshPlanes {
  alignas(16) uint8_t type[16][16][16];    // [y][z][x]
  alignas(16) uint8_t typeT[16][16][16];   // [y][x][z]
  alignas(16) uint8_t light[18][18][16];   // [y + 1][z + 1][x], with the neighbours' layers
  alignas(16) uint8_t lightT[16][18][16];  // [y][x + 1][z], with the x neighbours' layers

  // `missing` is the light a missing neighbour's cells show.
  void Fill(const Voxel* cells, const std::array<const Chunk*, kFaceCount>& neighbours,
            uint8_t missing);
};

// The type and light bytes of a row of sixteen cells; either may be null.
inline void SplitRow(const Voxel* row, uint8_t* types, uint8_t* lights) {
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi32(0xFF);
  __m128i t[4], l[4];
  for (int k = 0; k < 4; ++k) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row) + k);
    t[k] = _mm_and_si128(w, low);
    l[k] = _mm_and_si128(_mm_srli_epi32(w, 8), low);
  }
  if (types) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(types),
                     _mm_packus_epi16(_mm_packs_epi32(t[0], t[1]), _mm_packs_epi32(t[2], t[3])));
  }
  if (lights) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lights),
                     _mm_packus_epi16(_mm_packs_epi32(l[0], l[1]), _mm_packs_epi32(l[2], l[3])));
  }
#else
  for (int x = 0; x < 16; ++x) {
    if (types) types[x] = row[x].type;
    if (lights) lights[x] = row[x].light;
  }
#endif
}

// A row of sixteen faces as merging compares them: their cells' types and the lights in front.
struct FaceRow {
#if defined(__SSE2__)
  __m128i types, lights;
#else
  uint8_t types[16], lights[16];
#endif
};

inline FaceRow LoadFaceRow(const uint8_t* types, const uint8_t* lights) {
  FaceRow row;
#if defined(__SSE2__)
  row.types = _mm_loadu_si128(reinterpret_cast<const __m128i*>(types));
  row.lights = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lights));
#else
  std::memcpy(row.types, types, 16);
  std::memcpy(row.lights, lights, 16);
#endif
  return row;
}

// The row of sixteen neighbouring cells at `cells`, with the lights of those at `front`.
inline FaceRow ReadFaceRow(const Voxel* cells, const Voxel* front) {
  FaceRow row;
#if defined(__SSE2__)
  const __m128i low = _mm_set1_epi32(0xFF);
  __m128i t[4], l[4];
  for (int k = 0; k < 4; ++k) {
    t[k] = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells) + k), low);
    l[k] = _mm_and_si128(
        _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(front) + k), 8), low);
  }
  row.types = _mm_packus_epi16(_mm_packs_epi32(t[0], t[1]), _mm_packs_epi32(t[2], t[3]));
  row.lights = _mm_packus_epi16(_mm_packs_epi32(l[0], l[1]), _mm_packs_epi32(l[2], l[3]));
#else
  for (int c = 0; c < 16; ++c) {
    row.types[c] = cells[c].type;
    row.lights[c] = front[c].light;
  }
#endif
  return row;
}

// Bit c: faces c and c + 1 of the row show the same (bit 15 is left clear).
inline uint32_t SameAlong(const FaceRow& row) {
#if defined(__SSE2__)
  const __m128i t = _mm_cmpeq_epi8(row.types, _mm_srli_si128(row.types, 1));
  const __m128i l = _mm_cmpeq_epi8(row.lights, _mm_srli_si128(row.lights, 1));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(t, l))) & 0x7FFF;
#else
  uint32_t m = 0;
  for (int c = 0; c < 15; ++c)
    m |= uint32_t{row.types[c] == row.types[c + 1] && row.lights[c] == row.lights[c + 1]} << c;
  return m;
#endif
}

// Bit c: face c of row a shows the same as face c of row b.
inline uint32_t SameAcross(const FaceRow& a, const FaceRow& b) {
#if defined(__SSE2__)
  const __m128i t = _mm_cmpeq_epi8(a.types, b.types);
  const __m128i l = _mm_cmpeq_epi8(a.lights, b.lights);
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(t, l)));
#else
  uint32_t m = 0;
  for (int c = 0; c < 16; ++c)
    m |= uint32_t{a.types[c] == b.types[c] && a.lights[c] == b.lights[c]} << c;
  return m;
#endif
}

}  // namespace voxel
