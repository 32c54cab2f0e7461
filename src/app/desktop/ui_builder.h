// Turns the runtime's UI tree into the quads of one frame: images (nine-sliced where the sprite
// has insets), text and inline icons, in the tree's drawing order. Reads the tree only.
#pragma once

#include "app/desktop/font.h"
#include "app/desktop/sprite_atlas.h"
#include "app/desktop/ui_mesh.h"
#include "app/desktop/ui_painter.h"
#include "app/desktop/ui_view.h"

namespace engine {
class Object;
class Runtime;
class ImageView;
class TextLabel;
struct UiPlacement;
}  // namespace engine

namespace desktop {

class UiBuilder {
 public:
  UiBuilder(const SpriteAtlas& atlas, const Font& font) : painter_(atlas, font) {}

  // Replaces `out` with the UI of the runtime's active trees as seen through `view`.
  void Build(engine::Runtime& runtime, const UiView& view, UiMesh& out);

 private:
  void Visit(engine::Object& object, const engine::UiPlacement& placement);
  void Image(const engine::ImageView& image, const engine::UiPlacement& placement);
  void Text(const engine::TextLabel& label, const engine::UiPlacement& placement);

  UiPainter painter_;
  UiView view_;
  UiMesh* mesh_ = nullptr;  // being built
};

}  // namespace desktop
