/*
 * Checks how voxel catalogues are read from JSON, first the shipped folder and then small texts
 * handed to Load as pairs of file name and content. A successful load gives a catalogue that is
 * queried by name or id; a refused one gives an empty result and an error text, which the tests
 * match by fragment. Together the tests fix the defaults for omitted fields, the wording of the
 * messages and the refusal of oversized input.
 */
#include <gtest/gtest.h>

#include "platform/voxel/voxel_catalogue.h"

namespace voxel {
namespace {

TEST(VoxelCatalogueTest, ShippedCatalogueLoadsWithWhatTheWorldNeeds) {
  std::string error;
  auto cat = VoxelCatalogue::LoadFolder(std::string(QUARRIMO_CONTENT_DIR) + "/voxels", &error);
  ASSERT_TRUE(cat) << error;
  for (const char* name : {"grass", "dirt", "stone", "sand", "water", "trunk", "leaves", "plank",
                           "brick", "glass", "torch"}) {
    EXPECT_TRUE(cat->Find(name)) << name;
  }
  // Id 0 belongs to the built-in air, which a content file may not declare itself.
  EXPECT_EQ(cat->Get(0).name, "air");
  EXPECT_EQ(cat->Get(cat->DefaultType()).name, "block");
  const VoxelType& torch = *cat->Find("torch");
  EXPECT_EQ(torch.lightEmission, 14);
  EXPECT_EQ(torch.model, "torch");
  EXPECT_EQ(torch.content, VoxelContent::Model);
  EXPECT_TRUE(cat->Find("trunk")->collapse);
  // Content gives the replacement as a name; once loaded it is held as an id.
  EXPECT_EQ(cat->Find("ice")->replacement, *cat->IdOf("water"));
  EXPECT_EQ(cat->Find("grass")->tileTop, 0);
  EXPECT_EQ(cat->Find("grass")->tileSide, 1);
}

TEST(VoxelCatalogueTest, EntryFieldsAndDefaults) {
  std::string error;
  auto cat = VoxelCatalogue::Load({{"a.json", R"({"voxels": [{"name": "rock"},
          {"name": "pool", "liquid": true, "color": "#102030C0", "pickupSound": "splash"}]})"}},
                                  &error);
  ASSERT_TRUE(cat) << error;
  // rock gives nothing but its name, so these are the defaults: opaque, solid, and air as the
  // replacement.
  const VoxelType& rock = *cat->Find("rock");
  EXPECT_EQ(rock.opacity, kOpaque);
  EXPECT_EQ(rock.content, VoxelContent::Solid);
  EXPECT_EQ(rock.replacement, kAir);
  EXPECT_EQ(cat->DefaultType(), rock.id);  // first visible solid when none is named
  const VoxelType& pool = *cat->Find("pool");
  EXPECT_EQ(pool.opacity, 0);
  // The hex digits are read in pairs in the order written, so C0 ends up as the last component.
  EXPECT_EQ(pool.color, (Color32{0x10, 0x20, 0x30, 0xC0}));
  EXPECT_EQ(pool.pickupSound, "splash");
  EXPECT_EQ(cat->MakeVoxel(pool.id).WaterLevel(), kFullWater);
}

TEST(VoxelCatalogueTest, BadContentIsRefusedNamingFileAndEntry) {
  // Entries are counted from 0, so a fault in the second one is reported as entry 1. The name is
  // quoted after the number where there is one; the entry without a name gets the number alone.
  struct Case {
    const char* json;
    const char* expected;
  } cases[] = {
      {"{not json", "bad.json: not valid JSON"},
      {R"({"voxels": [{"name": "a"}, {"name": "b", "opacity": 16}]})",
       "bad.json: entry 1 \"b\": 'opacity' must be a whole number from 0 to 15"},
      {R"({"voxels": [{"name": "a", "light": -1}]})", "entry 0 \"a\": 'light'"},
      {R"({"voxels": [{"name": "a"}, {"name": "a"}]})", "entry 1 \"a\": the name is already"},
      {R"({"voxels": [{"color": "#fff"}]})", "entry 0: 'name' must be a non-empty text"},
      {R"({"voxels": [{"name": "a", "color": "red"}]})", "entry 0 \"a\": 'color' must be"},
      {R"({"voxels": [{"name": "a", "replacement": "b"}]})",
       "entry 0 \"a\": 'replacement' names unknown type \"b\""},
      {R"({"voxels": [{"name": "a", "replacement": "a"}]})", "names the type itself"},
      {R"({"voxels": [{"name": "a", "opaciti": 3}]})", "entry 0 \"a\": unknown field 'opaciti'"},
      {R"({"voxels": [{"name": "air"}]})", "'air' is built in"},
      {R"({"default": "zz", "voxels": [{"name": "a"}]})", "'default' names unknown type"},
      {R"({"voxels": {}})", "'voxels' must be an array"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(VoxelCatalogue::Load({{"bad.json", c.json}}, &error)) << c.json;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
}

TEST(VoxelCatalogueTest, TooManyTypesAreRefusedNotTruncated) {
  std::string json = R"({"voxels": [)";
  // Together with the built-in air, 256 entries make 257 types. The comma goes before each entry
  // except the first, since JSON allows no trailing one.
  for (int i = 0; i < 256; ++i)
    json += (i ? "," : "") + std::string("{\"name\": \"t") + std::to_string(i) + "\"}";
  json += "]}";
  std::string error;
  EXPECT_FALSE(VoxelCatalogue::Load({{"big.json", json}}, &error));
  EXPECT_NE(error.find("too many voxel types"), std::string::npos) << error;
}

}  // namespace
}  // namespace voxel
