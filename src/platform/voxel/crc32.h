// CRC-32 (the common IEEE polynomial, reflected), for checking saved worlds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace voxel {

// Continue a running checksum by passing the previous result as `crc`.
uint32_t Crc32(const void* data, size_t size, uint32_t crc = 0);

}  // namespace voxel
