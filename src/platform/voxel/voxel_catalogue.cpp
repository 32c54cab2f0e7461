/*
 * Turns content files into a table of voxel types in which a type's id is also its place, with air
 * at 0. ReadFiles gathers the folder's texts, then Read parses each entry with ParseEntry into a
 * pending list, hands out ids, and only after that resolves the names that entries use for each
 * other. Errors are collected as text along the way. Load and LoadFolder give up the whole
 * catalogue if there is one, while ReadFolder hands back whatever could be read. The lookups at
 * the end serve the finished table.
 */
#include "platform/voxel/voxel_catalogue.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/engine/log.h"

namespace voxel {

namespace {

using nlohmann::json;

constexpr size_t kMaxTypes = 256;  // ids are one byte; 0 is air

// A problem in one entry, turned into "file: entry N "name": message".
struct EntryError {
  std::string message;
};

// Gives -1 for a character that is no hex digit, which callers must test before using the value.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length test comes first: 7 or 9 characters mean whole pairs after the '#', so s[i + 1] stays
// in range. "#FF8000" gives 255, 128, 0 and keeps the preset alpha of 255; "#FF800080" sets alpha
// to 128.
std::optional<Color32> ParseColor(const std::string& s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  uint8_t channels[4] = {255, 255, 255, 255};
  for (size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
    int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    channels[c] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return Color32{channels[0], channels[1], channels[2], channels[3]};
}

// A missing key leaves `out` alone, so whatever the caller put there beforehand is the default.
bool GetInt(const json& e, const char* key, int lo, int hi, int& out) {
  if (!e.contains(key)) return true;
  const json& v = e[key];
  // Compared as long long before the narrowing to int: 4294967297 would otherwise shrink to 1 and
  // pass. A number written as 3.0 is a float to the JSON library and is refused.
  if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi) {
    throw EntryError{"'" + std::string(key) + "' must be a whole number from " +
                     std::to_string(lo) + " to " + std::to_string(hi)};
  }
  out = v.get<int>();
  return true;
}

void GetBool(const json& e, const char* key, bool& out) {
  if (!e.contains(key)) return;
  if (!e[key].is_boolean()) throw EntryError{"'" + std::string(key) + "' must be true or false"};
  out = e[key].get<bool>();
}

// [x, y, z] with each component within -1..1 (a box that stays inside its cell's neighbours).
void GetVec3(const json& e, const char* key, float lo, engine::Vec3& out) {
  if (!e.contains(key)) return;
  const json& v = e[key];
  bool ok = v.is_array() && v.size() == 3;
  // Stops at the first bad component, and tests is_number before get, which throws the library's
  // own exception on a wrong type.
  for (size_t i = 0; ok && i < 3; ++i)
    ok = v[i].is_number() && v[i].get<double>() >= lo && v[i].get<double>() <= 1;
  if (!ok) {
    // The lower bound is printed as an int, so callers should pass whole numbers for it.
    throw EntryError{"'" + std::string(key) + "' must be [x, y, z] with numbers from " +
                     std::to_string(int(lo)) + " to 1"};
  }
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

void GetString(const json& e, const char* key, std::string& out) {
  if (!e.contains(key)) return;
  if (!e[key].is_string()) throw EntryError{"'" + std::string(key) + "' must be a text"};
  out = e[key].get<std::string>();
}

// Must name each field that ParseEntry reads: one missing here is refused as unknown before it is
// looked at.
constexpr const char* kEntryKeys[] = {"name",      "color",       "tile",        "resistance",
                                      "hidden",    "replacement", "collapse",    "pickupSound",
                                      "stepSound", "model",       "modelCentre", "modelSize",
                                      "opacity",   "light",       "liquid"};

// A parsed entry whose replacement is still a name, since the type it names may come later or in
// another file.
struct PendingType {
  VoxelType type;
  std::string replacementName;
  std::string where;  // "file: entry N "name"" for late errors
};

// Checks one entry by itself and throws EntryError at its first problem, so an entry adds at most
// one error here. Names that point to other types are left to Read.
PendingType ParseEntry(const json& e) {
  if (!e.is_object()) throw EntryError{"must be an object"};
  // Refusing unknown keys makes a misspelt optional field an error instead of a silent default.
  for (auto it = e.begin(); it != e.end(); ++it) {
    if (std::find_if(std::begin(kEntryKeys), std::end(kEntryKeys),
                     [&](const char* k) { return it.key() == k; }) == std::end(kEntryKeys)) {
      throw EntryError{"unknown field '" + it.key() + "'"};
    }
  }
  PendingType p;
  VoxelType& t = p.type;
  if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
    throw EntryError{"'name' must be a non-empty text"};
  }
  t.name = e["name"].get<std::string>();
  if (t.name == "air") throw EntryError{"'air' is built in and cannot be redefined"};
  if (e.contains("color")) {
    auto c = e["color"].is_string() ? ParseColor(e["color"].get<std::string>()) : std::nullopt;
    if (!c) throw EntryError{"'color' must be \"#RRGGBB\" or \"#RRGGBBAA\""};
    t.color = *c;
  }
  if (e.contains("tile")) {
    const json& tile = e["tile"];
    if (tile.is_object()) {
      for (auto it = tile.begin(); it != tile.end(); ++it) {
        if (it.key() != "top" && it.key() != "side" && it.key() != "bottom") {
          throw EntryError{"'tile' has an unknown face '" + it.key() + "'"};
        }
      }
      // The side tile is read first and spread to all three faces, then top and bottom override
      // it. With side 3 and top 5 the result is top 5, side 3, bottom 3.
      GetInt(tile, "side", 0, 65535, t.tileSide);
      t.tileTop = t.tileBottom = t.tileSide;
      GetInt(tile, "top", 0, 65535, t.tileTop);
      GetInt(tile, "bottom", 0, 65535, t.tileBottom);
    } else {
      int all = kNoTile;
      GetInt(e, "tile", 0, 65535, all);
      t.tileTop = t.tileSide = t.tileBottom = all;
    }
  }
  GetInt(e, "resistance", 0, 1000000, t.resistance);
  GetBool(e, "hidden", t.hidden);
  GetString(e, "replacement", p.replacementName);
  GetBool(e, "collapse", t.collapse);
  GetString(e, "pickupSound", t.pickupSound);
  GetString(e, "stepSound", t.stepSound);
  GetString(e, "model", t.model);
  bool liquid = false;
  GetBool(e, "liquid", liquid);
  if (liquid && !t.model.empty()) throw EntryError{"a liquid cannot have a custom model"};
  GetVec3(e, "modelCentre", -1, t.modelCentre);
  GetVec3(e, "modelSize", 0, t.modelSize);
  // Content is derived, not written in the JSON: liquid wins, then a model name makes a Model, and
  // anything else is a Solid cube.
  t.content =
      liquid ? VoxelContent::Liquid : (t.model.empty() ? VoxelContent::Solid : VoxelContent::Model);
  // The default depends on the content, so this must follow the line above. A solid with
  // "opacity": 0 stays a solid cube, but Voxel::Occludes is then false and its neighbours' faces
  // are not hidden.
  int opacity = t.content == VoxelContent::Solid ? kOpaque : 0;
  GetInt(e, "opacity", 0, kOpaque, opacity);
  t.opacity = static_cast<uint8_t>(opacity);
  int emission = 0;
  GetInt(e, "light", 0, kMaxLight, emission);
  t.lightEmission = static_cast<uint8_t>(emission);
  return p;
}

// Built without trusting the entry's form, since it also labels entries that ParseEntry refuses.
// Entries count from 0, as in: voxels/base.json: entry 2 "stone".
std::string Where(const std::string& file, size_t entry, const json& e) {
  std::string w = file + ": entry " + std::to_string(entry);
  if (e.is_object() && e.contains("name") && e["name"].is_string()) {
    w += " \"" + e["name"].get<std::string>() + "\"";
  }
  return w;
}

// Every error of a load, each noted as it is found; the load goes on past an entry or a file
// that fails, so one reading names them all.
struct Errors {
  std::vector<std::string> list;
  void Note(std::string message) { list.push_back(std::move(message)); }
  // None, with the first error in `error` and all of them in `all`; each one is logged.
  std::optional<VoxelCatalogue> Refuse(std::string* error, std::vector<std::string>* all) {
    for (const std::string& m : list)
      engine::Log::Error("voxel catalogue refused: " + m);
    // Needs a non-empty list; both callers check that before they refuse.
    if (error) *error = list.front();
    if (all) all->insert(all->end(), list.begin(), list.end());
    return std::nullopt;
  }
};

}  // namespace

// Air takes place 0 before anything is loaded, so that types_[id] is right for the loaded types,
// which start at 1.
VoxelCatalogue::VoxelCatalogue() {
  VoxelType air;
  air.name = "air";
  air.hidden = true;
  air.opacity = 0;
  air.content = VoxelContent::None;
  air.color = {0, 0, 0, 0};
  types_.push_back(air);
}

std::optional<VoxelCatalogue> VoxelCatalogue::Load(const std::vector<ContentFile>& files,
                                                   std::string* error,
                                                   std::vector<std::string>* errors) {
  Errors found;
  VoxelCatalogue cat = Read(files, found.list);
  if (!found.list.empty()) return found.Refuse(error, errors);
  return cat;
}

// Works in two passes: the first parses and names the entries of all files, the second links them
// by name. A bad entry takes no id, so the ones after it move up by one.
VoxelCatalogue VoxelCatalogue::Read(const std::vector<ContentFile>& files,
                                    std::vector<std::string>& errors) {
  Errors found;
  std::vector<PendingType> pending;
  // Maps a type's name to its index in `pending`; its id is that index plus 1.
  std::map<std::string, size_t, std::less<>> byName;
  std::string defaultName, defaultFile;
  for (const ContentFile& file : files) {
    // With exceptions turned off, bad JSON comes back as a discarded value, so one broken file
    // does not end the loop.
    json doc = json::parse(file.text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
      found.Note(file.label +
                 (doc.is_discarded() ? ": not valid JSON" : ": must be a JSON object"));
      continue;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (it.key() != "voxels" && it.key() != "default") {
        found.Note(file.label + ": unknown field '" + it.key() + "'");
      }
    }
    if (doc.contains("default")) {
      if (!doc["default"].is_string()) {
        found.Note(file.label + ": 'default' must be the name of a voxel type");
      } else if (!defaultFile.empty()) {
        // Only one file may set the default; a second is an error even if it gives the same name.
        found.Note(file.label + ": 'default' is already set by " + defaultFile);
      } else {
        defaultName = doc["default"].get<std::string>();
        defaultFile = file.label;
      }
    }
    if (!doc.contains("voxels") || !doc["voxels"].is_array()) {
      found.Note(file.label + ": 'voxels' must be an array of voxel types");
      continue;
    }
    const json& entries = doc["voxels"];
    for (size_t i = 0; i < entries.size(); ++i) {
      const std::string where = Where(file.label, i, entries[i]);
      try {
        PendingType p = ParseEntry(entries[i]);
        p.where = where;
        if (byName.count(p.type.name)) throw EntryError{"the name is already defined"};
        // The added 1 stands for air. With 255 types pending, 255 + 1 reaches 256 and the next is
        // refused, which keeps the largest id at 255, the most a byte holds.
        if (pending.size() + 1 >= kMaxTypes) {
          throw EntryError{"too many voxel types (at most " + std::to_string(kMaxTypes - 1) + ")"};
        }
        byName.emplace(p.type.name, pending.size());
        pending.push_back(std::move(p));
      } catch (const EntryError& e) {
        found.Note(where + ": " + e.message);
      }
    }
  }

  VoxelCatalogue cat;
  // All ids are set before any replacement is resolved, so an entry may name a type defined after
  // it.
  for (size_t i = 0; i < pending.size(); ++i) {
    pending[i].type.id = static_cast<VoxelTypeId>(i + 1);
  }
  for (PendingType& p : pending) {
    // Air is not in byName, so it is let through here and the replacement keeps its initial value.
    if (!p.replacementName.empty() && p.replacementName != "air") {
      auto it = byName.find(p.replacementName);
      if (it == byName.end()) {
        found.Note(p.where + ": 'replacement' names unknown type \"" + p.replacementName + "\"");
      } else if (pending[it->second].type.id == p.type.id) {
        found.Note(p.where + ": 'replacement' names the type itself");
      } else {
        // The target may already have been moved into the catalogue by an earlier round; its
        // one-byte id can still be read, but its strings cannot be relied on.
        p.type.replacement = pending[it->second].type.id;
      }
    }
    cat.types_.push_back(std::move(p.type));
  }
  if (!defaultName.empty()) {
    auto it = byName.find(defaultName);
    if (it == byName.end()) {
      found.Note(defaultFile + ": 'default' names unknown type \"" + defaultName + "\"");
    } else {
      cat.default_ = static_cast<VoxelTypeId>(it->second + 1);
    }
  } else {
    // With no default named, the first solid type in id order that is not hidden is taken. If
    // there is none, the default stays air.
    for (const VoxelType& t : cat.types_) {
      if (t.id != kAir && !t.hidden && t.content == VoxelContent::Solid) {
        cat.default_ = t.id;
        break;
      }
    }
  }
  errors.insert(errors.end(), found.list.begin(), found.list.end());
  return cat;
}

// Files that cannot be read are refused before any parsing, so those errors and the errors inside
// entries are not reported together.
std::optional<VoxelCatalogue> VoxelCatalogue::LoadFolder(const std::filesystem::path& folder,
                                                         std::string* error,
                                                         std::vector<std::string>* errors) {
  Errors found;
  std::vector<ContentFile> files = ReadFiles(folder, found.list);
  if (!found.list.empty()) return found.Refuse(error, errors);
  return Load(files, error, errors);
}

VoxelCatalogue VoxelCatalogue::ReadFolder(const std::filesystem::path& folder,
                                          std::vector<std::string>& errors) {
  // If a file or the folder cannot be read, the list comes back empty and the result holds air
  // alone, with the reason in `errors`.
  std::vector<ContentFile> files = ReadFiles(folder, errors);
  return Read(files, errors);
}

std::vector<ContentFile> VoxelCatalogue::ReadFiles(const std::filesystem::path& folder,
                                                   std::vector<std::string>& errors) {
  std::error_code ec;
  std::vector<std::filesystem::path> paths;
  // The error_code forms report a failed open or step through `ec` instead of throwing. The loop
  // then ends and the check below tells failure from a normal end.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == ".json") paths.push_back(it->path());
  }
  if (ec) {
    errors.push_back(folder.string() + ": cannot read the folder (" + ec.message() + ")");
    return {};
  }
  // A directory is listed in no set order; sorting keeps the ids the same from one run or machine
  // to the next.
  std::sort(paths.begin(), paths.end());
  std::vector<ContentFile> files;
  for (const auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!in) {
      errors.push_back(p.string() + ": cannot be read");
      // One unreadable file drops them all, because leaving it out would shift the ids of the
      // types after it.
      return {};
    }
    files.push_back({p.string(), ss.str()});
  }
  return files;
}

// A linear search by exact name, which also finds "air". The pointer leads into types_, so it must
// not outlive the catalogue.
const VoxelType* VoxelCatalogue::Find(std::string_view name) const {
  for (const VoxelType& t : types_) {
    if (t.name == name) return &t;
  }
  return nullptr;
}

std::optional<VoxelTypeId> VoxelCatalogue::IdOf(std::string_view name) const {
  const VoxelType* t = Find(name);
  return t ? std::optional<VoxelTypeId>(t->id) : std::nullopt;
}

// `id` must be below Size(), as it is not checked. Light stays 0 here, even for a type that emits
// it. An opaque solid gets flags 0x1F: content 1 in the high bits, opacity 15 in the low.
Voxel VoxelCatalogue::MakeVoxel(VoxelTypeId id) const {
  const VoxelType& t = types_[id];
  Voxel v;
  v.type = id;
  v.SetContent(t.content);
  v.SetOpacity(t.opacity);
  if (t.content == VoxelContent::Liquid) v.SetWaterLevel(kFullWater);
  return v;
}

}  // namespace voxel
