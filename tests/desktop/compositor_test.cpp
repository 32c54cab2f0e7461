// The compositor on a real OpenGL context (offscreen): the world at the render scale under a
// UI at the whole resolution, and a popup's still world drawn once and shown until it changes.
#include "app/desktop/compositor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop/shape_renderer.h"
#include "desktop_test_support.h"

namespace {

using desktop::PixelRect;
using desktop::RGBA8;
using desktop_test::Distance;
using desktop_test::Mean;
using desktop_test::Rgb;

constexpr int kWidth = 160, kHeight = 90;
constexpr gl::Enum kViewport = 0x0BA2;

// A world that is one colour, and counts its draws.
struct FakeWorld {
  Rgb colour{200, 40, 40};
  int draws = 0;
  int viewportWidth = 0;
  std::optional<PixelRect> area;
  std::function<void(const PixelRect*)> draw = [this](const PixelRect* a) {
    ++draws;
    gl::Int viewport[4] = {};
    gl::GetIntegerv(kViewport, viewport);
    viewportWidth = viewport[2];
    area = a ? std::optional<PixelRect>(*a) : std::nullopt;
    gl::ClearColor(float(colour.r / 255), float(colour.g / 255), float(colour.b / 255), 1);
    gl::Clear(gl::kColorBufferBit | gl::kDepthBufferBit);
  };
  desktop::WorldLayer Layer(uint64_t key, uint64_t scene = 0) {
    desktop::WorldLayer w;
    w.shown = true;
    w.key = key;
    w.sceneKey = scene ? scene : key;
    w.draw = &draw;
    return w;
  }
};

void Flat(desktop::UiMesh& mesh, float x0, float y0, float x1, float y1, RGBA8 c) {
  mesh.Gradient(x0, y0, x1, y1, c, c);
}

class CompositorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = desktop_test::OffscreenWindow(kWidth, kHeight);
    ASSERT_TRUE(window_);
    const desktop_test::ContentUi& ui = desktop_test::LoadContentUi();
    ASSERT_TRUE(ui.atlas && ui.font) << ui.error;
    std::string error;
    ASSERT_TRUE(drawer_.Init(*ui.atlas, *ui.font, desktop::GlslDialect::Core330, error)) << error;
    ASSERT_TRUE(compositor_.Init(desktop::GlslDialect::Core330, error)) << error;
  }
  // A popup as the UI paints one: a HUD button, the backdrop over all, a panel.
  void Popup(RGBA8 hud, RGBA8 panel) {
    ui_.Clear();
    Flat(ui_, 4, 4, 24, 24, hud);
    Flat(ui_, 0, 0, kWidth, kHeight, {0, 0, 0, 128});
    Flat(ui_, 60, 30, 100, 60, panel);
  }
  const desktop::Pixels& Compose(const desktop::WorldLayer& world, float scale = 1) {
    compositor_.Compose(world, ui_, drawer_, kWidth, kHeight, scale, kBackdrop);
    desktop::ReadFramebuffer(kWidth, kHeight, pixels_);
    return pixels_;
  }
  Rgb At(int x, int y) const { return Mean(pixels_, x, y, 1, 1); }

  static constexpr float kBackdrop[3] = {0, 0, 1};
  std::unique_ptr<desktop::Window> window_;
  desktop::UiDrawer drawer_;
  desktop::Compositor compositor_;
  desktop::UiMesh ui_;
  desktop::Pixels pixels_;
  FakeWorld world_;
};

TEST_F(CompositorTest, AtAReducedScaleOnlyTheWorldIsDrawnSmallerAndTheUiStaysWhole) {
  // A line one pixel wide: drawn at half the pixels and stretched, it would smear.
  Flat(ui_, 81, 0, 82, kHeight, {255, 255, 255, 255});
  for (float scale : {1.0f, 0.5f}) {
    Compose(world_.Layer(1), scale);
    const desktop::Compositor::Report& r = compositor_.Last();
    EXPECT_EQ(world_.viewportWidth, int(kWidth * scale)) << scale;
    EXPECT_EQ(r.worldWidth, int(kWidth * scale));
    EXPECT_EQ(r.worldHeight, int(kHeight * scale));
    EXPECT_EQ(r.offscreen, scale < 1);
    EXPECT_LT(Distance(At(81, 40), {255, 255, 255}), 2) << scale;
    EXPECT_LT(Distance(At(80, 40), world_.colour), 2) << "the line keeps its edge at " << scale;
    EXPECT_LT(Distance(At(82, 40), world_.colour), 2) << scale;
    EXPECT_LT(Distance(At(5, 5), world_.colour), 2) << "the world fills the window at " << scale;
  }
}

TEST_F(CompositorTest, UnderABackdropTheWorldIsDrawnOnceUntilItOrTheLayersUnderItChange) {
  const RGBA8 hud{40, 200, 40, 255};
  auto dimmed = [](Rgb c) { return Rgb{c.r * 127 / 255, c.g * 127 / 255, c.b * 127 / 255}; };
  Popup(hud, {90, 90, 160, 255});
  Compose(world_.Layer(1));
  EXPECT_EQ(world_.draws, 1);
  EXPECT_LT(Distance(At(130, 70), dimmed(world_.colour)), 3);
  EXPECT_LT(Distance(At(10, 10), dimmed({40, 200, 40})), 3) << "the HUD shows under the backdrop";
  for (int frame = 0; frame < 3; ++frame)
    Compose(world_.Layer(1));
  EXPECT_EQ(world_.draws, 1) << "nothing changed";
  EXPECT_TRUE(compositor_.Last().still);
  EXPECT_FALSE(compositor_.Last().worldDrawn);
  EXPECT_LT(Distance(At(130, 70), dimmed(world_.colour)), 3) << "the still picture shows";
  EXPECT_LT(Distance(At(80, 45), {90, 90, 160}), 2);

  struct Step {
    const char* what;
    uint64_t key;
    RGBA8 hud, panel;
    bool drawn;
  } steps[] = {
      {"the panel over the backdrop changes", 1, hud, {200, 200, 60, 255}, false},
      {"the world changes", 2, hud, {200, 200, 60, 255}, true},
      {"the HUD under the backdrop changes", 2, {250, 250, 250, 255}, {200, 200, 60, 255}, true},
      {"nothing changes", 2, {250, 250, 250, 255}, {200, 200, 60, 255}, false},
  };
  for (const Step& s : steps) {
    const int before = world_.draws;
    world_.colour = {double(30 + 50 * s.key), 120, 40};
    Popup(s.hud, s.panel);
    Compose(world_.Layer(s.key));
    EXPECT_EQ(world_.draws - before, s.drawn ? 1 : 0) << s.what;
    EXPECT_LT(Distance(At(80, 45), {double(s.panel.r), double(s.panel.g), double(s.panel.b)}), 2)
        << s.what;
    EXPECT_LT(Distance(At(10, 10), dimmed({double(s.hud.r), double(s.hud.g), double(s.hud.b)})), 3)
        << s.what;
  }
  // Without a backdrop, every frame draws the world.
  ui_.Clear();
  Compose(world_.Layer(2));
  Compose(world_.Layer(2));
  EXPECT_EQ(world_.draws, 5);
  EXPECT_FALSE(compositor_.Last().still);
  // Under an opaque one, none does.
  Flat(ui_, 0, 0, kWidth, kHeight, {10, 10, 10, 255});
  Compose(world_.Layer(3));
  EXPECT_EQ(world_.draws, 5);
  EXPECT_LT(Distance(At(130, 70), {10, 10, 10}), 2);
}

TEST_F(CompositorTest, WhereOnlyMovingThingsChangedOnlyThatAreaIsDrawnAgain) {
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    Popup({40, 200, 40, 255}, {90, 90, 160, 255});
    world_.colour = {200, 40, 40};
    Compose(world_.Layer(10, 1), scale);  // a new scene: all of it
    EXPECT_FALSE(world_.area);
    world_.colour = {40, 40, 200};
    desktop::WorldLayer moved = world_.Layer(11, 1);
    moved.changeBounded = true;
    moved.changed = {120, 10, 140, 30};
    Compose(moved, scale);
    ASSERT_TRUE(world_.area);
    const PixelRect want = scale < 1 ? PixelRect{59, 4, 71, 16} : PixelRect{120, 10, 140, 30};
    EXPECT_EQ(world_.area->x0, want.x0);
    EXPECT_EQ(world_.area->y0, want.y0);
    EXPECT_EQ(world_.area->x1, want.x1);
    EXPECT_EQ(world_.area->y1, want.y1);
    EXPECT_EQ(compositor_.Last().stillPartDraws, scale < 1 ? 2u : 1u);
    EXPECT_GT(At(130, 20).b, 80) << "redrawn where things moved";
    EXPECT_LT(At(130, 20).r, 40);
    EXPECT_GT(At(130, 70).r, 80) << "kept elsewhere";
    EXPECT_LT(At(130, 70).b, 40);
    // Moved out of sight: nothing to draw.
    const int draws = world_.draws;
    moved = world_.Layer(12, 1);
    moved.changeBounded = true;
    Compose(moved, scale);
    EXPECT_EQ(world_.draws, draws);
  }
}

TEST(ChangedArea, HoldsWhereAShapeWasAndIsButNotWhatIsOutOfView) {
  desktop::FirstPersonCamera camera;  // at the origin, looking along -z
  const desktop::Mat4 viewProj =
      desktop::Multiply(desktop::Perspective(60, 16.0f / 9, 0.1f, 100), camera.View());
  desktop::ShapeBatch before, after;
  before.Box({-2, 0, -10}, {0.5f, 0.5f, 0.5f}, {255, 0, 0, 255});
  before.Box({2, 0, -10}, {0.5f, 0.5f, 0.5f}, {0, 255, 0, 255});
  PixelRect area;
  ASSERT_TRUE(desktop::ChangedArea(before, before, viewProj, kWidth, kHeight, area));
  EXPECT_TRUE(area.Empty()) << "nothing moved";
  // The first box moves left; the second stays.
  after.Box({-3, 0, -10}, {0.5f, 0.5f, 0.5f}, {255, 0, 0, 255});
  after.Box({2, 0, -10}, {0.5f, 0.5f, 0.5f}, {0, 255, 0, 255});
  ASSERT_TRUE(desktop::ChangedArea(before, after, viewProj, kWidth, kHeight, area));
  ASSERT_FALSE(area.Empty());
  // On screen (x = 80 + x / (10 tan 30 deg) * 45 pixels, z = -10): the box went from about
  // 56..72 to about 49..64, and the one that stayed is at about 88..104.
  EXPECT_LE(area.x0, 50);
  EXPECT_GE(area.x1, 71);
  EXPECT_LT(area.x1, 85) << "the box that stayed is left out";
  EXPECT_GT(area.y0, 30);
  EXPECT_LT(area.y1, 60);
  // Behind the eye, or beside the view, a change shows nowhere.
  desktop::ShapeBatch behind = before, moved = before;
  behind.Box({0, 0, 10}, {0.5f, 0.5f, 0.5f}, {0, 0, 255, 255});
  moved.Box({0, 0, 12}, {0.5f, 0.5f, 0.5f}, {0, 0, 255, 255});
  ASSERT_TRUE(desktop::ChangedArea(behind, moved, viewProj, kWidth, kHeight, area));
  EXPECT_TRUE(area.Empty());
  // One through the eye's plane cannot be bounded on screen.
  moved = before;
  moved.Box({0, 0, 0}, {2, 2, 2}, {0, 0, 255, 255});
  EXPECT_FALSE(desktop::ChangedArea(before, moved, viewProj, kWidth, kHeight, area));
}

}  // namespace
