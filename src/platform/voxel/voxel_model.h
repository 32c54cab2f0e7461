// Models that Model items build: a template whose root carries a VoxelModel component listing
// the cells, e.g. {"type": "VoxelModel", "cells": [[0, 0, 0, "plank"], [0, 1, 0, "glass",
// "#FFFFFFC0"], ...]}: offsets from the anchor cell, the voxel type's name and an optional tint.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/component.h"
#include "platform/voxel/coords.h"
#include "platform/voxel/voxel_catalogue.h"

namespace engine {
class Content;
}

namespace voxel {

// Only carries the cells in content; the world reads them without building the template.
class VoxelModel : public engine::Component {
 public:
  nlohmann::json cells = nlohmann::json::array();
};

struct ModelCell {
  VoxelPos offset;
  VoxelTypeId type = kAir;
  Color32 tint;
};

struct ModelDefinition {
  std::string name;              // the template path
  std::vector<ModelCell> cells;  // in build order: bottom layer first
};

constexpr size_t kMaxModelCells = 65536;

// The model of the template at `templatePath`, checked against the catalogue; none (with the
// reason in `error`) when the template is missing or its cells are bad.
std::optional<ModelDefinition> LoadModel(engine::Content& content, std::string_view templatePath,
                                         const VoxelCatalogue& catalogue, std::string* error);

}  // namespace voxel
