/*
 * Walks the active UI trees from their roots down and hands each object's screen placement to a
 * visitor. Rects stay in unscaled layout space while scale and movement gather in an affine map,
 * so a child is laid out against its parent's size before scaling. PlaceOnScreen answers for a
 * single object: it climbs to the nearest root, then runs the same PlaceChild steps back down.
 * VisitUi borrows its lists from the runtime's UiEvents.
 */
#include "platform/engine/ui/ui_layout.h"

#include <algorithm>
#include <vector>

#include "platform/engine/runtime.h"
#include "platform/engine/ui/ui_events.h"
#include "platform/engine/ui/ui_root.h"

namespace engine {
namespace {

// Screen point = a * local point + b, per axis.
struct Affine {
  Vec2 a{1, 1}, b{0, 0};
};

// The screen and its safe area, in screen space.
struct Screen {
  ScreenRect whole, safe;
  bool narrow = false;
};

Screen ScreenOf(Runtime& runtime, Vec2 size) {
  const ScreenInsets in = runtime.Ui().SafeInsets();
  // The top inset is limited first and the bottom gets what remains, so the safe height cannot go
  // negative: on a 720 high screen, insets of 500 and 400 become 500 and 220.
  const float top = std::clamp(in.top, 0.0f, size.y);
  const float bottom = std::clamp(in.bottom, 0.0f, size.y - top);
  return {{0, 0, size.x, size.y},
          {0, top, size.x, size.y - top - bottom},
          size.x < UiEvents::kNarrowWidth};
}

// The screen's safe area in the local space of a parent whose space maps to screen by `map`,
// within the parent's rect.
ScreenRect SafePart(const ScreenRect& parentRect, const Affine& map, const Screen& screen) {
  // Inverts screen = a * local + b. An axis scaled to zero has no inverse, so v passes through
  // instead of being divided by zero.
  auto local = [&](float v, float a, float b) { return a != 0 ? (v - b) / a : v; };
  float x0 = local(screen.safe.x, map.a.x, map.b.x);
  float x1 = local(screen.safe.x + screen.safe.w, map.a.x, map.b.x);
  float y0 = local(screen.safe.y, map.a.y, map.b.y);
  float y1 = local(screen.safe.y + screen.safe.h, map.a.y, map.b.y);
  // A negative scale mirrors the axis, which puts the two ends in reverse order.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = std::max(x0, parentRect.x);
  y0 = std::max(y0, parentRect.y);
  x1 = std::min(x1, parentRect.x + parentRect.w);
  y1 = std::min(y1, parentRect.y + parentRect.h);
  // When the safe area and the parent do not overlap, the size ends at zero rather than below it.
  return {x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f)};
}

// How much a rect must shrink (about its pivot) and move to fit in `space` with the margin.
void Fit(const ScreenRect& rect, Vec2 pivot, const ScreenRect& space, float& scale, Vec2& shift) {
  const float m = RectLayout::kFitMargin;
  scale = 1;
  // The scale starts at 1 and only goes down: a 400 wide rect in a 216 wide space gives (216 - 16)
  // / 400 = 0.5. An empty side is skipped, as it would divide by zero.
  if (rect.w > 0) scale = std::min(scale, (space.w - 2 * m) / rect.w);
  if (rect.h > 0) scale = std::min(scale, (space.h - 2 * m) / rect.h);
  // Keeps the scale positive even when the margins alone use up the space.
  scale = std::max(scale, 0.05f);
  const Vec2 p{rect.x + pivot.x * rect.w, rect.y + pivot.y * rect.h};
  // The pivot stays put while the rect shrinks around it, so the edges must be worked out again
  // before the shift is chosen.
  const float x0 = p.x - pivot.x * rect.w * scale, y0 = p.y - pivot.y * rect.h * scale;
  const float x1 = x0 + rect.w * scale, y1 = y0 + rect.h * scale;
  auto in = [&](float lo, float hi, float min, float max) {
    if (hi - lo > max - min) return (min + max - lo - hi) / 2;  // wider than the space: centred
    return lo < min ? min - lo : hi > max ? max - hi : 0.0f;
  };
  shift = {in(x0, x1, space.x + m, space.x + space.w - m),
           in(y0, y1, space.y + m, space.y + space.h - m)};
}

// The object's rect in its parent's layout space and the mapping of its own space to screen.
void PlaceChild(const Object& o, const ScreenRect& parentRect, const Affine& parentMap,
                const Screen& screen, ScreenRect& local, Affine& map) {
  const RectLayout* layout = o.Get<RectLayout>();
  Vec2 pivot{0.5f, 0.5f};
  ScreenRect space = parentRect;
  if (layout) {
    if (layout->safeArea) space = SafePart(parentRect, parentMap, screen);
    local = layout->Place(space, screen.narrow);
    pivot = layout->Pivot(screen.narrow);
  } else {
    local = parentRect;
  }
  float fit = 1;
  Vec2 shift{0, 0};
  if (layout && layout->shrinkToFit) Fit(local, pivot, space, fit, shift);
  Vec2 s{o.transform.localScale.x * fit, o.transform.localScale.y * fit};
  Vec2 p{local.x + pivot.x * local.w, local.y + pivot.y * local.h};
  map.a = {parentMap.a.x * s.x, parentMap.a.y * s.y};
  // Scaling about the pivot p and then shifting gives p + shift + s * (x - p), whose constant part
  // goes through the parent's map. With p = 100, s = 0.5 and no shift it is 50, and 100 still maps
  // to 100.
  map.b = {parentMap.a.x * (p.x + shift.x - s.x * p.x) + parentMap.b.x,
           parentMap.a.y * (p.y + shift.y - s.y * p.y) + parentMap.b.y};
}

UiPlacement ToScreen(const ScreenRect& local, const Affine& map) {
  UiPlacement out;
  float x0 = map.a.x * local.x + map.b.x, y0 = map.a.y * local.y + map.b.y;
  float x1 = map.a.x * (local.x + local.w) + map.b.x;
  float y1 = map.a.y * (local.y + local.h) + map.b.y;
  // A mirrored axis gives x1 < x0, so the rect is put back to a positive size; the sign survives
  // in out.scale.
  out.rect = {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
  out.scale = map.a;
  return out;
}

void Walk(Object& o, const ScreenRect& parentRect, const Affine& parentMap, const Screen& screen,
          const std::function<void(Object&, const UiPlacement&)>& visit) {
  // Returning here leaves out the whole subtree, not just this object.
  if (!o.IsActive()) return;
  ScreenRect local;
  Affine map;
  PlaceChild(o, parentRect, parentMap, screen, local, map);
  visit(o, ToScreen(local, map));
  for (size_t i = 0; i < o.ChildCount(); ++i)
    Walk(*o.Child(i), local, map, screen, visit);
}

void CollectRoots(Object& o, std::vector<std::pair<int, Object*>>& roots) {
  if (!o.IsActive()) return;
  // The search ends at the outermost root. A UiRoot below it is visited as an ordinary child, and
  // its sortOrder plays no part.
  if (const UiRoot* r = o.Get<UiRoot>()) {
    roots.emplace_back(r->sortOrder, &o);
    return;
  }
  for (size_t i = 0; i < o.ChildCount(); ++i)
    CollectRoots(*o.Child(i), roots);
}

}  // namespace

void VisitUi(Runtime& runtime, Vec2 screenSize,
             const std::function<void(Object&, const UiPlacement&)>& visit) {
  UiWalkScratch& kept = runtime.Ui().WalkScratch();
  UiWalkScratch own;
  // A visitor may call VisitUi itself; sharing the lists would then overwrite the roots the outer
  // walk is still going through.
  UiWalkScratch& s = kept.inUse ? own : kept;
  s.inUse = true;
  runtime.RootObjects(s.objects);
  s.roots.clear();
  for (Object* r : s.objects)
    CollectRoots(*r, s.roots);
  // By sort order, stable; in place, as the few roots need no sort's buffer.
  for (size_t i = 1; i < s.roots.size(); ++i)
    for (size_t j = i; j > 0 && s.roots[j].first < s.roots[j - 1].first; --j)
      std::swap(s.roots[j], s.roots[j - 1]);
  const Screen screen = ScreenOf(runtime, screenSize);
  for (size_t k = 0; k < s.roots.size(); ++k) {
    Object* root = s.roots[k].second;
    UiPlacement whole{screen.whole, {1, 1}};
    // A root fills the screen at scale 1; its own RectLayout and transform are not consulted.
    visit(*root, whole);
    for (size_t i = 0; i < root->ChildCount(); ++i)
      Walk(*root->Child(i), screen.whole, Affine{}, screen, visit);
  }
  s.inUse = false;
}

bool PlaceOnScreen(const Object& object, Vec2 screenSize, UiPlacement& out) {
  std::vector<const Object*> chain;
  const Object* o = &object;
  for (; o && !o->Get<UiRoot>(); o = o->Parent())
    chain.push_back(o);
  // The climb ran past the topmost parent without meeting a root.
  if (!o) return false;
  const Screen screen = ScreenOf(object.Rt(), screenSize);
  ScreenRect rect = screen.whole;
  Affine map;
  if (chain.empty()) {
    out = {rect, {1, 1}};
    return true;
  }
  ScreenRect local;
  // The chain was gathered from the object upwards, so it is run backwards to place parents first.
  for (size_t i = chain.size(); i-- > 0;) {
    // PlaceChild reads the parent's map after it has begun writing the result, so the two must be
    // separate objects.
    Affine next;
    PlaceChild(*chain[i], rect, map, screen, local, next);
    rect = local;
    map = next;
  }
  out = ToScreen(local, map);
  return true;
}

}  // namespace engine
