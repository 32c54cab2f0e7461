// The UI drawer on a real OpenGL context (offscreen): quads of different kinds, drawn by
// different programs, still land in painting order.
#include "app/desktop/ui_drawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/desktop/ui_painter.h"
#include "desktop_test_support.h"

namespace {

class UiDrawerTest : public ::testing::Test {
 protected:
  // An offscreen window of that size with the drawer and the picture's shower ready.
  void Open(int width, int height) {
    window = desktop_test::OffscreenWindow(width, height);
    ASSERT_TRUE(window);
    ASSERT_TRUE(ui.atlas && ui.font) << ui.error;
    std::string error;
    ASSERT_TRUE(drawer.Init(*ui.atlas, *ui.font, desktop::GlslDialect::Core330, error)) << error;
    ASSERT_TRUE(shower.Init(desktop::GlslDialect::Core330, error)) << error;
  }
  const desktop_test::ContentUi& ui = desktop_test::LoadContentUi();
  std::unique_ptr<desktop::Window> window;
  desktop::UiDrawer drawer;
  desktop::TextureQuad shower;
};

TEST_F(UiDrawerTest, QuadsOfEveryKindDrawInPaintingOrder) {
  constexpr int kWidth = 80, kHeight = 20;
  ASSERT_NO_FATAL_FAILURE(Open(kWidth, kHeight));

  // Textured red over the whole width, flat green over the left half, textured blue over the
  // left quarter, a flat blend of white over the right quarter.
  const desktop::Sprite& white = ui.atlas->Find("");
  desktop::UiMesh mesh;
  auto image = [&](float x0, float x1, desktop::RGBA8 c) {
    mesh.Quad(x0, 0, x1, kHeight, white.u0, white.v0, white.u1, white.v1, c,
              desktop::QuadKind::Image);
  };
  image(0, 80, {220, 20, 20, 255});
  mesh.Gradient(0, 0, 40, kHeight, {20, 200, 20, 255}, {20, 200, 20, 255});
  image(0, 20, {20, 20, 220, 255});
  mesh.Gradient(60, 0, 80, kHeight, {255, 255, 255, 128}, {255, 255, 255, 128});
  drawer.Draw(mesh, kWidth, kHeight);
  desktop::Pixels p;
  desktop::ReadFramebuffer(kWidth, kHeight, p);

  struct Case {
    int x;
    desktop_test::Rgb expected;
  } cases[] = {
      {10, {20, 20, 220}},    // the last textured quad over the flat one
      {30, {20, 200, 20}},    // the flat quad over the first textured one
      {50, {220, 20, 20}},    // the first quad alone
      {70, {238, 137, 137}},  // half of white blended over red
  };
  for (const Case& c : cases) {
    desktop_test::Rgb got = desktop_test::Mean(p, c.x - 2, 8, 4, 4);
    EXPECT_LT(desktop_test::Distance(got, c.expected), 6)
        << "at x " << c.x << ": " << got.r << " " << got.g << " " << got.b;
  }
}

// Over a picture, the opaque quads are drawn first and the rest blended after, where nothing
// opaque painted later lies: the pixels come out as painting in order over the picture would.
TEST_F(UiDrawerTest, OverAPictureTheQuadsLookAsIfPaintedInOrder) {
  constexpr int kWidth = 120, kHeight = 60;
  ASSERT_NO_FATAL_FAILURE(Open(kWidth, kHeight));

  // The picture: stripes, so a shifted or stretched copy would show.
  desktop::RenderTarget picture;
  ASSERT_TRUE(picture.Resize(kWidth, kHeight, false));
  picture.Bind();
  desktop::UiMesh stripes;
  for (int x = 0; x < kWidth; x += 6) {
    const auto c = static_cast<uint8_t>(40 + x);
    stripes.Gradient(float(x), 0, float(x + 3), kHeight, {c, 30, 90, 255}, {c, 30, 90, 255});
  }
  drawer.Draw(stripes, kWidth, kHeight);
  desktop::BindScreen(kWidth, kHeight);

  // Opaque and blended quads in turn, overlapping, and text over an opaque panel.
  const desktop::Sprite& white = ui.atlas->Find("");
  desktop::UiMesh mesh;
  mesh.Gradient(0, 0, kWidth, kHeight, {0, 0, 0, 100}, {0, 0, 0, 100});   // the backdrop
  mesh.Gradient(10, 10, 70, 50, {60, 70, 120, 255}, {60, 70, 120, 255});  // a panel
  mesh.Quad(20, 15, 100, 30, white.u0, white.v0, white.u1, white.v1, {250, 200, 40, 140},
            desktop::QuadKind::Image);
  mesh.Gradient(50, 20, 90, 45, {200, 60, 60, 255}, {120, 30, 30, 255});  // a cell over both
  mesh.Gradient(80, 5, 115, 55, {255, 255, 255, 90}, {255, 255, 255, 90});
  desktop::UiPainter painter(*ui.atlas, *ui.font);
  painter.Begin(mesh, 1);
  desktop::TextStyle style;
  style.pixelSize = 14;
  painter.Text("Day 1", style, {12, 32, 60, 16}, {255, 255, 255, 255});
  for (size_t q = 0; q < mesh.QuadCount(); ++q)
    EXPECT_EQ(desktop::UiDrawer::Opaque(mesh, q), q == 1 || q == 3) << q;

  // In order over the picture...
  shower.Draw(picture.Texture());
  drawer.Draw(mesh, kWidth, kHeight);
  desktop::Pixels inOrder, over;
  desktop::ReadFramebuffer(kWidth, kHeight, inOrder);
  // ...and opaque first, the picture where they leave it, the rest after.
  gl::ClearColor(1, 0, 1, 1);
  gl::Clear(gl::kColorBufferBit);
  drawer.DrawOver(mesh, 0, kWidth, kHeight, shower, picture.Texture());
  desktop::ReadFramebuffer(kWidth, kHeight, over);
  ASSERT_EQ(inOrder.rgba.size(), over.rgba.size());
  int differing = 0, largest = 0;
  for (size_t i = 0; i < over.rgba.size(); ++i) {
    const int d = std::abs(int(over.rgba[i]) - int(inOrder.rgba[i]));
    differing += d > 1;
    largest = std::max(largest, d);
  }
  EXPECT_EQ(differing, 0) << "largest difference " << largest;
  // The picture itself shows one to one where nothing covers it (the bottom right corner is
  // under the backdrop and the white veil alone).
  EXPECT_GT(desktop_test::DistinctColours(inOrder, 0, 52, 8, 8, 4), 1) << "the stripes show";
}

}  // namespace
