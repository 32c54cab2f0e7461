/*
 * Reads a voxel model out of a content template without creating any object from it. LoadModel
 * finds the VoxelModel component on the template's root and passes the JSON of its cells to
 * ReadCells, which checks each cell against the catalogue and sorts the result by height. The
 * first problem ends the load, and its text goes back through Fail.
 */
#include "platform/voxel/voxel_model.h"

#include <algorithm>

#include "platform/engine/content.h"
#include "platform/engine/registry.h"

namespace voxel {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The alpha digits are optional: "#102030" gives 16, 32, 48 with alpha 255.
std::optional<Color32> ParseTint(const std::string& s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  uint8_t ch[4] = {255, 255, 255, 255};
  for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
    const int hi = Hex(s[i]), lo = Hex(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[c] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Color32{ch[0], ch[1], ch[2], ch[3]};
}

// Returns false so that a check can report and leave in one statement; `error` may be null.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// May leave `out` partly filled when it fails, so the caller must then throw it away.
bool ReadCells(const nlohmann::json& cells, const VoxelCatalogue& catalogue, ModelDefinition& out,
               std::string* error) {
  if (!cells.is_array() || cells.empty()) return Fail(error, "cells must be a non-empty array");
  if (cells.size() > kMaxModelCells) return Fail(error, "too many cells");
  for (size_t i = 0; i < cells.size(); ++i) {
    const nlohmann::json& c = cells[i];
    const std::string where = "cell " + std::to_string(i) + ": ";
    // The size is tested before the elements are touched, and their types before any get below.
    if (!c.is_array() || c.size() < 4 || c.size() > 5 || !c[0].is_number_integer() ||
        !c[1].is_number_integer() || !c[2].is_number_integer() || !c[3].is_string()) {
      return Fail(error, where + "expected [x, y, z, \"type\"] or [x, y, z, \"type\", \"#tint\"]");
    }
    // Checked as written: a number past int64 would read back wrapped (2^64 - 1 as -1).
    auto near = [](const nlohmann::json& v) {
      // Non-negative numbers parsed from text are held as unsigned, so the int64 branch serves the
      // negative ones. Both -256 and 256 are accepted.
      return v.is_number_unsigned() ? v.get<uint64_t>() <= 256
                                    : v.get<int64_t>() >= -256 && v.get<int64_t>() <= 256;
    };
    if (!near(c[0]) || !near(c[1]) || !near(c[2])) {
      return Fail(error, where + "offsets reach at most 256 cells");
    }
    ModelCell cell;
    cell.offset = {c[0].get<int64_t>(), c[1].get<int64_t>(), c[2].get<int64_t>()};
    const std::optional<VoxelTypeId> type = catalogue.IdOf(c[3].get<std::string>());
    // Air is a known name but is refused as well, so a model holds only cells with something in
    // them.
    if (!type || *type == kAir) {
      return Fail(error, where + "unknown voxel type \"" + c[3].get<std::string>() + "\"");
    }
    cell.type = *type;
    if (c.size() == 5) {
      const std::optional<Color32> tint =
          c[4].is_string() ? ParseTint(c[4].get<std::string>()) : std::nullopt;
      if (!tint) return Fail(error, where + "tint must be \"#RRGGBB\" or \"#RRGGBBAA\"");
      cell.tint = *tint;
    }
    out.cells.push_back(cell);
  }
  // Puts lower layers first. The sort is stable, so cells of the same height keep the order in
  // which they were written.
  std::stable_sort(out.cells.begin(), out.cells.end(),
                   [](const ModelCell& a, const ModelCell& b) { return a.offset.y < b.offset.y; });
  return true;
}

}  // namespace

std::optional<ModelDefinition> LoadModel(engine::Content& content, std::string_view templatePath,
                                         const VoxelCatalogue& catalogue, std::string* error) {
  const std::string where = "model '" + std::string(templatePath) + "': ";
  if (templatePath.empty()) {
    Fail(error, "the item names no model");
    return std::nullopt;
  }
  const engine::Blueprint* bp = content.Template(templatePath);
  const engine::TypeInfo* type = engine::Registry::Get().Find<VoxelModel>();
  // The template must be tested before Nodes() is called on it, and a VoxelModel type missing from
  // the registry ends in the same message.
  if (!bp || bp->Nodes().empty() || !type) {
    Fail(error, where + "no such template");
    return std::nullopt;
  }
  // Only the first node, the root, is searched. A VoxelModel without a "cells" field is passed
  // over and the search goes on to the next component.
  for (const engine::ComponentPlan& plan : bp->Nodes().front().components) {
    if (plan.type != type) continue;
    for (const auto& [field, value] : plan.fields) {
      if (field->name != "cells") continue;
      ModelDefinition model;
      model.name = std::string(templatePath);
      std::string why;
      // The model is local to this step, so a failed read drops its half-filled cells with it.
      if (!ReadCells(value, catalogue, model, &why)) {
        Fail(error, where + why);
        return std::nullopt;
      }
      return model;
    }
  }
  Fail(error, where + "its root has no VoxelModel with cells");
  return std::nullopt;
}

}  // namespace voxel
