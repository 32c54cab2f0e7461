/*
 * Turns a catalogue JSON file into item definitions and collects readable errors on the way.
 * ReadItemFolder checks the folder name, parses the file and hands each array entry to an
 * ItemReader, which returns an error text or an empty string. It keeps the good items beside the
 * faulty ones' messages, while LoadItemFolder accepts a folder only when it produced no error at
 * all.
 */
#include "economy/item_catalogue.h"

#include <charconv>
#include <filesystem>
#include <limits>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/engine/content.h"
#include "platform/engine/log.h"
#include "platform/voxel/voxel_catalogue.h"

namespace {

using nlohmann::json;

// Reads one item; returns the error text, empty on success.
class ItemReader {
 public:
  ItemReader(const json& j, const voxel::VoxelCatalogue* voxels) : j_(j), voxels_(voxels) {}

  // Stops at the first error, leaving d partly filled, so a caller must discard it when the
  // returned text is not empty. Unknown members are refused up front, so a misspelt optional
  // member is reported instead of being ignored.
  std::string Read(ItemDefinition& d) {
    static const std::unordered_set<std::string> known = {
        "name",           "title",    "category",      "voxel",
        "icon",           "color",    "canBePicked",   "pickupSound",
        "lightIntensity", "model",    "buildDuration", "itemTemplate",
        "iconTemplate",   "useSound", "pickMode",      "properties"};
    if (!j_.is_object()) return "is not an object";
    for (const auto& [key, v] : j_.items()) {
      if (!known.count(key)) return "has an unknown member \"" + key + "\"";
    }
    std::string err;
    // Text accepts an absent member, so it is the empty check that catches a missing name.
    if (!Text("name", d.name) || d.name.empty()) return "needs a non-empty \"name\"";
    // An absent title leaves d.title untouched, while one written as an empty text is still
    // assigned.
    if (j_.contains("title")) {
      std::string title;
      if (!Text("title", title)) return "\"title\" must be a text";
      d.title = title;
    }
    // The category has to be read first: the voxel and model checks below depend on it.
    if (!(err = Category(d.category)).empty()) return err;
    if (!(err = Voxel(d)).empty()) return err;
    if (!Text("icon", d.icon)) return "\"icon\" must be a text";
    if (!(err = Colour(d.color)).empty()) return err;
    if (!Flag("canBePicked", d.canBePicked)) return "\"canBePicked\" must be true or false";
    if (!Text("pickupSound", d.pickupSound)) return "\"pickupSound\" must be a text";
    if (!(err = Light(d.lightIntensity)).empty()) return err;
    if (!Text("model", d.model)) return "\"model\" must be a text";
    if (d.category == ItemCategory::Model && d.model.empty()) return "is a Model without \"model\"";
    // The type is tested before the value, because get<double> throws on anything but a number or
    // a boolean.
    if (j_.contains("buildDuration")) {
      const json& v = j_["buildDuration"];
      // Beyond a float's range there is no float to hold it.
      if (!v.is_number() || v.get<double>() < 0 ||
          v.get<double>() > std::numeric_limits<float>::max()) {
        return "\"buildDuration\" must be a number of seconds, 0 or more";
      }
      d.buildDuration = v.get<float>();
    }
    if (!Text("itemTemplate", d.itemTemplate)) return "\"itemTemplate\" must be a text";
    if (!Text("iconTemplate", d.iconTemplate)) return "\"iconTemplate\" must be a text";
    if (!Text("useSound", d.useSound)) return "\"useSound\" must be a text";
    if (!(err = PickMode(d.pickMode)).empty()) return err;
    return Properties(d);
  }

 private:
  // False means the member has the wrong type. An absent member counts as success and leaves out
  // as it was, so the definition's default stands.
  bool Text(const char* key, std::string& out) const {
    auto it = j_.find(key);
    if (it == j_.end()) return true;
    if (!it->is_string()) return false;
    out = it->get<std::string>();
    return true;
  }
  bool Flag(const char* key, bool& out) const {
    auto it = j_.find(key);
    if (it == j_.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
  }
  std::string Category(ItemCategory& out) const {
    std::string name;
    if (!Text("category", name)) return "\"category\" must be a text";
    if (name.empty() || name == "Voxel") {
      out = ItemCategory::Voxel;
    } else if (name == "Torch") {
      out = ItemCategory::Torch;
    } else if (name == "Model") {
      out = ItemCategory::Model;
    } else if (name == "General") {
      out = ItemCategory::General;
    } else {
      return "has the unknown category \"" + name + "\" (Voxel, Torch, Model or General)";
    }
    return {};
  }
  std::string Voxel(ItemDefinition& d) const {
    std::string name;
    if (!Text("voxel", name)) return "\"voxel\" must be a text";
    // Only the Voxel category requires a voxel; for the others the member is optional, but a name
    // that is given must still be found.
    if (name.empty()) {
      return d.category == ItemCategory::Voxel ? "is a Voxel item without \"voxel\"" : "";
    }
    if (!voxels_) return "names the voxel \"" + name + "\" but no voxel types are loaded";
    d.voxelType = voxels_->Find(name);
    if (!d.voxelType) return "names the unknown voxel \"" + name + "\"";
    return {};
  }
  std::string Colour(ItemColor& out) const {
    std::string text;
    if (!Text("color", text)) return "\"color\" must be a text";
    if (text.empty()) return {};
    unsigned value = 0;
    // The text is not empty here, so skipping its first character is valid. For "#" alone the
    // range is empty and from_chars reports an error.
    const char* begin = text.data() + 1;
    const char* end = text.data() + text.size();
    auto [stop, ec] = std::from_chars(begin, end, value, 16);
    // The length test limits the digits to six or eight, and stop must reach the end so that
    // trailing characters such as the last one in "#12345G" are refused.
    if (text[0] != '#' || (text.size() != 7 && text.size() != 9) || ec != std::errc{} ||
        stop != end) {
      return "\"color\" must be \"#RRGGBB\" or \"#RRGGBBAA\"";
    }
    // Six digits get full opacity appended: "#FF8000" reads as FF8000, becomes FF8000FF and splits
    // into 255, 128, 0, 255.
    if (text.size() == 7) value = (value << 8) | 0xFF;
    out = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
           static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return {};
  }
  std::string Light(uint8_t& out) const {
    auto it = j_.find("lightIntensity");
    if (it == j_.end()) return {};
    // A number written with a fraction, even 12.0, is not an integer to the JSON library and is
    // refused. The range is checked before the cast, which would otherwise wrap 256 to 0.
    if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 255) {
      return "\"lightIntensity\" must be a whole number from 0 to 255";
    }
    out = static_cast<uint8_t>(it->get<int>());
    return {};
  }
  std::string PickMode(PickingMode& out) const {
    std::string name;
    if (!Text("pickMode", name)) return "\"pickMode\" must be a text";
    if (name.empty() || name == "PickOnApproach") {
      out = PickingMode::PickOnApproach;
    } else if (name == "PickOnClick") {
      out = PickingMode::PickOnClick;
    } else {
      return "has the unknown pickMode \"" + name + "\"";
    }
    return {};
  }
  std::string Properties(ItemDefinition& d) const {
    auto it = j_.find("properties");
    if (it == j_.end()) return {};
    if (!it->is_array()) return "\"properties\" must be an array";
    // Collected in a local, so d.properties changes only when every entry is valid.
    std::vector<ItemProperty> list;
    for (size_t i = 0; i < it->size(); ++i) {
      const json& p = (*it)[i];
      std::string where = "property " + std::to_string(i);
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
        return where + " needs a text \"name\"";
      }
      // The value is optional and stays empty when absent.
      ItemProperty prop{p["name"].get<std::string>(), ""};
      if (p.contains("value")) {
        const json& v = p["value"];
        // Numbers are kept as the text JSON writes them: a point, whatever the locale.
        if (v.is_string()) {
          prop.value = v.get<std::string>();
        } else if (v.is_number()) {
          prop.value = v.dump();
        } else {
          return where + " (\"" + prop.name + "\") needs a text or number \"value\"";
        }
      }
      list.push_back(std::move(prop));
    }
    d.properties = std::move(list);
    return {};
  }

  // Both are borrowed, so the reader must not outlive the JSON entry or the voxel catalogue.
  const json& j_;
  const voxel::VoxelCatalogue* voxels_;
};

}  // namespace

std::vector<PlacedItem> ReadItemFolder(engine::Content& content, std::string_view folder,
                                       const voxel::VoxelCatalogue* voxels,
                                       std::vector<std::string>& errors) {
  std::string relative = "items/" + std::string(folder) + ".json";
  std::filesystem::path file = std::filesystem::path(content.Root()) / relative;
  // Normalising exposes names that climb out: "../x" gives items/../x.json, which becomes x.json
  // and no longer starts with items. An absolute name needs its own test, since joined as text it
  // would still start with items.
  std::filesystem::path normal = std::filesystem::path(relative).lexically_normal();
  if (folder.empty() || std::filesystem::path(folder).is_absolute() ||
      normal.begin()->string() != "items") {
    errors.push_back("item folder \"" + std::string(folder) +
                     "\" is not a folder of the catalogue");
    return {};
  }
  std::error_code ec;
  // A folder without a file is an empty result, not an error.
  if (!std::filesystem::exists(file, ec)) return {};

  json doc;
  std::string readError;
  if (!content.ReadJson(relative, doc, readError)) {
    errors.push_back(readError);
    return {};
  }
  if (!doc.is_object() || !doc.contains("items") || !doc["items"].is_array()) {
    errors.push_back(file.string() + ": needs {\"items\": [...]}");
    return {};
  }
  std::vector<PlacedItem> items;
  std::unordered_set<std::string> names;
  const json& list = doc["items"];
  // A faulty entry is reported and skipped, so one pass collects a message for each faulty item.
  for (size_t i = 0; i < list.size(); ++i) {
    auto d = std::make_unique<ItemDefinition>();
    std::string err = ItemReader(list[i], voxels).Read(*d);
    std::string which = "item " + std::to_string(i);
    // The name is added only if reading got that far. An entry refused for an unknown member is
    // known by its number alone.
    if (!d->name.empty()) which += " (\"" + d->name + "\")";
    // The name is recorded only for an entry that read without error, so a faulty item does not
    // make a later one of the same name a duplicate.
    if (err.empty() && !names.insert(d->name).second) err = "repeats an earlier item's name";
    if (!err.empty()) {
      errors.push_back(file.string() + ": " + which + " " + err);
      continue;
    }
    // The array position is kept with the item because skipped entries leave gaps: if entry 1 of
    // three is faulty, the result holds positions 0 and 2.
    items.push_back({i, std::move(d)});
  }
  return items;
}

std::vector<std::unique_ptr<ItemDefinition>> LoadItemFolder(engine::Content& content,
                                                            std::string_view folder,
                                                            const voxel::VoxelCatalogue* voxels,
                                                            std::string* error,
                                                            std::vector<std::string>* errors) {
  // The single error is cleared on each call, whereas the errors list is only appended to, so one
  // list can gather messages over several folders.
  if (error) error->clear();
  std::vector<std::string> found;
  std::vector<PlacedItem> read = ReadItemFolder(content, folder, voxels, found);
  // One error rejects the whole folder: the items that did read are freed with the local vector,
  // and the caller gets an empty list. As a folder without a file also gives an empty list, only
  // the error outputs tell the two apart.
  if (!found.empty()) {
    for (const std::string& m : found)
      engine::Log::Error(m);
    if (error) *error = found.front();
    if (errors) errors->insert(errors->end(), found.begin(), found.end());
    return {};
  }
  std::vector<std::unique_ptr<ItemDefinition>> items;
  // Ownership of each definition moves to the result; the array positions are dropped, though the
  // order stays.
  for (PlacedItem& p : read)
    items.push_back(std::move(p.item));
  return items;
}
