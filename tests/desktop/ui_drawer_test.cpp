// The UI drawer on a real OpenGL context (offscreen): quads of different kinds, drawn by
// different programs, still land in painting order.
#include "app/desktop/ui_drawer.h"

#include <gtest/gtest.h>

#include <string>

#include "desktop_test_support.h"

namespace {

TEST(UiDrawer, QuadsOfEveryKindDrawInPaintingOrder) {
  constexpr int kWidth = 80, kHeight = 20;
  auto window = desktop_test::OffscreenWindow(kWidth, kHeight);
  ASSERT_TRUE(window);
  const desktop_test::ContentUi& ui = desktop_test::LoadContentUi();
  ASSERT_TRUE(ui.atlas && ui.font) << ui.error;
  desktop::UiDrawer drawer;
  std::string error;
  ASSERT_TRUE(drawer.Init(*ui.atlas, *ui.font, desktop::GlslDialect::Core330, error)) << error;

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

}  // namespace
