/*
 * Describes the UI component types to the registry, tying each field's string key to a member
 * pointer. The keys are separate from the C++ names, so renaming a member does not rename its key.
 */
#include "platform/engine/ui/ui_types.h"

#include "platform/engine/registry.h"
#include "platform/engine/ui/button.h"
#include "platform/engine/ui/image_view.h"
#include "platform/engine/ui/rect_layout.h"
#include "platform/engine/ui/text_field.h"
#include "platform/engine/ui/text_label.h"
#include "platform/engine/ui/ui_root.h"

namespace engine {

void RegisterUiTypes() {
  Registry& r = Registry::Get();
  // RectLayout is the first type added and stands for the whole set: once it is found, a repeated
  // call leaves before adding anything twice.
  if (r.Find<RectLayout>()) return;
  // Two keys differ from their members here: "pos" sets anchoredPosition and "size" sets
  // sizeDelta.
  r.Add<RectLayout>("RectLayout")
      .Field("anchorMin", &RectLayout::anchorMin)
      .Field("anchorMax", &RectLayout::anchorMax)
      .Field("pivot", &RectLayout::pivot)
      .Field("pos", &RectLayout::anchoredPosition)
      .Field("size", &RectLayout::sizeDelta)
      .Field("safeArea", &RectLayout::safeArea)
      .Field("shrinkToFit", &RectLayout::shrinkToFit)
      .Field("narrowAnchorMin", &RectLayout::narrowAnchorMin)
      .Field("narrowAnchorMax", &RectLayout::narrowAnchorMax)
      .Field("narrowPivot", &RectLayout::narrowPivot)
      .Field("narrowPos", &RectLayout::narrowPos)
      .Field("narrowSize", &RectLayout::narrowSize);
  r.Add<TextLabel>("TextLabel")
      .Field("text", &TextLabel::text)
      .Field("fontSize", &TextLabel::fontSize)
      .Field("color", &TextLabel::color)
      .Field("alignment", &TextLabel::alignment)
      .Field("richText", &TextLabel::richText)
      .Field("raycastTarget", &TextLabel::raycastTarget);
  r.Add<ImageView>("ImageView")
      .Field("sprite", &ImageView::sprite)
      .Field("color", &ImageView::color)
      .Field("raycastTarget", &ImageView::raycastTarget)
      .Field("picture", &ImageView::picture);
  // Which field has the focus is not listed, since that is one static reference for the process
  // and not a value of each component.
  r.Add<TextField>("TextField")
      .Field("txtText", &TextField::txtText)
      .Field("text", &TextField::text)
      .Field("maxLength", &TextField::maxLength)
      .Field("allowed", &TextField::allowed)
      .Field("placeholder", &TextField::placeholder);
  r.Add<UiRoot>("UiRoot").Field("sortOrder", &UiRoot::sortOrder);
  // The clicked event is left out because code subscribes to it at run time; onClick holds the
  // bindings that come from content.
  r.Add<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .Field("sound", &Button::sound);
}

}  // namespace engine
