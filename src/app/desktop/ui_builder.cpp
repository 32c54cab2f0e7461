/*
 * Walks the active UI and turns each enabled image or label into quads of a mesh, scaling layout
 * units to framebuffer pixels on the way. Build points both mesh_ and the painter at the output
 * before the walk, since the visiting methods write through them. Pictures go straight to the
 * mesh, sprites and text through the painter.
 */
#include "app/desktop/ui_builder.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/object.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/image_view.h"
#include "platform/engine/ui/text_label.h"
#include "platform/engine/ui/ui_layout.h"

namespace desktop {

void UiBuilder::Build(engine::Runtime& runtime, const UiView& view, UiMesh& out) {
  out.Clear();
  mesh_ = &out;
  view_ = view;
  painter_.Begin(out, view.scale);
  engine::VisitUi(runtime, view.LayoutSize(),
                  [this](engine::Object& o, const engine::UiPlacement& p) { Visit(o, p); });
}

void UiBuilder::Visit(engine::Object& object, const engine::UiPlacement& placement) {
  // An object with both components paints its image first, so its text lies on top.
  if (const auto* image = object.Get<engine::ImageView>(); image && image->IsEnabled()) {
    Image(*image, placement);
  }
  if (const auto* label = object.Get<engine::TextLabel>(); label && label->IsEnabled()) {
    Text(*label, placement);
  }
}

void UiBuilder::Image(const engine::ImageView& image, const engine::UiPlacement& placement) {
  if (image.color.a <= 0) return;
  const float s = view_.scale;
  const engine::ScreenRect& r = placement.rect;
  if (!image.picture.empty()) {
    mesh_->Picture(r.x * s, r.y * s, (r.x + r.w) * s, (r.y + r.h) * s, image.picture,
                   RGBA8::From(image.color));
    return;
  }
  painter_.Sprite(painter_.Atlas().Find(image.sprite), r.x * s, r.y * s, (r.x + r.w) * s,
                  (r.y + r.h) * s, RGBA8::From(image.color));
}

void UiBuilder::Text(const engine::TextLabel& label, const engine::UiPlacement& placement) {
  if (label.text.empty() || label.color.a <= 0) return;
  const float s = view_.scale;
  // Only the vertical placement scale sizes the font: 20 units at placement scale 1.5 and view
  // scale 2 give 60 pixels.
  TextStyle style{label.fontSize * placement.scale.y * s, label.alignment, label.richText};
  engine::ScreenRect rect{placement.rect.x * s, placement.rect.y * s, placement.rect.w * s,
                          placement.rect.h * s};
  painter_.Text(label.text, style, rect, RGBA8::From(label.color));
}

}  // namespace desktop
