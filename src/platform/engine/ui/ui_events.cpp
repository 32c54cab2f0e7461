/*
 * Turns pointer positions into component events. HitTest finds the topmost object that takes
 * pointers, HandlerOf climbs from it to the nearest one that answers, and SendTo delivers the
 * event to that object's components. PointerDown and PointerUp first run PointerMove, so the
 * hovered object is current before they use it. Hovered and pressed objects are kept as weak
 * references, which read as empty once their target is destroyed.
 */
#include "platform/engine/ui/ui_events.h"

#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/runtime.h"
#include "platform/engine/ui/image_view.h"
#include "platform/engine/ui/text_label.h"
#include "platform/engine/ui/ui_layout.h"

namespace engine {
namespace {

bool TakesPointer(const Object& o) {
  if (const ImageView* img = o.Get<ImageView>(); img && img->raycastTarget) return true;
  if (const TextLabel* t = o.Get<TextLabel>(); t && t->raycastTarget) return true;
  return false;
}

using Send = void (Component::*)(const PointerEvent&);

void SendTo(Object* target, Send what, Vec2 point) {
  if (!target || !target->Alive()) return;
  PointerEvent e{point, target};
  // Handlers may add or remove components, so the calls run over a separate list, and each
  // component's state is checked just before its call.
  std::vector<Component*> list;
  for (const auto& c : target->Components())
    list.push_back(c.get());
  for (Component* c : list) {
    if (c->Alive() && c->IsEnabled() && c->HandlesPointer()) (c->*what)(e);
  }
}

}  // namespace

Object* UiEvents::HitTest(Vec2 point) const {
  Object* hit = nullptr;
  // The walk goes in drawing order, so the last match is the one drawn on top.
  VisitUi(runtime_, screen_, [&](Object& o, const UiPlacement& p) {
    if (TakesPointer(o) && p.rect.Contains(point)) hit = &o;
  });
  return hit;
}

Object* UiEvents::HandlerOf(Object* hit) {
  for (Object* o = hit; o; o = o->Parent()) {
    for (const auto& c : o->Components()) {
      if (c->IsEnabled() && c->HandlesPointer()) return o;
    }
  }
  return nullptr;
}

void UiEvents::PointerMove(Vec2 point) {
  last_ = point;
  Object* now = HandlerOf(HitTest(point));
  if (now == hovered_.Get()) return;
  SendTo(hovered_.Get(), &Component::OnPointerLeave, point);
  // Updated between the two sends, so an enter handler already finds the new object as hovered.
  hovered_.Reset(now);
  SendTo(now, &Component::OnPointerEnter, point);
}

void UiEvents::PointerDown(Vec2 point) {
  PointerMove(point);
  Object* h = hovered_.Get();
  pressed_.Reset(h);
  SendTo(h, &Component::OnPointerDown, point);
}

void UiEvents::PointerUp(Vec2 point) {
  PointerMove(point);
  Object* pressed = pressed_.Get();
  pressed_.Reset();
  SendTo(pressed, &Component::OnPointerUp, point);
  // The release goes to the pressed object wherever the pointer is, but a click needs the pointer
  // still over it: press A, drag to B and release gives A an up and no click.
  if (pressed && pressed == hovered_.Get()) SendTo(pressed, &Component::OnPointerClick, point);
}

bool UiEvents::Click(Object& target) {
  // An inactive target's handlers are disabled; routing on would click an ancestor instead.
  if (!target.ActiveInHierarchy()) return false;
  Object* h = HandlerOf(&target);
  if (!h) return false;
  UiPlacement p;
  // Falls back to the last pointer position when the handler is not under a UI root.
  Vec2 point = last_;
  if (PlaceOnScreen(*h, screen_, p)) point = {p.rect.x + p.rect.w / 2, p.rect.y + p.rect.h / 2};
  SendTo(h, &Component::OnPointerDown, point);
  SendTo(h, &Component::OnPointerUp, point);
  SendTo(h, &Component::OnPointerClick, point);
  return true;
}

}  // namespace engine
