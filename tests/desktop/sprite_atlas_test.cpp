/*
 * Checks the sprite atlas on two sources: the shipped content, loaded afresh by a helper in each
 * test that needs it, and small tables and images written to a temporary folder. The made-up
 * images put known texels in known places, so the expected result follows from arithmetic rather
 * than from the artwork. In both cases the folder must hold its image and its table before the
 * load, which returns an empty result and fills in an error text on failure.
 */
#include "app/desktop/sprite_atlas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/desktop/screenshot.h"
#include "app/desktop/ui_painter.h"
#include "common/run_game.h"
#include "desktop_test_support.h"

namespace {

using desktop::SpriteAtlas;

// A failed load is recorded as a test failure and gives an empty atlas, so the caller carries on
// instead of dereferencing an empty optional. The atlas is returned by value, so a test that adds
// images changes only its own.
SpriteAtlas ContentAtlas() {
  std::string error;
  auto atlas = SpriteAtlas::Load(std::string(QUARRIMO_CONTENT_DIR) + "/atlas", error);
  EXPECT_TRUE(atlas) << error;
  return atlas ? *atlas : SpriteAtlas{};
}

TEST(SpriteAtlas, NamesTheContentUsesResolveAndUnknownOnesDrawPlain) {
  SpriteAtlas atlas = ContentAtlas();
  for (const char* name : {"panel", "button", "button_green", "bar_back", "bar_fill", "mask",
                           "loading_bg", "coin", "gem"}) {
    EXPECT_TRUE(atlas.Has(name)) << name;
    EXPECT_FALSE(atlas.Find(name).plain) << name;
  }
  EXPECT_TRUE(atlas.Find("no_such_sprite").plain);
  EXPECT_TRUE(atlas.Find("").plain);
  // The plain sprite samples one texel in the middle of a white patch.
  const desktop::Sprite& plain = atlas.Find("");
  EXPECT_EQ(plain.u0, plain.u1);
  // Texture coordinates run from 0 to 1, so multiplying by the size and cutting off the fraction
  // gives the texel that holds the point.
  int x = static_cast<int>(plain.u0 * atlas.Width()),
      y = static_cast<int>(plain.v0 * atlas.Height());
  const uint8_t* texel = &atlas.Pixels()[(size_t(y) * atlas.Width() + x) * 4];
  // A byte is at most 255, so the sum reaches 1020 only when all four channels are full: opaque
  // white, which leaves a tint unchanged.
  EXPECT_EQ(texel[0] + texel[1] + texel[2] + texel[3], 4 * 255);
  // Rich text: <sprite=0> is the gold coin, <sprite=1> the gem, nothing beyond.
  ASSERT_TRUE(atlas.Inline(0));
  ASSERT_TRUE(atlas.Inline(1));
  EXPECT_EQ(atlas.Inline(0)->u0, atlas.Find("coin").u0);
  EXPECT_EQ(atlas.Inline(1)->u0, atlas.Find("gem").u0);
  EXPECT_FALSE(atlas.Inline(2));
  EXPECT_FALSE(atlas.Inline(-1));
  EXPECT_TRUE(atlas.Find("panel").Sliced());
}

// An item's icon drawn by the game shows in its own colours under the row's tint (the tint's
// opacity still counts); the atlas's own sprites take the tint.
TEST(SpriteAtlas, AnAddedImageKeepsItsOwnColoursUnderATint) {
  const desktop_test::ContentUi& ui = desktop_test::LoadContentUi();
  ASSERT_TRUE(ui.font) << ui.error;
  SpriteAtlas atlas = ContentAtlas();
  // Opaque white, 4 by 4 texels of 4 bytes: the tint's red, green or blue would show at once if it
  // were applied.
  const std::vector<uint8_t> icon(4 * 4 * 4, 255);
  atlas.AddImage("voxel/dirt", 4, 4, icon.data());
  desktop::UiMesh mesh;
  desktop::UiPainter painter(atlas, *ui.font);
  painter.Begin(mesh, 1);
  const desktop::RGBA8 tint{139, 94, 52, 128};
  painter.Sprite(atlas.Find("voxel/dirt"), 0, 0, 10, 10, tint);
  painter.Sprite(atlas.Find("coin"), 0, 0, 10, 10, tint);
  ASSERT_EQ(mesh.QuadCount(), 2u);
  // A quad has four vertices, so vertex 4 is the first one of the second quad.
  const desktop::UiVertex &added = mesh.Vertices()[0], &own = mesh.Vertices()[4];
  EXPECT_EQ(std::vector<int>({added.r, added.g, added.b, added.a}),
            std::vector<int>({255, 255, 255, 128}));
  EXPECT_EQ(std::vector<int>({own.r, own.g, own.b, own.a}), std::vector<int>({139, 94, 52, 128}));
}

// Flat parts draw without the texture, so they must be flat wherever filtering reads them.
TEST(SpriteAtlas, FindsTheFlatMiddlesThatCanDrawAsVertexColours) {
  desktop::Pixels image;
  image.width = 32;
  image.height = 16;
  image.rgba.assign(32 * 16 * 4, 255);
  // Writes grey only; alpha stays at the 255 the image was filled with, which the check of top[3]
  // relies on.
  auto put = [&](int x, int y, uint8_t v) {
    uint8_t* p = &image.rgba[(size_t(y) * 32 + x) * 4];
    p[0] = p[1] = p[2] = v;
  };
  // The noise goes in first because the fills below overwrite their own parts of it.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x)
      put(x, y, static_cast<uint8_t>((x * 37 + y * 91) % 256));  // noise between the sprites
  auto fill = [&](int x0, int y0, int w, int h, auto value) {
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        put(x, y, static_cast<uint8_t>(value(x - x0, y - y0)));
  };
  fill(0, 0, 4, 4, [](int, int) { return 60; });                               // flat
  // Rows hold 100 to 220 at their centres, 8 apart. The edges lie half a row further out, so the
  // line carried on gives 100 - 4 = 96 at the top and 220 + 4 = 224 at the bottom.
  fill(4, 0, 4, 16, [](int, int y) { return 100 + 8 * y; });                   // ramp
  fill(8, 0, 4, 16, [](int, int y) { return 100 + y * y; });                   // bumpy
  // One texel a single grey level off is enough to make the middle not flat.
  fill(12, 0, 4, 4, [](int x, int y) { return x == 1 && y == 1 ? 51 : 50; });  // spotted
  // The sprite starts at 16, 0 with borders of 2, so its middle covers 18 to 21 across and 2 to 5
  // down. The fill reaches one texel further on each side, so filtering at the middle's edge still
  // reads 70.
  fill(17, 1, 6, 6, [](int, int) { return 70; });  // sliced: a noisy rim round a flat middle
  // Here the fill is exactly the middle, so filtering at its edge mixes in the noise next to it.
  fill(26, 2, 4, 4, [](int, int) { return 70; });  // leaky: its middle's edge is noise
  testing_support::TempDir dir;
  std::string error;
  ASSERT_TRUE(desktop::WritePng(dir.path + "/ui.png", image, error)) << error;
  // The stream is a temporary, closed at the end of this statement, so the table is fully on disk
  // before the load reads it.
  std::ofstream(dir.path + "/ui.json") << R"({"image": "ui.png", "plain": "flat", "sprites": {
      "flat": {"rect": [0, 0, 4, 4]}, "ramp": {"rect": [4, 0, 4, 16]},
      "bumpy": {"rect": [8, 0, 4, 16]}, "spotted": {"rect": [12, 0, 4, 4]},
      "sliced": {"rect": [16, 0, 8, 8], "border": [2, 2, 2, 2]},
      "leaky": {"rect": [24, 0, 8, 8], "border": [2, 2, 2, 2]}}})";
  auto atlas = SpriteAtlas::Load(dir.path, error);
  ASSERT_TRUE(atlas) << error;
  struct Case {
    const char* name;
    bool flat;
    int top, bottom;  // grey levels at the edges, when flat: the rows' line carried on
  } cases[] = {
      {"flat", true, 60, 60},   {"ramp", true, 96, 224},  {"bumpy", false, 0, 0},
      {"spotted", false, 0, 0}, {"sliced", true, 70, 70}, {"leaky", false, 0, 0},
  };
  for (const Case& c : cases) {
    const desktop::Sprite& s = atlas->Find(c.name);
    EXPECT_EQ(s.flatMiddle, c.flat) << c.name;
    // The edge colours are compared only for a flat middle; a wrong flag has already been reported
    // above.
    if (!c.flat || !s.flatMiddle) continue;
    EXPECT_EQ(s.top[0], c.top) << c.name;
    EXPECT_EQ(s.bottom[0], c.bottom) << c.name;
    EXPECT_EQ(s.top[3], 255) << c.name;
  }
  // The content's large areas, the popups' mask and the panels' middles, draw flat.
  SpriteAtlas content = ContentAtlas();
  EXPECT_TRUE(content.Find("mask").flatMiddle);
  EXPECT_TRUE(content.Find("panel").flatMiddle);
  EXPECT_GT(content.Find("panel").top[0], content.Find("panel").bottom[0]) << "shaded downwards";
  EXPECT_FALSE(content.Find("coin").flatMiddle);
}

// Each table has one fault, and the error must give both its reason and the folder it was found
// in. The alias case names a valid plain sprite, so that only the alias is wrong.
TEST(SpriteAtlas, ABrokenTableIsRefusedWithTheFileAndTheReason) {
  struct Case {
    const char* table;
    const char* message;
  } cases[] = {
      {"not json", "not a sprite table"},
      {R"({"image": "missing.png", "sprites": {}})", "cannot read the image"},
      {R"({"image": "ui.png", "sprites": {"a": {"rect": [0, 0, 9999, 4]}}})", "outside the image"},
      {R"({"image": "ui.png", "sprites": {"a": {"rect": [0, 0, 4]}}})", "\"rect\" must be"},
      {R"({"image": "ui.png", "plain": "a", "sprites": {"a": {"rect": [0, 0, 4, 4]}},
           "aliases": {"b": "nothing"}})",
       "alias \"b\" names no sprite"},
      {R"({"image": "ui.png", "sprites": {"a": {"rect": [0, 0, 4, 4]}}})", "\"plain\" names no"},
  };
  for (const Case& c : cases) {
    testing_support::TempDir dir;
    // The real image is put beside every table, so a case about rects, aliases or the plain sprite
    // does not fail merely because its image is absent.
    std::filesystem::copy_file(std::string(QUARRIMO_CONTENT_DIR) + "/atlas/ui.png",
                               dir.path + "/ui.png");
    std::ofstream(dir.path + "/ui.json") << c.table;
    std::string error;
    EXPECT_FALSE(SpriteAtlas::Load(dir.path, error)) << c.table;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(error.find(dir.path), std::string::npos) << error;
  }
}

}  // namespace
