/*
 * Checks that a catalogue folder's JSON becomes item definitions, and that bad content is refused
 * as a whole with a message saying where it went wrong. Most cases write a small file into the
 * test's own folder and load it through the fixture's runtime; one loads the game's real defaults.
 * Voxel names are resolved against a voxel catalogue given by the caller, which may be null when
 * no item names a voxel.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/runtime_fixture.h"
#include "economy/item_catalogue.h"
#include "platform/engine/log.h"
#include "platform/voxel/voxel_catalogue.h"

namespace {

class ItemCatalogue : public testing_support::RuntimeFixture {
 protected:
  // The folder name may hold slashes, as in "Worlds/Meadow", so the parent folders are made first.
  // Writing the same folder again replaces its file, and the unnamed stream closes at the end of
  // its statement, so the text is on disk before the load.
  void WriteItems(const std::string& folder, const std::string& json) {
    std::filesystem::path file = std::filesystem::path(root_) / "items" / (folder + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json;
  }
  static voxel::VoxelCatalogue GameVoxels() {
    std::string error;
    auto voxels = voxel::VoxelCatalogue::LoadFolder(
        std::string(QUARRIMO_SOURCE_DIR) + "/content/voxels", &error);
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed load is
    // recorded here and the test goes on with an empty catalogue.
    EXPECT_TRUE(voxels) << error;
    return voxels ? *voxels : voxel::VoxelCatalogue();
  }
};

TEST_F(ItemCatalogue, TheGameDefaultsLoadWithTheirVoxelsAndProperties) {
  // Items point at the voxel types of this catalogue, so it is declared before them and outlives
  // them.
  voxel::VoxelCatalogue voxels = GameVoxels();
  engine::RuntimeOptions options;
  options.contentRoot = QUARRIMO_CONTENT_DIR;  // the game's own content folder
  // A runtime of its own, because the fixture's reads the test's folder and not the game's
  // content.
  engine::Runtime game(options);
  std::string error;
  auto items = LoadItemFolder(game.GetContent(), "Cubelore/Defaults", &voxels, &error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_GE(items.size(), 4u);
  int torches = 0, models = 0, timed = 0, grenades = 0;
  for (const auto& item : items) {
    switch (item->category) {
      case ItemCategory::Torch:
        ++torches;
        ASSERT_TRUE(item->voxelType);
        EXPECT_EQ(item->voxelType->name, "torch");
        break;
      case ItemCategory::Model:
        ++models;
        EXPECT_FALSE(item->model.empty());
        // Adds 1 for a model that takes time to build and 0 for one placed at once.
        timed += item->buildDuration > 0;
        break;
      case ItemCategory::General:
        ++grenades;
        EXPECT_EQ(item->itemTemplate, "Items/Grenade");
        EXPECT_GT(item->GetPropertyValue<int32_t>(ItemDefinition::hitDamage), 0);
        EXPECT_GT(item->GetPropertyValue<float>(ItemDefinition::hitDamageRadius), 0.0f);
        break;
      case ItemCategory::Voxel:
        break;
    }
  }
  EXPECT_EQ(torches, 1);
  EXPECT_GE(models, 2);
  EXPECT_GE(timed, 1);
  EXPECT_LT(timed, models);  // at least one model places at once
  EXPECT_EQ(grenades, 1);
}

TEST_F(ItemCatalogue, ReadsEveryFieldInFileOrder) {
  // "b" stands before "a", so a loader that sorted by name would fail. Neither item is a voxel, so
  // the load works without a voxel catalogue.
  WriteItems("Worlds/Meadow", R"({"items": [
    {"name": "b", "title": "Bee", "category": "General", "icon": "bee", "color": "#10203040",
     "canBePicked": false, "pickupSound": "buzz", "lightIntensity": 3, "itemTemplate": "Items/Bee",
     "iconTemplate": "Icons/Bee", "useSound": "sting", "pickMode": "PickOnClick",
     "properties": [{"name": "hitDamage", "value": "4"}, {"name": "weight", "value": 0.5}, {"name": "x"}]},
    {"name": "a", "category": "Model", "model": "hut", "buildDuration": 1.5, "color": "#FF8000"}]})");
  std::string error;
  auto items = LoadItemFolder(rt().GetContent(), "Worlds/Meadow", nullptr, &error);
  ASSERT_EQ(items.size(), 2u) << error;
  const ItemDefinition& b = *items[0];
  EXPECT_EQ(b.name, "b");
  EXPECT_EQ(b.title, "Bee");
  EXPECT_EQ(b.category, ItemCategory::General);
  EXPECT_EQ(b.icon, "bee");
  // Eight digits are read in pairs as red, green, blue and alpha, so 40 is the alpha.
  EXPECT_EQ(b.color, (ItemColor{0x10, 0x20, 0x30, 0x40}));
  EXPECT_FALSE(b.canBePicked);
  EXPECT_EQ(b.pickupSound, "buzz");
  EXPECT_EQ(b.lightIntensity, 3);
  EXPECT_EQ(b.itemTemplate, "Items/Bee");
  EXPECT_EQ(b.iconTemplate, "Icons/Bee");
  EXPECT_EQ(b.useSound, "sting");
  EXPECT_EQ(b.pickMode, PickingMode::PickOnClick);
  ASSERT_TRUE(b.properties);
  EXPECT_EQ(b.GetPropertyValue<float>("weight"), 0.5f);  // a number becomes its text
  // A property without a value exists with an empty text, so the fallback "d" is not used.
  EXPECT_EQ(b.GetPropertyValue<std::string>("x", "d"), "");
  const ItemDefinition& a = *items[1];
  EXPECT_FALSE(a.title);
  EXPECT_EQ(a.GetTitleOrName(), "a");
  EXPECT_EQ(a.buildDuration, 1.5f);
  // Six digits leave out the alpha, which then becomes 255.
  EXPECT_EQ(a.color, (ItemColor{255, 128, 0, 255}));
  EXPECT_FALSE(a.properties);
  // The file gives no light intensity for this item, so this is the default.
  EXPECT_EQ(a.lightIntensity, 15);
}

TEST_F(ItemCatalogue, AFolderWithoutAFileHoldsNoItems) {
  // Starts with old text to show that a load without an error clears it; a missing file counts as
  // an empty folder, not as a failure.
  std::string error = "stale";
  EXPECT_TRUE(LoadItemFolder(rt().GetContent(), "Worlds/Nowhere", nullptr, &error).empty());
  EXPECT_EQ(error, "");
}

TEST_F(ItemCatalogue, BadContentIsRefusedWholeWithTheFileAndItemNamed) {
  // The first case has a good item before the bad one, and still nothing is returned. An item
  // without a category counts as a Voxel, which is why a bare name is refused for its missing
  // voxel. 1e300 is a valid JSON number but too large for a float. The repeated name is refused
  // although the two categories differ.
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {R"({"items": [{"name": "ok", "category": "Torch"}, {"title": "x"}]})",
       "item 1 needs a non-empty \"name\""},
      {R"({"items": [{"name": "a", "category": "Weapon"}]})",
       "item 0 (\"a\") has the unknown category"},
      {R"({"items": [{"name": "a", "colour": "#FFFFFF"}]})", "unknown member \"colour\""},
      {R"({"items": [{"name": "a", "category": "General", "color": "red"}]})", "\"color\" must be"},
      {R"({"items": [{"name": "a", "category": "Model"}]})", "is a Model without \"model\""},
      {R"({"items": [{"name": "a", "category": "Model", "model": "m", "buildDuration": -1}]})",
       "buildDuration"},
      {R"({"items": [{"name": "a", "category": "Model", "model": "m", "buildDuration": 1e300}]})",
       "buildDuration"},
      {R"({"items": [{"name": "a", "category": "Torch", "lightIntensity": 300}]})",
       "lightIntensity"},
      {R"({"items": [{"name": "a", "voxel": "stone"}]})", "no voxel types are loaded"},
      {R"({"items": [{"name": "a"}]})", "is a Voxel item without \"voxel\""},
      {R"({"items": [{"name": "a", "category": "General", "properties": [{"value": "1"}]}]})",
       "property 0 needs a text"},
      {R"({"items": [{"name": "a", "category": "General"}, {"name": "a", "category": "Torch"}]})",
       "item 1 (\"a\") repeats"},
      {R"({"items": {}})", "needs {\"items\": [...]}"},
      {R"({"items": [)", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    WriteItems("Broken", c.json);
    std::string error;
    // Emptied for each case, so that a message logged by an earlier one cannot satisfy the check
    // at the end.
    engine::Log::Clear();
    EXPECT_TRUE(LoadItemFolder(rt().GetContent(), "Broken", nullptr, &error).empty());
    EXPECT_NE(error.find("items/Broken.json"), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The caller's message must also be in the log word for word, so a caller that passes no error
    // string loses nothing.
    EXPECT_TRUE(engine::Log::Contains(error));
  }
}

TEST_F(ItemCatalogue, NamesOfVoxelsAreCheckedAgainstTheWorldsTypes) {
  voxel::VoxelCatalogue voxels = GameVoxels();
  WriteItems("Voxels", R"({"items": [{"name": "a", "voxel": "stone"}]})");
  auto items = LoadItemFolder(rt().GetContent(), "Voxels", &voxels);
  ASSERT_EQ(items.size(), 1u);
  // Compares pointers: the item refers to the catalogue's own type, not to a copy.
  EXPECT_EQ(items[0]->voxelType, voxels.Find("stone"));
  WriteItems("Voxels", R"({"items": [{"name": "a", "voxel": "marble"}]})");
  std::string error;
  EXPECT_TRUE(LoadItemFolder(rt().GetContent(), "Voxels", &voxels, &error).empty());
  EXPECT_NE(error.find("unknown voxel \"marble\""), std::string::npos) << error;
}

TEST_F(ItemCatalogue, FolderNamesStayInsideTheCatalogue) {
  // The names are empty, climbing out at once, absolute, and climbing out only after entering a
  // folder: "a/../../x" comes down to "../x".
  for (const char* folder : {"", "../scenes/FirstLoading", "/etc/passwd", "a/../../x"}) {
    std::string error;
    EXPECT_TRUE(LoadItemFolder(rt().GetContent(), folder, nullptr, &error).empty());
    // The message has to be checked, since an empty result alone would look the same as a folder
    // without a file.
    EXPECT_NE(error.find("is not a folder of the catalogue"), std::string::npos) << folder;
  }
}

}  // namespace
