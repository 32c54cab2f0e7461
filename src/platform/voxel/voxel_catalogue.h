// The world's voxel types, loaded from content JSON; id 0 is always air.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/voxel/voxel_type.h"

namespace voxel {

struct ContentFile {
  std::string label;  // shown in error messages, e.g. "voxels/base.json"
  std::string text;
};

class VoxelCatalogue {
 public:
  VoxelCatalogue();  // air only

  // All or nothing: on any bad entry returns none and names the file and entry in `error` (the
  // first error); `errors` gets every error of every file.
  static std::optional<VoxelCatalogue> Load(const std::vector<ContentFile>& files,
                                            std::string* error,
                                            std::vector<std::string>* errors = nullptr);
  // Reads every *.json of the folder in name order (type ids follow that order).
  static std::optional<VoxelCatalogue> LoadFolder(const std::filesystem::path& folder,
                                                  std::string* error,
                                                  std::vector<std::string>* errors = nullptr);

  // What the game refuses, read on: the types of every sound entry, and each error of the files
  // added to `errors` (a checker's reading; the world takes Load's all or nothing).
  static VoxelCatalogue ReadFolder(const std::filesystem::path& folder,
                                   std::vector<std::string>& errors);

  const VoxelType& Get(VoxelTypeId id) const { return types_[id]; }
  const VoxelType* Find(std::string_view name) const;
  std::optional<VoxelTypeId> IdOf(std::string_view name) const;
  size_t Size() const { return types_.size(); }  // air included
  const std::vector<VoxelType>& Types() const { return types_; }
  VoxelTypeId DefaultType() const { return default_; }  // placed when no type is given

  Voxel MakeVoxel(VoxelTypeId id) const;  // content, opacity and water as the type says

 private:
  static VoxelCatalogue Read(const std::vector<ContentFile>& files,
                             std::vector<std::string>& errors);
  static std::vector<ContentFile> ReadFiles(const std::filesystem::path& folder,
                                            std::vector<std::string>& errors);

  std::vector<VoxelType> types_;
  VoxelTypeId default_ = kAir;
};

}  // namespace voxel
