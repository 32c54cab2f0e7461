// A chunk's cells as byte planes, for meshing chunks that show many faces: the type of every
// cell and the light of every cell a face can look into, laid out in the order each face
// direction reads its rows, so that sixteen neighbouring faces compare in one go.
#pragma once

#include <array>
#include <cstdint>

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

// Bit c: lane c of the sixteen bytes at a equals lane c of those at b.
inline uint32_t EqualLanes(const uint8_t* a, const uint8_t* b) {
#if defined(__SSE2__)
  const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(p, q)));
#else
  uint32_t m = 0;
  for (int c = 0; c < 16; ++c)
    m |= uint32_t{a[c] == b[c]} << c;
  return m;
#endif
}

// Bit c: lane c equals lane c + 1 (bit 15 is left clear).
inline uint32_t EqualToNext(const uint8_t* a) {
#if defined(__SSE2__)
  const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(p, _mm_srli_si128(p, 1)))) & 0x7FFF;
#else
  uint32_t m = 0;
  for (int c = 0; c < 15; ++c)
    m |= uint32_t{a[c] == a[c + 1]} << c;
  return m;
#endif
}

}  // namespace voxel
