// The renderer's shaders and GL calls on an OpenGL ES 3.0 context (Mesa's, offscreen), as a
// phone or browser build would run them: only the shaders' version line differs.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/desktop/day_light.h"
#include "app/desktop/font.h"
#include "app/desktop/shape_renderer.h"
#include "app/desktop/sky_renderer.h"
#include "app/desktop/sprite_atlas.h"
#include "app/desktop/ui_drawer.h"
#include "app/desktop/world_renderer.h"
#include "desktop_test_support.h"

namespace {

TEST(OpenGlEs, TheUiWorldSkyAndShapeShadersBuildAndDrawOnAnEs3Context) {
  desktop::WindowOptions options;
  options.width = 320;
  options.height = 180;
  options.offscreen = true;
  options.openGlEs = true;
  std::string error;
  auto window = desktop::Window::Open(options, error);
  ASSERT_TRUE(window) << error;
  EXPECT_NE(window->Describe().find("OpenGL ES 3"), std::string::npos) << window->Describe();

  const desktop_test::ContentUi& content = desktop_test::LoadContentUi();
  ASSERT_TRUE(content.atlas && content.font && content.tiles) << content.error;
  const desktop::SpriteAtlas* atlas = content.atlas;
  desktop::UiDrawer ui;
  ASSERT_TRUE(ui.Init(*atlas, *content.font, desktop::GlslDialect::Es300, error)) << error;
  desktop::WorldRenderer world;
  ASSERT_TRUE(world.Init(*content.tiles, desktop::GlslDialect::Es300, error)) << error;

  desktop_test::SquareMeshes squares;
  squares.Put({0, 0, 0}, 0xF0);
  desktop::FirstPersonCamera camera;
  camera.position = {8.5, 8.5, 30};  // the square fills the middle half of the frame
  desktop::WorldRenderSettings settings;
  world.DrawOpaque(squares, camera, settings, 320, 180);
  // The night sky where the world left the depth clear.
  desktop::SkyRenderer sky;
  ASSERT_TRUE(sky.Init(desktop::GlslDialect::Es300, error)) << error;
  sky.Draw(desktop::DayLightAt(22), camera, 320, 180);
  // A red box in front of the square's left part.
  desktop::ShapeRenderer shapes;
  ASSERT_TRUE(shapes.Init(desktop::GlslDialect::Es300, error)) << error;
  desktop::ShapeBatch batch;
  batch.Box({-4, 0, -8}, {1, 1, 1}, {230, 30, 30, 255});
  shapes.Draw(batch, false, world.ViewProjection(), settings);
  world.DrawTranslucent();
  desktop::UiMesh mesh;
  const desktop::Sprite& plain = atlas->Find("");
  mesh.Quad(250, 10, 310, 50, plain.u0, plain.v0, plain.u1, plain.v1, {250, 20, 20, 255},
            desktop::QuadKind::Image);
  ui.Draw(mesh, 320, 180);
  desktop::Pixels p;
  desktop::ReadFramebuffer(320, 180, p);
  desktop_test::Rgb night = desktop_test::Mean(p, 0, 0, 10, 10);
  desktop_test::Rgb face = desktop_test::Mean(p, 190, 86, 4, 4);
  desktop_test::Rgb quad = desktop_test::Mean(p, 270, 20, 20, 20);
  EXPECT_LT(night.r + night.g + night.b, 3 * 50) << "the sky pass drew the night round it";
  EXPECT_GT(night.b, night.r);
  EXPECT_GT(desktop_test::Distance(face, night), 40) << "the sunlit square is drawn over it";
  EXPECT_NEAR(face.r, face.b, 3) << "grey under the sun";
  desktop_test::Rgb box = desktop_test::Mean(p, 94, 88, 4, 4);
  EXPECT_TRUE(box.r > 120 && box.g < 40) << "the shape is drawn in front of the square";
  EXPECT_GT(quad.r, 240);
  EXPECT_LT(quad.g, 30);
}

}  // namespace
