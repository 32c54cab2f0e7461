/*
 * Computes screen rects by carrying two things down the tree: a rect in unscaled layout space and
 * a per-axis map from that space to the screen. PlaceChild derives both for one object from its
 * parent's, and ToScreen combines them into the final placement. VisitUi does this for whole trees
 * from the top, while PlaceOnScreen does it only for the chain from a root to one object.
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

// The object's rect in its parent's layout space and the mapping of its own space to screen.
void PlaceChild(const Object& o, const ScreenRect& parentRect, const Affine& parentMap,
                ScreenRect& local, Affine& map) {
  const RectLayout* layout = o.Get<RectLayout>();
  Vec2 pivot{0.5f, 0.5f};
  // Without a layout the object fills its parent's rect and scales about the centre.
  if (layout) {
    local = layout->Place(parentRect);
    pivot = layout->pivot;
  } else {
    local = parentRect;
  }
  Vec2 s{o.transform.localScale.x, o.transform.localScale.y};
  Vec2 p{local.x + pivot.x * local.w, local.y + pivot.y * local.h};
  map.a = {parentMap.a.x * s.x, parentMap.a.y * s.y};
  // Keeps the pivot fixed under scaling. With an identity parent map, pivot at 100 and scale 2, a
  // is 2 and b is -100: local 100 stays at 100, and local 150 lands on 200.
  map.b = {parentMap.a.x * (p.x - s.x * p.x) + parentMap.b.x,
           parentMap.a.y * (p.y - s.y * p.y) + parentMap.b.y};
}

UiPlacement ToScreen(const ScreenRect& local, const Affine& map) {
  UiPlacement out;
  float x0 = map.a.x * local.x + map.b.x, y0 = map.a.y * local.y + map.b.y;
  float x1 = map.a.x * (local.x + local.w) + map.b.x;
  float y1 = map.a.y * (local.y + local.h) + map.b.y;
  // A negative scale swaps the corners, so the smaller one becomes the origin and the size stays
  // positive.
  out.rect = {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
  out.scale = map.a;
  return out;
}

void Walk(Object& o, const ScreenRect& parentRect, const Affine& parentMap,
          const std::function<void(Object&, const UiPlacement&)>& visit) {
  if (!o.IsActive()) return;
  ScreenRect local;
  Affine map;
  PlaceChild(o, parentRect, parentMap, local, map);
  visit(o, ToScreen(local, map));
  for (size_t i = 0; i < o.ChildCount(); ++i)
    Walk(*o.Child(i), local, map, visit);
}

void CollectRoots(Object& o, std::vector<std::pair<int, Object*>>& roots) {
  if (!o.IsActive()) return;
  // The search stops at a root; one nested deeper is reached by the outer root's walk and not
  // listed a second time.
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
  // A visitor may start another walk; that one uses its own lists, as refilling the kept ones
  // would break the loop still running over them.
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
  ScreenRect screen{0, 0, screenSize.x, screenSize.y};
  for (size_t k = 0; k < s.roots.size(); ++k) {
    Object* root = s.roots[k].second;
    // A root covers the whole screen at scale 1, whatever layout or scale its own object has.
    UiPlacement whole{screen, {1, 1}};
    visit(*root, whole);
    for (size_t i = 0; i < root->ChildCount(); ++i)
      Walk(*root->Child(i), screen, Affine{}, visit);
  }
  s.inUse = false;
}

bool PlaceOnScreen(const Object& object, Vec2 screenSize, UiPlacement& out) {
  std::vector<const Object*> chain;
  const Object* o = &object;
  // Gathers the object and its ancestors below the nearest root, innermost first; the loop further
  // down runs backwards to place parents before children.
  for (; o && !o->Get<UiRoot>(); o = o->Parent())
    chain.push_back(o);
  if (!o) return false;
  ScreenRect rect{0, 0, screenSize.x, screenSize.y};
  Affine map;
  // The object is itself the root, so it gets the full screen, as in VisitUi.
  if (chain.empty()) {
    out = {rect, {1, 1}};
    return true;
  }
  ScreenRect local;
  for (size_t i = chain.size(); i-- > 0;) {
    Affine next;
    PlaceChild(*chain[i], rect, map, local, next);
    rect = local;
    map = next;
  }
  out = ToScreen(local, map);
  return true;
}

}  // namespace engine
