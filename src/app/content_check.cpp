/*
 * Runs a content folder through the loaders and gathers what they refuse, plus what only a
 * cross-check can find, into one list of messages. Checker::Run fixes the order: types are
 * registered before the runtime is built, the atlas and the missions are loaded next, and the
 * worlds come last because their checks read both. ForEachWorld rebuilds each scene's VoxelWorld
 * settings without a running scene and hands them to World, which goes on to voxel types, missions
 * and items. RunCheckContent turns the list into printed text and an exit code.
 */
#include "app/content_check.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "app/desktop/font.h"
#include "app/desktop/sprite_atlas.h"
#include "app/register_types.h"
#include "economy/item_catalogue.h"
#include "economy/mission_catalogue.h"
#include "frame/scene_id.h"
#include "platform/engine/content.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/runtime.h"
#include "platform/services/ad_simulation_profile.h"
#include "platform/voxel/voxel_catalogue.h"
#include "platform/voxel/voxel_model.h"
#include "platform/voxel/voxel_world.h"
#include "platform/voxel/world_items.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kTilePixels = 16;  // tiles.png is one column of 16x16 tiles

// The tiles of <root>/tiles/tiles.png (read from its header), or nothing when it is not a PNG
// one tile wide.
std::optional<int> TileCount(const fs::path& png) {
  // The fixed start of a PNG is enough: an 8 byte signature, a 4 byte chunk length, the name IHDR
  // at offset 12, then the width at 16 and the height at 20. No pixel is decoded.
  std::ifstream in(png, std::ios::binary);
  unsigned char h[24] = {};
  // A file that is absent or shorter than 24 bytes fails this read and counts as no PNG.
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (!std::equal(std::begin(kSignature), std::end(kSignature), h) ||
      std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR")
    return std::nullopt;
  // PNG stores its numbers with the highest byte first, so they are put together by hand, whatever
  // the byte order of the machine. The bytes 0, 0, 1, 0 give 256.
  auto be = [&](int at) {
    return (uint32_t(h[at]) << 24) | (uint32_t(h[at + 1]) << 16) | (uint32_t(h[at + 2]) << 8) |
           uint32_t(h[at + 3]);
  };
  // A picture 16 wide and 256 high has 16 tiles, numbered 0 to 15; one 250 high is refused, as its
  // last tile would be cut short.
  if (be(16) != kTilePixels || be(20) % kTilePixels != 0) return std::nullopt;
  return static_cast<int>(be(20) / kTilePixels);
}

// Where each voxel type is defined, "FILE: entry N "name"", as the catalogue names entries.
std::unordered_map<std::string, std::string> VoxelEntries(const fs::path& folder) {
  std::unordered_map<std::string, std::string> where;
  std::error_code ec;
  // With the error code passed in, a folder that can't be opened gives an empty loop instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    // The false turns exceptions off: broken JSON comes back as a discarded value, which is not an
    // object, so the next line skips the file.
    json doc = json::parse(in, nullptr, false);
    if (!doc.is_object() || !doc.contains("voxels") || !doc["voxels"].is_array()) continue;
    for (size_t i = 0; i < doc["voxels"].size(); ++i) {
      const json& v = doc["voxels"][i];
      if (v.is_object() && v.contains("name") && v["name"].is_string()) {
        // emplace keeps the first place found for a name, so a name defined twice points at
        // whichever entry was read first.
        const std::string name = v["name"].get<std::string>();
        where.emplace(name,
                      e.path().string() + ": entry " + std::to_string(i) + " \"" + name + "\"");
      }
    }
  }
  return where;
}

// Serves for one run: Run moves the messages out, and the sets of folders already checked are not
// cleared.
class Checker {
 public:
  explicit Checker(const std::string& root) : root_(root) {}

  std::vector<std::string> Run() {
    // Returns before the runtime is made, since every later step reads from this folder.
    if (!fs::is_directory(root_)) return {root_ + ": not a folder"};
    RegisterAllTypes();
    engine::RuntimeOptions options;
    options.contentRoot = root_;
    engine::Runtime rt(options);
    engine::Content& content = rt.GetContent();
    Add(content.ValidateAll());
    // Only the presence of these two files is tested here; what they hold is left to ValidateAll.
    for (SCENE s : {SCENE::LOADING, SCENE::WORLD1}) {
      const std::string file = root_ + "/scenes/" + SceneName(s) + ".json";
      if (!fs::exists(file))
        Note(file + ": missing: the game loads the scene \"" + SceneName(s) + "\"");
    }
    // Must come before the worlds: it fills atlas_, which Icon looks sprites up in.
    Ui();
    Ads();
    // Loaded once, ahead of the worlds, because World compares these missions with the voxel types
    // it reads.
    missions_ = LoadMissions(content, errors_);
    ForEachWorld([&](const voxel::VoxelWorld& world, const std::string& scene) {
      World(content, world, scene);
    });
    // A member is not moved on return by itself; without std::move the whole list would be copied.
    return std::move(errors_);
  }

 private:
  void Note(std::string e) { errors_.push_back(std::move(e)); }
  void Add(const std::vector<std::string>& list) {
    errors_.insert(errors_.end(), list.begin(), list.end());
  }
  // A folder that happens to have the wanted name does not count, only a regular file.
  bool Exists(const std::string& relative) const {
    return fs::is_regular_file(root_ + "/" + relative);
  }

  // The font the text is drawn with, the UI atlas and the sprites the scenes and templates name.
  void Ui() {
    std::string error;
    if (!desktop::Font::Load(root_ + "/fonts/DejaVuSans.ttf", error)) Note(error);
    std::optional<desktop::SpriteAtlas> atlas = desktop::SpriteAtlas::Load(root_ + "/atlas", error);
    // Without an atlas the sprite names are not looked up, so a missing atlas gives one message
    // and not one more for each sprite named.
    if (!atlas) {
      Note(error);
      return;
    }
    atlas_ = std::move(atlas);
    ForEachBlueprintFile([&](const engine::Blueprint& bp) {
      for (const engine::BlueprintNode& node : bp.Nodes())
        for (const engine::ComponentPlan& plan : node.components)
          for (const auto& [field, value] : plan.fields) {
            // The check goes by the field's name, in whatever component it stands. An empty string
            // names no sprite and passes.
            if (field->name != "sprite" || !value.is_string()) continue;
            const std::string sprite = value.get<std::string>();
            if (!sprite.empty() && !atlas_->Has(sprite))
              Note(bp.File() + ": object '" + node.path + "': " + plan.type->name + ".sprite: \"" +
                   sprite + "\" is not a sprite of atlas/ui.json");
          }
    });
  }

  void Ads() {
    const std::string file = root_ + "/ads/simulation.json";
    std::string error;
    // The profile is optional: only a file that exists and does not load is an error.
    if (fs::exists(file) && !services::LoadSimulationProfile(file, &error)) Note(error);
  }

  // Compiles every scene and template file again (ValidateAll has reported the broken ones).
  void ForEachBlueprintFile(const std::function<void(const engine::Blueprint&)>& visit) {
    for (const char* kind : {"templates", "scenes"}) {
      std::error_code ec;
      fs::path base = fs::path(root_) / kind;
      // A content folder without one of the two is passed over here without a message.
      if (!fs::is_directory(base)) continue;
      for (const auto& e : fs::recursive_directory_iterator(base, ec)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        json doc = json::parse(in, nullptr, false);
        std::vector<std::string> reported;  // by ValidateAll
        // The blueprint lives only for this call, so a visitor must not keep the reference or
        // anything that points into it.
        if (auto bp = engine::Blueprint::Compile(e.path().string(), doc, reported)) visit(*bp);
      }
    }
  }

  // A world's settings need no other object: the fields that name one stay unset.
  class NoReferences : public engine::BuildContext {
   public:
    engine::Object* ResolveObject(std::string_view, std::string& err) override {
      err = "not resolved here";
      return nullptr;
    }
    const engine::Blueprint* ResolveTemplate(std::string_view, std::string& err) override {
      err = "not resolved here";
      return nullptr;
    }
  };

  // Each scene's voxel world with the fields its file sets, as the game makes it; a field that
  // fails (ValidateAll has named it) keeps its default, so the world's folders are still read.
  void ForEachWorld(const std::function<void(const voxel::VoxelWorld&, const std::string&)>& f) {
    ForEachBlueprintFile([&](const engine::Blueprint& bp) {
      // Templates come through the same walk, but only a scene's own world counts.
      if (!bp.IsScene()) return;
      for (const engine::BlueprintNode& node : bp.Nodes())
        for (const engine::ComponentPlan& plan : node.components) {
          // Types are compared by their registry entry, which is why RegisterAllTypes has to run
          // first.
          if (plan.type != engine::Registry::Get().Find<voxel::VoxelWorld>()) continue;
          // A new world for each component, so that no field set by one scene carries over into
          // the next.
          voxel::VoxelWorld world;
          NoReferences context;
          for (const auto& [field, value] : plan.fields)
            field->set(world, value, context);
          f(world, bp.File());
        }
    });
  }

  void World(engine::Content& content, const voxel::VoxelWorld& world, const std::string& scene) {
    const fs::path folder = fs::path(root_) / world.voxelFolder;
    if (!checkedVoxels_.insert(world.voxelFolder).second) return;
    if (!fs::is_directory(folder)) {
      Note(scene + ": VoxelWorld.voxelFolder: \"" + world.voxelFolder +
           "\" is not a folder of the content");
      return;
    }
    // The entries that are sound are checked on, so one run names every fault.
    const voxel::VoxelCatalogue voxels = voxel::VoxelCatalogue::ReadFolder(folder, errors_);
    Voxels(voxels, folder);
    // The missions are one list for the whole content, so they are compared with each voxel folder
    // that is read. A mission whose type is absent from two folders gets two messages, each naming
    // its folder.
    for (const Mission& m : missions_)
      if (!m.voxel.empty() && !voxels.Find(m.voxel))
        Note(root_ + "/missions: mission " + std::to_string(m.id) + " (\"" + m.name +
             "\"): \"voxel\": no voxel type \"" + m.voxel + "\" in " + world.voxelFolder + "/");
    // For a world named "Cave" the candidates are the default folder, "Worlds/Cave" and "Cave".
    for (const std::string& items :
         {std::string(voxel::kDefaultItemFolder), "Worlds/" + world.worldName, world.worldName})
      if (checkedItems_.insert(items).second) Items(content, items, voxels);
  }

  void Voxels(const voxel::VoxelCatalogue& voxels, const fs::path& folder) {
    // The catalogue's types carry no file name, so the folder is read a second time just to say
    // where each one is defined.
    const std::unordered_map<std::string, std::string> where = VoxelEntries(folder);
    const std::optional<int> tiles = TileCount(fs::path(root_) / "tiles/tiles.png");
    // Noted once; the tile numbers below then go unchecked, while the sounds are still looked up.
    if (!tiles) Note(root_ + "/tiles/tiles.png: must be a PNG of 16x16 tiles in one column");
    for (const voxel::VoxelType& t : voxels.Types()) {
      if (t.id == voxel::kAir) continue;
      // A type with no entry found in the folder is called by its bare name.
      const std::string at = where.count(t.name) ? where.at(t.name) : t.name;
      for (int tile : {t.tileTop, t.tileSide, t.tileBottom}) {
        // kNoTile marks a face without a tile and is no index. With 16 tiles, 15 passes and 16 is
        // reported with 15 as the last one.
        if (tiles && tile != voxel::kNoTile && tile >= *tiles) {
          Note(at + ": 'tile': " + std::to_string(tile) + " is past the last tile of tiles.png (" +
               std::to_string(*tiles - 1) + ")");
          // One message a type is enough, even where the top, side and bottom are all out of
          // range.
          break;
        }
      }
      Sound(at, "pickupSound", t.pickupSound);
    }
  }

  void Items(engine::Content& content, const std::string& folder,
             const voxel::VoxelCatalogue& voxels) {
    const std::string file = root_ + "/items/" + folder + ".json";
    // The reader adds its own errors to the same list; the items it does return are checked
    // further here.
    for (const PlacedItem& placed : ReadItemFolder(content, folder, &voxels, errors_)) {
      const ItemDefinition& d = *placed.item;
      const std::string at =
          file + ": item " + std::to_string(placed.position) + " (\"" + d.name + "\")";
      // Template and Model share the work on this field: the first reports a missing file, the
      // second reads a file that is there.
      Template(at, "model", d.model);
      Model(content, at, d.model, voxels);
      Template(at, "itemTemplate", d.itemTemplate);
      Template(at, "iconTemplate", d.iconTemplate);
      Sound(at, "pickupSound", d.pickupSound);
      Sound(at, "useSound", d.useSound);
      Icon(at, d.icon, voxels);
    }
  }

  // Content names templates without folder or extension: "props/crate" stands for
  // templates/props/crate.json. An empty path means the field is unset.
  void Template(const std::string& at, const char* field, const std::string& path) {
    if (!path.empty() && !Exists("templates/" + path + ".json"))
      Note(at + ": \"" + field + "\": no template \"" + path + "\" (templates/" + path + ".json)");
  }

  // A model's cells, each of a type the world knows.
  void Model(engine::Content& content, const std::string& at, const std::string& path,
             const voxel::VoxelCatalogue& voxels) {
    // Silent on a missing file, which Template has already reported for the same item.
    if (path.empty() || !Exists("templates/" + path + ".json")) return;
    std::string error;
    if (!voxel::LoadModel(content, path, voxels, &error)) Note(at + ": \"model\": " + error);
  }

  void Sound(const std::string& at, const char* field, const std::string& name) {
    if (!name.empty() && !Exists("sounds/" + name + ".wav"))
      Note(at + ": \"" + field + "\": no sound \"" + name + "\" (sounds/" + name + ".wav)");
  }

  // A sprite of the atlas, "model/TEMPLATE" (drawn from the model), "shape/TEMPLATE" (from the
  // template's shape) or "voxel/TYPE".
  void Icon(const std::string& at, const std::string& icon, const voxel::VoxelCatalogue& voxels) {
    // Without the atlas no icon is checked; Ui has already noted why it did not load.
    if (icon.empty() || !atlas_) return;
    // All three prefixes are six characters long, so substr(6) leaves the name: "model/crate"
    // becomes "crate".
    if (icon.starts_with("model/")) return Template(at, "icon", icon.substr(6));
    if (icon.starts_with("shape/")) return Template(at, "icon", icon.substr(6));
    if (icon.starts_with("voxel/")) {
      if (!voxels.Find(icon.substr(6)))
        Note(at + ": \"icon\": no voxel type \"" + icon.substr(6) + "\"");
      // Keeps a "voxel/" name from being looked up in the atlas as well.
      return;
    }
    if (!atlas_->Has(icon))
      Note(at + ": \"icon\": \"" + icon +
           "\" is not a sprite of atlas/ui.json, \"model/TEMPLATE\", \"shape/TEMPLATE\" or "
           "\"voxel/TYPE\"");
  }

  std::string root_;
  std::vector<std::string> errors_;
  // Empty until Ui has loaded it, and for the whole run when that fails.
  std::optional<desktop::SpriteAtlas> atlas_;
  std::vector<Mission> missions_;
  std::set<std::string> checkedVoxels_, checkedItems_;
};

}  // namespace

std::vector<std::string> CheckContent(const std::string& root) {
  // The loaders log what they refuse; here every error is returned instead, once.
  engine::Log::SetEcho(false);
  std::vector<std::string> errors = Checker(root).Run();
  engine::Log::SetEcho(true);
  return errors;
}

// The messages and the closing line go to separate streams, so a caller can keep the list apart
// from the summary.
int RunCheckContent(const std::string& root, std::ostream& out, std::ostream& err) {
  const std::vector<std::string> errors = CheckContent(root);
  for (const std::string& e : errors)
    err << e << "\n";
  if (errors.empty()) {
    out << "check-content: " << root << ": no errors\n";
    return 0;
  }
  out << "check-content: " << root << ": " << errors.size()
      << (errors.size() == 1 ? " error\n" : " errors\n");
  return 1;
}
