// A save's picture as the worlds list reads it: whatever the bytes, a picture is decoded only
// when its header declares one the game could have taken, and what comes out is that size.
// libFuzzer's memory limit catches a decode that a header check let through.
#include <vector>

#include "fuzz_support.h"
#include "platform/voxel/world_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool fits = voxel::PictureHeaderFits(data, size);
  voxel::WorldPicture picture;
  picture.rgba = {1, 2, 3};
  if (!voxel::DecodePicture(data, size, picture)) {
    FUZZ_CHECK(picture.rgba.empty() && picture.width == 0 && picture.height == 0);
    return 0;
  }
  FUZZ_CHECK(fits);
  FUZZ_CHECK(picture.width >= 1 && picture.width <= voxel::kPictureWidth);
  FUZZ_CHECK(picture.height >= 1 && picture.height <= voxel::kPictureHeight);
  FUZZ_CHECK(picture.rgba.size() == size_t(picture.width) * picture.height * 4);
  return 0;
}
