/*
 * Checks where RowGrid places the children of its container. Each test loads a small scene, runs a
 * frame so that the layout is applied, and compares the anchored positions of the active children
 * in child order.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/runtime_fixture.h"
#include "economy/economy_types.h"
#include "economy/row_grid.h"
#include "frame/frame_types.h"
#include "platform/engine/ui/rect_layout.h"

namespace {

class RowGridLayout : public testing_support::RuntimeFixture {
 protected:
  void SetUp() override {
    RuntimeFixture::SetUp();
    // Scene text names components by type, so these registrations have to come before a test calls
    // LoadScene.
    RegisterFrameTypes();
    RegisterEconomyTypes();
  }
  std::vector<engine::Vec2> Positions(engine::Object& container) {
    std::vector<engine::Vec2> out;
    for (size_t i = 0; i < container.ChildCount(); ++i) {
      if (!container.Child(i)->IsActive()) continue;
      out.push_back(container.Child(i)->Get<engine::RectLayout>()->anchoredPosition);
    }
    return out;
  }
};

TEST_F(RowGridLayout, ShownRowsFillTheGridInChildOrderWithoutGaps) {
  LoadScene(R"([{"name": "List", "components": [{"type": "RowGrid", "cellSize": [100, 50],
      "spacing": [10, 5], "padding": [4, 8], "columns": 2}],
      "children": [{"name": "A"}, {"name": "B", "active": false}, {"name": "C", "rect": {}},
                   {"name": "D"}]}])");
  engine::Object* list = Find("List");
  Frames(1);
  using V = engine::Vec2;
  // A step is cell plus spacing, 110 across and 55 down, starting at the padding. With B hidden, D
  // is the third shown row and wraps to x = 4, y = 8 + 55 = 63.
  EXPECT_EQ(Positions(*list), (std::vector<V>{{4, 8}, {114, 8}, {4, 63}}));
  engine::RectLayout* c = Find("List/C")->Get<engine::RectLayout>();
  EXPECT_EQ(c->sizeDelta, (V{100, 50}));
  EXPECT_EQ(c->pivot, (V{0, 0}));

  Find("List/B")->SetActive(true);  // a row shown again takes its place in child order
  Frames(1);
  EXPECT_EQ(Positions(*list), (std::vector<V>{{4, 8}, {114, 8}, {4, 63}, {114, 63}}));
}

TEST_F(RowGridLayout, CentredLinesAreCentredEachOnItsOwn) {
  LoadScene(R"([{"name": "Bar", "components": [{"type": "RowGrid", "cellSize": [100, 50],
      "spacing": [10, 0], "columns": 2, "centred": true}],
      "children": [{"name": "A"}, {"name": "B"}, {"name": "C"}]}])");
  Frames(1);
  using V = engine::Vec2;
  // A full line is 210 wide, from -105; the lone last row sits in the middle.
  EXPECT_EQ(Positions(*Find("Bar")), (std::vector<V>{{-105, 0}, {5, 0}, {-50, 50}}));
  // Centred cells measure x from the middle of the container, so the anchor is 0.5 and C, 100
  // wide, starts at -50.
  EXPECT_EQ(Find("Bar/C")->Get<engine::RectLayout>()->anchorMin, (V{0.5f, 0}));
}

}  // namespace
