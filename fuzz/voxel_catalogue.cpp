// A voxel catalogue file (content/voxels/*.json), alone.
#include <string>

#include "fuzz_support.h"

// Loads the input as the sole file of a catalogue. A refusal must carry an error, and an accepted
// catalogue must agree with itself on size, default type and names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::vector<voxel::ContentFile> files = {
      {"voxels/fuzz.json", std::string(reinterpret_cast<const char*>(data), size)}};
  std::string error;
  const std::optional<voxel::VoxelCatalogue> catalogue = voxel::VoxelCatalogue::Load(files, &error);
  if (!catalogue) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  FUZZ_CHECK(catalogue->Size() >= 1 && catalogue->Size() <= 256);
  FUZZ_CHECK(catalogue->DefaultType() < catalogue->Size());
  // Two types sharing a name would fail here, as IdOf gives one id per name.
  for (size_t id = 0; id < catalogue->Size(); ++id) {
    const voxel::VoxelType& type = catalogue->Get(static_cast<voxel::VoxelTypeId>(id));
    FUZZ_CHECK(catalogue->IdOf(type.name) == id);
  }
  return 0;
}
