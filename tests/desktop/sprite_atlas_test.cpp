#include "app/desktop/sprite_atlas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/run_game.h"

namespace {

using desktop::SpriteAtlas;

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
  int x = static_cast<int>(plain.u0 * atlas.Width()),
      y = static_cast<int>(plain.v0 * atlas.Height());
  const uint8_t* texel = &atlas.Pixels()[(size_t(y) * atlas.Width() + x) * 4];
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
