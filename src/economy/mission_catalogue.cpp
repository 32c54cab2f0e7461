/*
 * Turns the JSON files of the content's missions folder into one list, checking each member on the
 * way. LoadMissions sorts the files by name and hands their entries one at a time to Read, which
 * fills a Mission or returns the text of the first fault it meets. A faulty file or entry adds an
 * error and is skipped, so callers must look at `errors` as well as the list.
 */
#include "economy/mission_catalogue.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/engine/content.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int64_t kMaxAmount = std::numeric_limits<int32_t>::max();

// Reads one mission; the error text, empty on success.
std::string Read(const json& j, Mission& m) {
  if (!j.is_object()) return "is not an object";
  for (const auto& [key, v] : j.items()) {
    if (key != "name" && key != "target" && key != "reward" && key != "type" && key != "progress" &&
        key != "voxel")
      return "has an unknown member \"" + key + "\"";
  }
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
    return "needs a non-empty text \"name\"";
  // Stored before the other checks, so that a later error can name the mission.
  m.name = j["name"].get<std::string>();
  // Requires `key` to hold an integer from `lo` to kMaxAmount. The comparison is made in 64 bits,
  // so 3000000000 is refused before the narrowing cast could change it.
  auto number = [&](const char* key, int64_t lo, int32_t& out) -> std::string {
    if (!j.contains(key)) return "needs \"" + std::string(key) + "\"";
    const json& v = j[key];
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > kMaxAmount)
      return "\"" + std::string(key) + "\" must be a whole number from " + std::to_string(lo) +
             " to " + std::to_string(kMaxAmount);
    out = static_cast<int32_t>(v.get<int64_t>());
    return {};
  };
  if (std::string e = number("target", 1, m.target); !e.empty()) return e;
  if (std::string e = number("reward", 0, m.reward); !e.empty()) return e;
  if (j.contains("type") && (!j["type"].is_number_integer() || j["type"].get<int64_t>() < 0 ||
                             j["type"].get<int64_t>() > 1))
    return "\"type\" must be 0 (gold) or 1 (gems)";
  m.type = j.contains("type") ? j["type"].get<int32_t>() : 0;
  if (j.contains("progress")) {
    const json& p = j["progress"];
    if (!p.is_string() || (p != kProgressVoxelRemoved && p != kProgressModelBuilt))
      return std::string("\"progress\" must be \"") + kProgressVoxelRemoved + "\" or \"" +
             kProgressModelBuilt + "\"";
    m.progress = p.get<std::string>();
  }
  if (j.contains("voxel")) {
    if (!j["voxel"].is_string() || j["voxel"].get<std::string>().empty())
      return "\"voxel\" must be the name of a voxel type";
    // Relies on "progress" having been read above: without that member m.progress is empty and a
    // voxel is refused.
    if (m.progress != kProgressVoxelRemoved)
      return std::string("\"voxel\" needs \"progress\": \"") + kProgressVoxelRemoved + "\"";
    m.voxel = j["voxel"].get<std::string>();
  }
  return {};
}

}  // namespace

std::vector<Mission> LoadMissions(const engine::Content& content,
                                  std::vector<std::string>& errors) {
  const fs::path folder = fs::path(content.Root()) / "missions";
  std::vector<fs::path> files;
  std::error_code ec;
  // With `ec`, a folder that cannot be opened yields no files and no error instead of throwing.
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  // Directory order is unspecified and ids follow file order. Names compare as text, so 10.json
  // comes before 2.json.
  std::sort(files.begin(), files.end());
  std::vector<Mission> missions;
  int32_t position = 0;
  for (const fs::path& file : files) {
    json doc;
    std::string error;
    if (!content.ReadJson("missions/" + file.filename().string(), doc, error)) {
      errors.push_back(error);
      continue;
    }
    if (!doc.is_object() || !doc.contains("missions") || !doc["missions"].is_array() ||
        doc.size() != 1) {
      errors.push_back(file.string() + ": needs {\"missions\": [...]} and nothing else");
      continue;
    }
    const json& list = doc["missions"];
    for (size_t i = 0; i < list.size(); ++i) {
      Mission m;
      // A refused entry still uses up its position: if the second of three fails, the others keep
      // ids 0 and 2. A file skipped above uses none.
      m.id = position++;
      if (std::string e = Read(list[i], m); !e.empty()) {
        std::string which = "mission " + std::to_string(i);
        if (!m.name.empty()) which += " (\"" + m.name + "\")";
        errors.push_back(file.string() + ": " + which + " " + e);
        continue;
      }
      missions.push_back(std::move(m));
    }
  }
  return missions;
}
