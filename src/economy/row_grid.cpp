/*
 * Places a container's active children in lines of equal cells. Arrange counts them first, since a
 * centred line needs to know how many rows it holds, then sets each rect by its running number
 * among them.
 */
#include "economy/row_grid.h"

#include <algorithm>

#include "platform/engine/runtime.h"
#include "platform/engine/ui/rect_layout.h"
#include "platform/engine/ui/ui_events.h"

void RowGrid::Arrange() {
  engine::Object& container = Owner();
  const bool narrow = container.Rt().Ui().Narrow();
  const engine::Vec2 cellSize = narrow && narrowCellSize ? *narrowCellSize : this->cellSize;
  // Held to at least 1, because it divides below.
  const size_t perLine =
      static_cast<size_t>(std::max(narrow && narrowColumns > 0 ? narrowColumns : columns, 1));
  size_t shown = 0;
  for (size_t i = 0; i < container.ChildCount(); ++i) {
    if (container.Child(i)->IsActive()) ++shown;
  }
  const engine::Vec2 step{cellSize.x + spacing.x, cellSize.y + spacing.y};
  size_t k = 0;
  for (size_t i = 0; i < container.ChildCount(); ++i) {
    engine::Object* row = container.Child(i);
    if (!row->IsActive()) continue;
    engine::RectLayout* rect = row->Get<engine::RectLayout>();
    if (!rect) rect = row->Add<engine::RectLayout>();
    const size_t line = k / perLine, column = k % perLine;
    float x = padding.x + static_cast<float>(column) * step.x;
    float anchorX = 0;
    if (centred) {
      // The last line may be short: 5 rows at 3 per line leave 2, which with cells 100 wide and
      // spacing 10 span 210 and start at -105.
      size_t inLine = std::min(perLine, shown - line * perLine);
      float width = static_cast<float>(inLine) * step.x - spacing.x;
      x = static_cast<float>(column) * step.x - width / 2;
      anchorX = 0.5f;
    }
    rect->anchorMin = rect->anchorMax = {anchorX, 0};
    rect->pivot = {0, 0};
    rect->sizeDelta = cellSize;
    rect->anchoredPosition = {x, padding.y + static_cast<float>(line) * step.y};
    ++k;
  }
}
