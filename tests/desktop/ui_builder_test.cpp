/*
 * Each test loads a small UI scene from JSON, builds it into a mesh of quads without opening a
 * window, and checks the vertices. Four vertices in a row make one quad, so quad n starts at
 * vertex 4n, and the tests count on quads coming out in a fixed order. The scene stays live
 * between builds: a test may change an object's scale or active flag and build again without
 * reloading. Every build refills the same mesh, so numbers from one build must be taken before the
 * next.
 */
#include "app/desktop/ui_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "alloc_counter.h"
#include "common/runtime_fixture.h"
#include "desktop_test_support.h"
#include "platform/engine/ui/ui_layout.h"

namespace {

using desktop::QuadKind;
using desktop::UiMesh;
using desktop::UiVertex;
using desktop::UiView;

struct Box {
  float x0, y0, x1, y1;
};

// The sprite atlas and font come from the shared content loader. The asserts in SetUp leave before
// either pointer is dereferenced if loading failed.
class UiBuilderTest : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    const desktop_test::ContentUi& ui = desktop_test::LoadContentUi();
    ASSERT_TRUE(ui.atlas && ui.font) << ui.error;
    atlas_ = ui.atlas;
    builder_.emplace(*ui.atlas, *ui.font);
  }
  // One UI root holding the given children.
  void Canvas(const std::string& children) {
    // The children are spliced in as raw JSON, so the argument must be a whole array, brackets
    // included.
    LoadScene(R"([{"name": "Canvas", "components": [{"type": "UiRoot"}], "children": )" + children +
              "}]");
  }
  const UiMesh& Build(int width = 1280, int height = 720) {
    builder_->Build(rt(), UiView::For(width, height), mesh_);
    return mesh_;
  }
  // Bounds of `count` quads from quad `first` on, cut off at the end of the mesh. With no vertices
  // in range the box stays inside out (x0 1e9, x1 -1e9).
  static Box Bounds(const UiMesh& m, size_t first = 0, size_t count = SIZE_MAX) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    const auto& v = m.Vertices();
    // SIZE_MAX means all the rest and is handled apart, since multiplying it by 4 would wrap
    // round.
    size_t end = count == SIZE_MAX ? v.size() : std::min(v.size(), (first + count) * 4);
    for (size_t i = first * 4; i < end; ++i) {
      b.x0 = std::min(b.x0, v[i].x);
      b.y0 = std::min(b.y0, v[i].y);
      b.x1 = std::max(b.x1, v[i].x);
      b.y1 = std::max(b.y1, v[i].y);
    }
    return b;
  }

  const desktop::SpriteAtlas* atlas_ = nullptr;
  // Optional because the builder needs the atlas and font, which are at hand only once SetUp has
  // run.
  std::optional<desktop::UiBuilder> builder_;
  UiMesh mesh_;
};

TEST_F(UiBuilderTest, AnUnknownSpriteIsAPlainRectangleInItsColourAtAnyWindowSize) {
  Canvas(R"([{"name": "Box", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "pos": [100, 50], "size": [200, 100]},
              "components": [{"type": "ImageView", "sprite": "no_such", "color": "#FF000080"}]}])");
  struct Case {
    int width, height;
    Box expected;
  } cases[] = {
      {1280, 720, {100, 50, 300, 150}},
      {800, 600, {62.5f, 31.25f, 187.5f, 93.75f}},  // scale 0.625
      {2560, 1440, {200, 100, 600, 300}},           // scale 2
  };
  // At 800x600 the width is the tighter fit: 800/1280 = 0.625 against 600/720 = 0.83. The left
  // edge at 100 therefore lands on 62.5, and the one pixel of tolerance allows for rounding.
  for (const Case& c : cases) {
    const UiMesh& m = Build(c.width, c.height);
    ASSERT_EQ(m.QuadCount(), 1u) << c.width;
    Box b = Bounds(m);
    EXPECT_NEAR(b.x0, c.expected.x0, 1) << c.width;
    EXPECT_NEAR(b.y0, c.expected.y0, 1) << c.width;
    EXPECT_NEAR(b.x1, c.expected.x1, 1) << c.width;
    EXPECT_NEAR(b.y1, c.expected.y1, 1) << c.width;
    const UiVertex& v = m.Vertices()[0];
    EXPECT_EQ(v.r, 255);
    EXPECT_EQ(v.g, 0);
    EXPECT_EQ(v.a, 128);
    EXPECT_EQ(v.kind, static_cast<uint8_t>(QuadKind::Plain)) << "a flat colour, no texture";
  }
}

TEST_F(UiBuilderTest, SlicedSpritesKeepTheirCornersAndShrinkThemToFitSmallRects) {
  Canvas(R"([{"name": "Big", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "size": [400, 200]}, "components": [{"type": "ImageView", "sprite": "panel"}]},
             {"name": "Tiny", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "pos": [500, 0], "size": [10, 16]},
              "components": [{"type": "ImageView", "sprite": "panel"}]}])");
  const desktop::Sprite& panel = atlas_->Find("panel");
  const UiMesh& m = Build();
  ASSERT_EQ(m.QuadCount(), 9u + 4u) << "the tiny one has no middle row or column left";
  // The border is in texels; dividing by the density gives layout units, which equal pixels at
  // 1280x720.
  const float corner = panel.border[0] / panel.density;
  Box topLeft = Bounds(m, 0, 1);
  EXPECT_FLOAT_EQ(topLeft.x1 - topLeft.x0, corner);
  EXPECT_FLOAT_EQ(topLeft.y1 - topLeft.y0, corner);
  // The tiny panel's quads follow the big one's nine. Asking for nine is harmless, as Bounds stops
  // at the four there are.
  Box big = Bounds(m, 0, 9), tiny = Bounds(m, 9, 9);
  EXPECT_FLOAT_EQ(big.x1, 400);
  EXPECT_FLOAT_EQ(big.y1, 200);
  EXPECT_GE(tiny.x0, 500);
  EXPECT_LE(tiny.x1, 510) << "corners overflow a rect smaller than they are";
  EXPECT_LE(tiny.y1, 16);
  // The panel's middle is flat and shaded downwards: vertex colours, not the texture.
  const UiVertex* middle = &m.Vertices()[4 * 4];
  EXPECT_EQ(middle[0].kind, static_cast<uint8_t>(QuadKind::Plain));
  EXPECT_GT(middle[0].r, middle[2].r);
  EXPECT_EQ(m.Vertices()[0].kind, static_cast<uint8_t>(QuadKind::Image)) << "a rounded corner";
}

TEST_F(UiBuilderTest, TheLoadingBarsFillFollowsItsHorizontalScale) {
  Canvas(R"([{"name": "Bar", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                "pos": [100, 100], "size": [640, 28]},
              "children": [{"name": "Fill", "scale": [0.25, 1, 1],
                 "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0.5], "size": [0, 0]},
                 "components": [{"type": "ImageView", "sprite": "bar_fill"}]}]}])");
  // The fill stretches over its 640 wide parent and is scaled about its left edge by the pivot at
  // x 0: a quarter is 160, from 100 to 260.
  Box fill = Bounds(Build());
  EXPECT_NEAR(fill.x0, 100, 1);
  EXPECT_NEAR(fill.x1, 100 + 160, 1);
  EXPECT_NEAR(fill.y1 - fill.y0, 28, 1);
  Find("Fill")->transform.localScale.x = 0;
  EXPECT_EQ(Build().QuadCount(), 0u) << "an empty bar draws nothing";
  Find("Fill")->transform.localScale.x = 1;
  EXPECT_NEAR(Bounds(Build()).x1, 740, 1);
  // Only the parent is switched off. The fill is still active at full scale, so the empty mesh
  // shows that children go with it.
  Find("Bar")->SetActive(false);
  EXPECT_EQ(Build().QuadCount(), 0u) << "inactive objects draw nothing";
}

TEST_F(UiBuilderTest, TextTakesItsColourAndScalesWithTheUiAndTweenedScales) {
  Canvas(R"([{"name": "Panel", "rect": {"size": [600, 100]},
              "children": [{"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                  "size": [0, 0]},
                "components": [{"type": "TextLabel", "text": "Hello <sprite=1>",
                                "fontSize": 40, "color": "#20C040"}]}]}])");
  // Returns the height of the first letter's quad. The checks inside are EXPECTs because ASSERT
  // needs a function returning void.
  auto heightOfH = [&](int w, int h) {
    const UiMesh& m = Build(w, h);
    EXPECT_GE(m.QuadCount(), 6u);
    const UiVertex* v = &m.Vertices()[0];  // 'H'
    EXPECT_EQ(v->kind, static_cast<uint8_t>(QuadKind::Text));
    EXPECT_EQ(v->r, 0x20);
    EXPECT_EQ(v->g, 0xC0);
    const UiVertex* icon = &m.Vertices()[(m.QuadCount() - 1) * 4];
    EXPECT_EQ(icon->kind, static_cast<uint8_t>(QuadKind::Image)) << "the gem icon";
    EXPECT_EQ(icon->r, 255) << "icons keep their own colours";
    return v[2].y - v[0].y;
  };
  float full = heightOfH(1280, 720);
  EXPECT_NEAR(heightOfH(800, 600) / full, 0.625, 0.02);
  // The scale is set on the parent, so the label has to inherit it.
  Find("Panel")->transform.localScale = {0.5f, 0.5f, 1};  // a popup scaling in
  EXPECT_NEAR(heightOfH(1280, 720) / full, 0.5, 0.02);
}

TEST_F(UiBuilderTest, AnIdleFrameAllocatesNothingBeyondTheLayoutWalk) {
  Canvas(R"([{"name": "Panel", "rect": {"size": [600, 300]},
              "components": [{"type": "ImageView", "sprite": "panel"}],
              "children": [{"name": "Title", "rect": {"size": [500, 60]},
                  "components": [{"type": "TextLabel", "text": "Daily reward <sprite=0> 100"}]},
                {"name": "Icon", "rect": {"size": [64, 64]},
                  "components": [{"type": "ImageView", "sprite": "gem"}]}]}])");
  Build();  // the first frame sizes the buffers
  // The layout walk may allocate by itself, so it is first measured alone with a visitor that does
  // nothing. A build of the same scene at the same size must then match that count exactly.
  size_t walk = 0, frame = 0;
  {
    desktop_test::AllocationCounter counter;
    engine::VisitUi(rt(), {1280, 720}, [](engine::Object&, const engine::UiPlacement&) {});
    walk = counter.Count();
  }
  {
    desktop_test::AllocationCounter counter;
    Build();
    frame = counter.Count();
  }
  EXPECT_EQ(frame, walk) << "the builder itself allocated";
}

}  // namespace
