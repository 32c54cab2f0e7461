// Model icons drawn from the models' voxels: where the cubes land in the icon, their faces'
// shading and tiles, see-through cells, and the game's own models.
#include "app/desktop/model_icon.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/register_types.h"
#include "desktop_test_support.h"
#include "platform/engine/blueprint.h"
#include "platform/voxel/voxel_catalogue.h"

namespace {

using desktop::DrawModelIcon;
using desktop::DrawVoxelIcon;
using desktop::IconImage;
using voxel::ModelCell;
using voxel::ModelDefinition;

const uint8_t* At(const IconImage& icon, int x, int y) {
  return &icon.rgba[(static_cast<size_t>(y) * icon.width + x) * 4];
}

// The box of the pixels that are at least half covered.
struct Extent {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Extent Covered(const IconImage& icon) {
  Extent e;
  for (int y = 0; y < icon.height; ++y)
    for (int x = 0; x < icon.width; ++x)
      if (At(icon, x, y)[3] >= 128) {
        e.x0 = std::min(e.x0, x), e.y0 = std::min(e.y0, y);
        e.x1 = std::max(e.x1, x), e.y1 = std::max(e.y1, y);
      }
  return e;
}

class ModelIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    types_ = voxel::VoxelCatalogue::Load(
        {{"test.json", R"({"voxels": [{"name": "red", "color": "#FF0000"},
                                      {"name": "glass", "color": "#FFFFFF40", "opacity": 0}]})"}},
        &error);
    ASSERT_TRUE(types_) << error;
  }
  ModelDefinition Model(std::initializer_list<ModelCell> cells) {
    ModelDefinition m;
    m.cells = cells;
    return m;
  }
  voxel::VoxelTypeId Id(const char* name) { return *types_->IdOf(name); }

  std::optional<voxel::VoxelCatalogue> types_;
};

TEST_F(ModelIcon, ACubeFillsTheIconWithItsTopLitAndItsSidesShaded) {
  const IconImage icon = DrawModelIcon(Model({{{0, 0, 0}, Id("red"), {}}}), *types_, nullptr, 64);
  ASSERT_EQ(icon.width, 64);
  ASSERT_EQ(icon.rgba.size(), 64u * 64 * 4);
  EXPECT_EQ(At(icon, 0, 0)[3], 0) << "transparent round the model";
  EXPECT_EQ(At(icon, 63, 63)[3], 0);
  const Extent e = Covered(icon);
  // A cube seen so is taller (1.63) than wide (1.41): it fills the height within the margins.
  EXPECT_LE(e.y0, 5);
  EXPECT_GE(e.y1, 58);
  EXPECT_NEAR(e.x1 - e.x0, (e.y1 - e.y0) * 1.414 / 1.633, 2);
  EXPECT_NEAR((e.x0 + e.x1) / 2.0, 31.5, 1);
  // The top face above the middle, the +z face to the lower left, +x to the lower right.
  const uint8_t* top = At(icon, 32, 14);
  const uint8_t* left = At(icon, 20, 42);
  const uint8_t* right = At(icon, 44, 42);
  EXPECT_EQ(top[3], 255);
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[1], 0);
  EXPECT_NEAR(right[0], 255 * 0.80, 2);
  EXPECT_NEAR(left[0], 255 * 0.68, 2);
}

TEST_F(ModelIcon, ATowerIsTallAndSeeThroughCellsLetTheBackShow) {
  const IconImage tower = DrawModelIcon(
      Model({{{0, 0, 0}, Id("red"), {}}, {{0, 1, 0}, Id("red"), {}}, {{0, 2, 0}, Id("red"), {}}}),
      *types_, nullptr, 64);
  const Extent e = Covered(tower);
  EXPECT_GT(e.y1 - e.y0, 2 * (e.x1 - e.x0)) << "three cubes high, one wide";

  // Glass in front of a red cube: the red shows through, lighter.
  const IconImage glass = DrawModelIcon(
      Model({{{0, 0, 0}, Id("red"), {}}, {{1, 1, 1}, Id("glass"), {}}}), *types_, nullptr, 64);
  const IconImage alone =
      DrawModelIcon(Model({{{1, 1, 1}, Id("glass"), {}}}), *types_, nullptr, 64);
  int throughGlass = 0, translucent = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint8_t *a = At(alone, x, y), *g = At(glass, x, y);
      if (a[3] > 0 && a[3] < 200) ++translucent;
      if (a[3] > 0 && g[3] > a[3] && g[0] > g[1] + 40) ++throughGlass;
    }
  EXPECT_GT(translucent, 500) << "glass alone is see-through";
  EXPECT_GT(throughGlass, 100) << "the red cube behind it shows through";
}

TEST_F(ModelIcon, TheGamesModelsAreDrawnFromTheirTiles) {
  const desktop_test::ContentUi& ui = desktop_test::LoadContentUi();
  ASSERT_TRUE(ui.tiles) << ui.error;
  std::string error;
  const std::optional<voxel::VoxelCatalogue> game =
      voxel::VoxelCatalogue::LoadFolder(std::string(QUARRIMO_CONTENT_DIR) + "/voxels", &error);
  ASSERT_TRUE(game) << error;
  // A wall of planks: the tile's grain gives the faces many shades, a flat colour one each.
  ModelDefinition wall;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y)
      wall.cells.push_back({{x, y, 0}, *game->IdOf("plank"), {}});
  const IconImage textured = DrawModelIcon(wall, *game, ui.tiles, 64);
  const IconImage flat = DrawModelIcon(wall, *game, nullptr, 64);
  // Opaque pixels of the top face's colour range: one shade when flat, the tile's many when not.
  auto shades = [](const IconImage& icon) {
    std::set<uint32_t> seen;
    for (size_t i = 0; i < icon.rgba.size(); i += 4)
      if (icon.rgba[i + 3] == 255)
        seen.insert(uint32_t(icon.rgba[i]) << 16 | uint32_t(icon.rgba[i + 1]) << 8 |
                    icon.rgba[i + 2]);
    return seen.size();
  };
  EXPECT_GT(shades(textured), 3 * shades(flat));

  // A voxel item's cube shows its tile's own colours, as the world does: not darkened again by
  // the type's colour, which only an untextured face takes.
  const voxel::VoxelTypeId dirt = *game->IdOf("dirt");
  const IconImage cube = DrawVoxelIcon(*game, dirt, ui.tiles, 64);
  const desktop::TileSet& t = *ui.tiles;
  double tile[3] = {0, 0, 0}, top[3] = {0, 0, 0};
  for (int y = 0; y < t.size; ++y)
    for (int x = 0; x < t.size; ++x)
      for (int c = 0; c < 3; ++c)
        tile[c] += t.Pixel(game->Get(dirt).tileTop, x, y)[c] / double(t.size * t.size);
  for (int y = 10; y < 19; ++y)
    for (int x = 28; x < 37; ++x)
      for (int c = 0; c < 3; ++c)
        top[c] += At(cube, x, y)[c] / 81.0;
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(top[c], tile[c], 24) << "channel " << c;
}

// A torch stands as the world draws it: a dark stick, taller than wide, with its flame on top.
TEST_F(ModelIcon, ATorchIsDrawnAsItsStickWithTheFlameOnTop) {
  std::string error;
  const std::optional<voxel::VoxelCatalogue> game =
      voxel::VoxelCatalogue::LoadFolder(std::string(QUARRIMO_CONTENT_DIR) + "/voxels", &error);
  ASSERT_TRUE(game) << error;
  const IconImage torch = DrawVoxelIcon(*game, *game->IdOf("torch"), nullptr, 64);
  const Extent e = Covered(torch);
  EXPECT_GT(e.y1 - e.y0, 2 * (e.x1 - e.x0)) << "a stick, not a cube";
  const uint8_t* flame = At(torch, (e.x0 + e.x1) / 2, e.y0 + 3);
  const uint8_t* stick = At(torch, (e.x0 + e.x1) / 2, e.y1 - 6);
  EXPECT_GT(flame[0] + flame[1], 2 * 200) << "a bright flame at the top";
  EXPECT_LT(stick[0] + stick[1] + stick[2], 3 * 100) << "a dark stick below";
}

// A thrown item's icon comes from its template's primitive shape: a sphere is a ball of the
// shape's colour; what cannot be drawn is refused with the reason.
TEST(ShapeIcon, TheTemplatesShapeGivesTheIconAndOtherShapesAreRefused) {
  RegisterAllTypes();
  auto compile = [](const char* components) {
    std::string error;
    std::unique_ptr<engine::Blueprint> bp = engine::Blueprint::Compile(
        "test.json",
        nlohmann::json::parse(std::string(R"({"name": "Thrown", "children": [{"name": "Body",)"
                                          R"( "components": )") +
                              components + "}]}"),
        error);
    EXPECT_TRUE(bp) << error;
    return bp;
  };
  std::string error;
  const auto ball = compile(R"([{"type": "PrimitiveShape", "kind": 2, "colour": "#4F6B3A"}])");
  const std::optional<IconImage> icon = desktop::DrawShapeIcon(*ball, 64, error);
  ASSERT_TRUE(icon) << error;
  EXPECT_EQ(At(*icon, 2, 2)[3], 0) << "round: its corners are clear";
  EXPECT_EQ(At(*icon, 32, 32)[3], 255);
  const uint8_t* mid = At(*icon, 36, 36);
  EXPECT_GT(mid[1], mid[0]) << "olive, as the shape's colour";
  EXPECT_GT(mid[1], mid[2]);
  const Extent e = Covered(*icon);
  EXPECT_NEAR(e.x1 - e.x0, e.y1 - e.y0, 1);

  struct Case {
    const char* components;
    const char* error;
  } refused[] = {{R"([{"type": "PrimitiveShape", "kind": 1}])", "kind 1"},
                 {R"([{"type": "PrimitiveShape", "kind": 2, "colour": "olive"}])", "colour"},
                 {"[]", "no primitive shape"}};
  for (const Case& c : refused) {
    error.clear();
    EXPECT_FALSE(desktop::DrawShapeIcon(*compile(c.components), 64, error)) << c.components;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

}  // namespace
