/*
 * Splits a chunk's voxels into byte planes of types and lights, edged with the light of the six
 * neighbours. Fill writes the rows along x first, adds the y and z neighbours' layers, then
 * transposes the interior into rows along z and puts the x neighbours' layers into those alone.
 * The transposes read what the first loop wrote, so that loop must come before them.
 */
#include "platform/voxel/mesh_planes.h"

#include <cstring>

namespace voxel {

namespace {

// out[j][i] = in[i][j] for a 16x16 block of bytes whose rows lie `stride` bytes apart.
void Transpose(const uint8_t* in, int inStride, uint8_t* out, int outStride) {
#if defined(__SSE2__)
  __m128i a[16], t[16], u[16];
  for (int i = 0; i < 16; ++i)
    a[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * inStride));
  // Interleave bytes, then pairs, then quads, then halves: each step doubles the rows that a
  // lane holds together.
  for (int k = 0; k < 8; ++k) {
    t[k] = _mm_unpacklo_epi8(a[2 * k], a[2 * k + 1]);
    t[k + 8] = _mm_unpackhi_epi8(a[2 * k], a[2 * k + 1]);
  }
  // Afterwards u[0..3], u[4..7], u[8..11] and u[12..15] hold columns 0-3, 4-7, 8-11 and 12-15,
  // each register covering four input rows.
  for (int h = 0; h < 16; h += 8) {
    for (int k = 0; k < 4; ++k) {
      u[h + k] = _mm_unpacklo_epi16(t[h + 2 * k], t[h + 2 * k + 1]);
      u[h + 4 + k] = _mm_unpackhi_epi16(t[h + 2 * k], t[h + 2 * k + 1]);
    }
  }
  // Group g yields columns 4g to 4g + 3: p covers input rows 0 to 7 and q rows 8 to 15, so joining
  // their halves gives a full output row.
  for (int g = 0; g < 4; ++g) {
    const __m128i p0 = _mm_unpacklo_epi32(u[4 * g], u[4 * g + 1]);
    const __m128i p1 = _mm_unpackhi_epi32(u[4 * g], u[4 * g + 1]);
    const __m128i q0 = _mm_unpacklo_epi32(u[4 * g + 2], u[4 * g + 3]);
    const __m128i q1 = _mm_unpackhi_epi32(u[4 * g + 2], u[4 * g + 3]);
    auto put = [&](int j, __m128i v) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + j * outStride), v);
    };
    put(4 * g, _mm_unpacklo_epi64(p0, q0));
    put(4 * g + 1, _mm_unpackhi_epi64(p0, q0));
    put(4 * g + 2, _mm_unpacklo_epi64(p1, q1));
    put(4 * g + 3, _mm_unpackhi_epi64(p1, q1));
  }
#else
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < 16; ++j)
      out[j * outStride + i] = in[i * inStride + j];
#endif
}

}  // namespace

void MeshPlanes::Fill(const Voxel* cells, const std::array<const Chunk*, kFaceCount>& neighbours,
                      uint8_t missing) {
  for (int y = 0; y < 16; ++y)
    for (int z = 0; z < 16; ++z)
      SplitRow(cells + VoxelIndex(0, y, z), type[y][z], light[y + 1][z + 1]);

  // The layers of the neighbours that the border faces look into.
  auto flat = [&](const Chunk* n) { return n ? n->UniformValue().light : missing; };
  // `f & 1` picks the negative directions, so this relies on those having the odd face numbers.
  for (int f = kPosY; f <= kNegZ; ++f) {
    const Chunk* n = neighbours[f];
    const Voxel* nv = n ? n->Data() : nullptr;
    const int layer = (f & 1) ? 15 : 0;  // the neighbour's side that faces this chunk
    for (int a = 0; a < 16; ++a) {
      const bool yFace = f == kPosY || f == kNegY;
      // The neighbour below gives its layer y = 15 to light[0], the one above its y = 0 to
      // light[17]. The edge rows outside in both y and z stay unwritten.
      uint8_t* dst = yFace ? light[(f & 1) ? 0 : 17][a + 1] : light[a + 1][(f & 1) ? 0 : 17];
      if (!nv) {
        std::memset(dst, flat(n), 16);
      } else {
        SplitRow(nv + (yFace ? VoxelIndex(0, layer, a) : VoxelIndex(0, a, layer)), nullptr, dst);
      }
    }
  }
  for (int y = 0; y < 16; ++y) {
    Transpose(type[y][0], 16, typeT[y][0], 16);
    Transpose(light[y + 1][1], 16, lightT[y][1], 16);
  }
  for (int f = kPosX; f <= kNegX; ++f) {
    const Chunk* n = neighbours[f];
    const Voxel* nv = n ? n->Data() : nullptr;
    const int layer = f == kNegX ? 15 : 0;
    const int slot = f == kNegX ? 0 : 17;
    for (int y = 0; y < 16; ++y) {
      if (!nv) {
        std::memset(lightT[y][slot], flat(n), 16);
      } else {
        // Cells along z are not adjacent in memory, so SplitRow cannot read them and each light is
        // fetched by itself.
        for (int z = 0; z < 16; ++z)
          lightT[y][slot][z] = nv[VoxelIndex(layer, y, z)].light;
      }
    }
  }
}

}  // namespace voxel
