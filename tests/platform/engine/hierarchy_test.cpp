// The object tree: sibling order, reparenting and what it does to activation, active flags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hook_recorder.h"
#include "platform/engine/runtime.h"
#include "platform/engine/scene.h"

namespace engine {
namespace {

using engine_test::Recorder;
using engine_test::Seq;
using engine_test::TakeHooks;

class HierarchyTest : public engine_test::EngineTest {
 protected:
  // Joins the children's names in sibling order, so that one string comparison checks the whole
  // order: "BCAD" means B, C, A, D.
  static std::string Names(const Object& parent) {
    std::string out;
    for (size_t i = 0; i < parent.ChildCount(); ++i)
      out += parent.Child(i)->Name();
    return out;
  }
  static std::string RootNames(const Scene& scene) {
    std::string out;
    for (const auto& r : scene.roots)
      out += r->Name();
    return out;
  }
};

// One move on the children A, B, C, D. The index is used only by the Index operation, and expected
// holds the joined names afterwards.
struct SiblingCase {
  char who;
  enum { First, Last, Index } op;
  int index;
  const char* expected;
};

TEST_F(HierarchyTest, SiblingOrderOperationsMoveAndClamp) {
  // The index is the place in the finished order. Moving A to 2 takes it out, leaving BCD, and
  // puts it back before D: BCAD. An index of -5 counts as 0, and 99 as the last place.
  const SiblingCase cases[] = {
      {'C', SiblingCase::First, 0, "CABD"},  {'A', SiblingCase::First, 0, "ABCD"},
      {'B', SiblingCase::Last, 0, "ACDB"},   {'D', SiblingCase::Last, 0, "ABCD"},
      {'A', SiblingCase::Index, 2, "BCAD"},  {'D', SiblingCase::Index, 1, "ADBC"},
      {'B', SiblingCase::Index, -5, "BACD"}, {'B', SiblingCase::Index, 99, "ACDB"},
      {'C', SiblingCase::Index, 3, "ABDC"},  {'C', SiblingCase::Index, 2, "ABCD"},
  };
  for (const SiblingCase& c : cases) {
    SCOPED_TRACE(std::string(1, c.who) + " op " + std::to_string(c.op) + " " +
                 std::to_string(c.index));
    Object* parent = rt().CreateObject("P");
    for (const char* n : {"A", "B", "C", "D"})
      rt().CreateObject(n, parent);
    Object* o = parent->FindChild(std::string(1, c.who));
    switch (c.op) {
      case SiblingCase::First:
        o->SetAsFirstSibling();
        break;
      case SiblingCase::Last:
        o->SetAsLastSibling();
        break;
      case SiblingCase::Index:
        o->SetSiblingIndex(c.index);
        break;
    }
    EXPECT_EQ(Names(*parent), c.expected);
    // The letter's position in the expected string is also its sibling index, as the names are one
    // character long: A in "BCAD" is at 2.
    EXPECT_EQ(o->SiblingIndex(), static_cast<int>(std::string(c.expected).find(c.who)));
    rt().Destroy(parent);
    // Destruction completes with the frame, so the next case starts without the old parent.
    Frames(1);
  }
}

TEST_F(HierarchyTest, RootsOfASceneHaveASiblingOrderToo) {
  for (const char* n : {"A", "B", "C"})
    rt().CreateObject(n);
  Find("C")->SetAsFirstSibling();
  // After the line above the order is C, A, B, so A is already at 1, and setting the same index
  // must leave it there.
  Find("A")->SetSiblingIndex(1);
  EXPECT_EQ(RootNames(rt().ActiveScene()), "CAB");
  EXPECT_EQ(Find("B")->SiblingIndex(), 2);
}

TEST_F(HierarchyTest, SetParentRunsTheActivationChangesItCauses) {
  Object* on = rt().CreateObject("On");
  Object* off = rt().CreateObject("Off");
  // Switched off before anything is added below it, so the recorders are built without ever having
  // been active.
  off->SetActive(false);
  Object* mover = rt().CreateObject("Mover", off);
  mover->Add<Recorder>("m");
  rt().CreateObject("Kid", mover)->Add<Recorder>("kid");
  // Neither recorder has had its create hook yet; that waits for the first activation.
  EXPECT_EQ(TakeHooks(), Seq{});

  // Under an active parent it is first active: creation for the whole subtree.
  mover->SetParent(on);
  EXPECT_EQ(TakeHooks(), (Seq{"m.create", "m.enable", "kid.create", "kid.enable"}));
  EXPECT_EQ(mover->Parent(), on);
  EXPECT_TRUE(mover->ActiveInHierarchy());
  mover->SetParent(off);
  // Going inactive gives only disable. The components live on, so the next activation brings
  // enable without a second create.
  EXPECT_EQ(TakeHooks(), (Seq{"m.disable", "kid.disable"}));
  EXPECT_EQ(off->ChildCount(), 1u);
  EXPECT_EQ(on->ChildCount(), 0u);
  // Becoming a root of its scene: active again, at the end of the roots.
  mover->SetParent(nullptr);
  EXPECT_EQ(TakeHooks(), (Seq{"m.enable", "kid.enable"}));
  EXPECT_EQ(mover->Parent(), nullptr);
  // The names run together: On, Off, Mover.
  EXPECT_EQ(RootNames(rt().ActiveScene()), "OnOffMover");
  // Between two active parents nothing changes, and it goes after the existing children.
  rt().CreateObject("First", on);
  mover->SetParent(on);
  // Adding First writes no hooks either, as it has no recorder.
  EXPECT_EQ(TakeHooks(), Seq{});
  EXPECT_EQ(Names(*on), "FirstMover");
}

TEST_F(HierarchyTest, SetParentRefusesToMakeACycle) {
  Object* a = rt().CreateObject("A");
  Object* b = rt().CreateObject("B", a);
  Object* c = rt().CreateObject("C", b);
  // C is two levels below A, so the refusal has to look at the whole chain of ancestors and not
  // only at the direct parent.
  a->SetParent(c);
  a->SetParent(a);
  // Both calls are ignored and leave the tree as it was: A is still a root, and the path to C is
  // unbroken.
  EXPECT_EQ(a->Parent(), nullptr);
  EXPECT_EQ(c->Path(), "A/B/C");
  EXPECT_TRUE(a->IsAncestorOf(c));
  EXPECT_FALSE(c->IsAncestorOf(a));
}

TEST_F(HierarchyTest, ActiveInHierarchyNeedsEveryAncestorActive) {
  // Own flags of grandparent, parent, child; the child is active in the hierarchy only when
  // all three are.
  for (int bits = 0; bits < 8; ++bits) {
    // One bit for each flag. With bits = 5 (binary 101) grandparent and child are on and the
    // parent is off, so the child is not active in the hierarchy.
    bool g = bits & 1, p = bits & 2, c = bits & 4;
    SCOPED_TRACE(bits);
    Object* go = rt().CreateObject("G");
    Object* po = rt().CreateObject("P", go);
    Object* co = rt().CreateObject("C", po);
    co->SetActive(c);
    po->SetActive(p);
    go->SetActive(g);
    // The own flag must not change with the ancestors, although they are switched after it.
    EXPECT_EQ(co->IsActive(), c);
    EXPECT_EQ(co->ActiveInHierarchy(), g && p && c);
    EXPECT_EQ(po->ActiveInHierarchy(), g && p);
    rt().Destroy(go);
    Frames(1);
  }
}

TEST_F(HierarchyTest, WorldPositionAndScaleGoThroughTheParents) {
  Object* parent = rt().CreateObject("P");
  parent->transform.localPosition = {10, 0, 0};
  parent->transform.localScale = {2, 2, 2};
  parent->transform.localRotation = Quat::AxisAngle({0, 1, 0}, 3.14159265f / 2);
  Object* child = rt().CreateObject("C", parent);
  child->transform.localPosition = {1, 0, 0};
  child->transform.localScale = {0.5f, 3, 1};
  // (1,0,0) scaled by 2 is (2,0,0); a quarter turn about +y takes it to (0,0,-2).
  Vec3 p = child->WorldPosition();
  // The parent's position is added last: (0,0,-2) + (10,0,0) = (10,0,-2). The tolerance is for the
  // rounded pi and the rotation's arithmetic.
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_NEAR(p.z, -2, 1e-5);
  // Scales multiply axis by axis: 2 * 0.5 = 1, 2 * 3 = 6 and 2 * 1 = 2. The parent's quarter turn
  // does not swap the axes.
  EXPECT_EQ(child->WorldScale(), (Vec3{1, 6, 2}));
}

}  // namespace
}  // namespace engine
