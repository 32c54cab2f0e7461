// Lays the shown rows of a container out in a grid, in child order, skipping hidden rows so a
// pooled list shows no gaps. Sits on the rows' container; rows are placed from its top edge.
#pragma once

#include <optional>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

class RowGrid : public engine::Component {
 public:
  engine::Vec2 cellSize{100, 100};             // size of every row
  engine::Vec2 spacing;                        // gap between rows and between columns
  engine::Vec2 padding;                        // offset of the first row from the top left
  int columns = 1;                             // rows per line
  bool centred = false;                        // each line centred across the container instead
  int narrowColumns = 0;                       // rows per line on a narrow screen; 0: as `columns`
  std::optional<engine::Vec2> narrowCellSize;  // the rows' size there; empty: as `cellSize`

  // Places the shown rows now; also runs every frame, so rows shown in any way find their place.
  void Arrange();

 protected:
  void OnFrame() override { Arrange(); }
};
