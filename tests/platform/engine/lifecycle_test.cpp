// Hook order of components: creation, enable, first frame, per frame, disable, destruction,
// focus and pause, pinned with a component that records every hook it receives.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "hook_recorder.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/runtime.h"

namespace engine {
namespace {

using engine_test::HookLog;
using engine_test::Recorder;
using engine_test::Seq;
using engine_test::TakeHooks;

// Hosts a routine and a timed call for the frame-order test.
class Stager : public Component {
 public:
  // The co_await suspends the routine, so its log entry is written only on resumption, in the
  // frame after the one that would otherwise have run it.
  Routine NextFrame() {
    co_await WaitFrame{};
    HookLog().push_back("routine");
  }
  void Call() { HookLog().push_back("call"); }
};

class LifecycleTest : public engine_test::EngineTest {
 protected:
  // CallLater takes the method as a string, and this registration is what ties "Call" to the
  // member function.
  void SetUp() override {
    Registry::Get().Add<Stager>("Stager").Method("Call", &Stager::Call);
    EngineTest::SetUp();
  }
};

TEST_F(LifecycleTest, FrameRunsItsStagesInTheirOrder) {
  rt().AddClockListener(
      [](const FrameTime& t) { HookLog().push_back("clock@" + std::to_string(t.frameCount)); });
  rt().SetQueueDrain([] { HookLog().push_back("queue"); });
  float value = 0;
  Recorder* r = rt().CreateObject("R")->Add<Recorder>("r");
  // The callback gets the bare hook name, without the tag that the log shows. The frame count
  // check lets it act once, so exactly one tween is started, during frame 1.
  r->on = [&](std::string_view hook) {
    if (hook != "frame" || rt().Time().frameCount != 1) return;
    rt().GetTweens().FloatTo(
        *r, [&] { return value; },
        [&](float v) {
          value = v;
          HookLog().push_back("tween");
        },
        1, 1.0);
  };
  Object* victim = rt().CreateObject("Victim");
  victim->Add<Recorder>("victim");
  Stager* stager = rt().CreateObject("Stager")->Add<Stager>();
  // Frame 1 uses up the start hooks of r and victim, so frame 2 shows only n's.
  Frames(1);
  // n is made after frame 1, so n.start is due in frame 2. It comes before r.frame although r is
  // older, because start hooks run ahead of the per-frame calls.
  rt().CreateObject("N")->Add<Recorder>("n");
  stager->RunRoutine(stager->NextFrame());
  // A delay of 0 does not mean at once: "call" is logged within frame 2, after the resumed
  // routine.
  stager->CallLater("Call", 0);
  // The victim still gets its per-frame call in frame 2; its disable and destroy hooks close that
  // frame.
  rt().Destroy(victim);
  TakeHooks();

  Frames(1);
  EXPECT_EQ(TakeHooks(), (Seq{"clock@2", "queue", "n.start", "r.frame", "victim.frame", "n.frame",
                              "routine", "call", "tween", "victim.disable", "victim.destroy"}));
}

TEST_F(LifecycleTest, AddingToAnActiveObjectCreatesAndEnablesAtOnce) {
  Object* o = rt().CreateObject("A");
  o->Add<Recorder>("a");
  EXPECT_EQ(TakeHooks(), (Seq{"a.create", "a.enable"}));
  Frames(2);
  EXPECT_EQ(TakeHooks(), (Seq{"a.start", "a.frame", "a.frame"}));
}

TEST_F(LifecycleTest, CreationWaitsForTheFirstActivationInTheHierarchy) {
  Object* parent = rt().CreateObject("P");
  parent->SetActive(false);
  Object* child = rt().CreateObject("C", parent);
  // The component sits under an inactive parent, so adding it runs no hook, and a whole frame
  // passes without one either.
  child->Add<Recorder>("c");
  Frames(1);
  EXPECT_EQ(TakeHooks(), Seq{});

  parent->SetActive(true);
  EXPECT_EQ(TakeHooks(), (Seq{"c.create", "c.enable"}));
  parent->SetActive(false);
  EXPECT_EQ(TakeHooks(), (Seq{"c.disable"}));
  // The second activation brings only c.enable, because the create hook runs once in a component's
  // life.
  parent->SetActive(true);
  EXPECT_EQ(TakeHooks(), (Seq{"c.enable"}));
  // An object switched off itself stays off whatever its parent does.
  child->SetActive(false);
  parent->SetActive(false);
  parent->SetActive(true);
  EXPECT_EQ(TakeHooks(), (Seq{"c.disable"}));
  // No frame has run while c was active until now, so c.start was still owed and comes before the
  // first c.frame.
  child->SetActive(true);
  Frames(1);
  EXPECT_EQ(TakeHooks(), (Seq{"c.enable", "c.start", "c.frame"}));
}

TEST_F(LifecycleTest, ActivationGoesParentFirstAndComponentsInTheirOrder) {
  LoadScene(R"([{"name": "Root", "components": [{"type": "Recorder", "tag": "r1"},
                                                {"type": "Recorder", "tag": "r2"}],
                 "children": [
                   {"name": "A", "components": [{"type": "Recorder", "tag": "a"}],
                    "children": [{"name": "A1", "components": [{"type": "Recorder", "tag": "a1"}]}]},
                   {"name": "B", "components": [{"type": "Recorder", "tag": "b"}]}]}])");
  // Each component is created and enabled before the next is touched, and an object's components
  // all come before its children. The walk is depth first, so a1 precedes b.
  EXPECT_EQ(TakeHooks(), (Seq{"r1.create", "r1.enable", "r2.create", "r2.enable", "a.create",
                              "a.enable", "a1.create", "a1.enable", "b.create", "b.enable"}));
  Find("Root")->SetActive(false);
  // Disabling walks the tree in the same order as enabling, not in reverse.
  EXPECT_EQ(TakeHooks(), (Seq{"r1.disable", "r2.disable", "a.disable", "a1.disable", "b.disable"}));
}

TEST_F(LifecycleTest, FirstFrameHookRunsOnceBeforeTheFirstPerFrameCall) {
  Object* a = rt().CreateObject("A");
  Object* b = rt().CreateObject("B");
  b->SetActive(false);
  b->Add<Recorder>("b");
  a->Add<Recorder>("a")->on = [&](std::string_view hook) {
    if (hook == "frame" && rt().Time().frameCount == 1) b->SetActive(true);
  };
  TakeHooks();

  // b is made during the per-frame stage: its first-frame hook waits for the next frame.
  Frames(1);
  EXPECT_EQ(TakeHooks(), (Seq{"a.start", "a.frame", "b.create", "b.enable"}));
  Frames(1);
  // b.start precedes a.frame although a is older: the start hooks that are due run before the
  // first per-frame call of the frame.
  EXPECT_EQ(TakeHooks(), (Seq{"b.start", "a.frame", "b.frame"}));
  // Switching a off and on again must not bring a second a.start.
  a->SetActive(false);
  a->SetActive(true);
  Frames(1);
  EXPECT_EQ(TakeHooks(), (Seq{"a.disable", "a.enable", "a.frame", "b.frame"}));
}

TEST_F(LifecycleTest, PerFrameCallsGoInCreationOrderNotHierarchyOrder) {
  // late gets its component first but stays inactive, so its create hook runs only at the later
  // SetActive(true). That puts it third, behind first and second.
  Object* late = rt().CreateObject("Late");
  late->SetActive(false);
  late->Add<Recorder>("late");
  Object* first = rt().CreateObject("First");
  first->Add<Recorder>("first");
  Object* second = rt().CreateObject("Second");
  // Moving Second to the front makes hierarchy order differ from creation order. So does the child
  // of First below, which comes last in the frame although it sits right under First.
  second->SetAsFirstSibling();
  Recorder* secondRec = second->Add<Recorder>("second");
  late->SetActive(true);
  rt().CreateObject("Child", first)->Add<Recorder>("fourth");
  TakeHooks();

  Frames(1);
  EXPECT_EQ(TakeHooks(), (Seq{"first.start", "second.start", "late.start", "fourth.start",
                              "first.frame", "second.frame", "late.frame", "fourth.frame"}));
  // A removed one leaves the others in their order.
  rt().RemoveComponentNow(secondRec);
  TakeHooks();
  Frames(2);
  EXPECT_EQ(TakeHooks(), (Seq{"first.frame", "late.frame", "fourth.frame", "first.frame",
                              "late.frame", "fourth.frame"}));
}

TEST_F(LifecycleTest, DestroyingAnObjectCompletesAtTheEndOfTheFrameWithItsChildren) {
  Object* killer = rt().CreateObject("Killer");
  Object* victim = rt().CreateObject("Victim");
  Object* child = rt().CreateObject("Child", victim);
  // The refs turn false once their objects are destroyed, so they can be tested after the frame,
  // when the raw pointers must no longer be used.
  Ref<Object> victimRef = victim;
  Ref<Object> childRef = child;
  bool reachableAfterDestroy = false;
  killer->Add<Recorder>("killer")->on = [&](std::string_view hook) {
    if (hook != "frame" || rt().Time().frameCount != 2) return;
    rt().Destroy(victimRef.Get());
    // This is evaluated inside the hook, right after Destroy: the ref still holds and the child is
    // still found by its path.
    reachableAfterDestroy = victimRef && Find("Victim/Child") == childRef.Get();
  };
  victim->Add<Recorder>("victim");
  Ref<Component> childRec = child->Add<Recorder>("child");
  Frames(1);
  TakeHooks();

  Frames(1);
  EXPECT_TRUE(reachableAfterDestroy);
  // The victim's own hooks still ran in that frame; children go with it.
  EXPECT_EQ(TakeHooks(), (Seq{"killer.frame", "victim.frame", "child.frame", "victim.disable",
                              "child.disable", "victim.destroy", "child.destroy"}));
  EXPECT_FALSE(victimRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(childRec);
  EXPECT_EQ(Find("Victim"), nullptr);
  EXPECT_EQ(Find("Child"), nullptr);
  Frames(1);
  EXPECT_EQ(TakeHooks(), (Seq{"killer.frame"}));
}

TEST_F(LifecycleTest, DestroyingBetweenFramesCompletesAtTheEndOfTheNextFrame) {
  Object* o = rt().CreateObject("O");
  o->Add<Recorder>("o");
  Ref<Object> ref = o;
  Frames(1);
  TakeHooks();

  // Outside a frame Destroy only marks the object. The next frame still gives it a per-frame call
  // and then finishes the job.
  rt().Destroy(o);
  EXPECT_TRUE(ref);
  EXPECT_TRUE(o->IsDestroyPending());
  EXPECT_EQ(TakeHooks(), Seq{});
  Frames(1);
  EXPECT_EQ(TakeHooks(), (Seq{"o.frame", "o.disable", "o.destroy"}));
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsItsObject) {
  Object* o = rt().CreateObject("O");
  Ref<Component> gone = o->Add<Recorder>("gone");
  o->Add<Recorder>("kept");
  Frames(1);
  TakeHooks();

  rt().Destroy(gone.Get());
  EXPECT_TRUE(gone);
  Frames(1);
  EXPECT_EQ(TakeHooks(), (Seq{"gone.frame", "kept.frame", "gone.disable", "gone.destroy"}));
  EXPECT_FALSE(gone);
  ASSERT_EQ(Find("O"), o);
  EXPECT_EQ(o->Components().size(), 1u);
}

TEST_F(LifecycleTest, DestroyingSkipsDisableWhenAlreadyInactiveAndAllHooksWhenNeverActive) {
  Object* was = rt().CreateObject("Was");
  was->Add<Recorder>("was");
  // was.disable is logged here and dropped by TakeHooks, which leaves only was.destroy for the
  // frame.
  was->SetActive(false);
  Object* never = rt().CreateObject("Never");
  never->SetActive(false);
  // This component never got its create hook, so it gets no destroy hook either, yet its object is
  // removed all the same.
  never->Add<Recorder>("never");
  TakeHooks();

  rt().Destroy(was);
  rt().Destroy(never);
  Frames(1);
  EXPECT_EQ(TakeHooks(), (Seq{"was.destroy"}));
  EXPECT_TRUE(rt().RootObjects().empty());
}

TEST_F(LifecycleTest, RemoveComponentNowRunsItsHooksAtOnce) {
  Object* o = rt().CreateObject("O");
  Recorder* a = o->Add<Recorder>("a");
  Ref<Component> b = o->Add<Recorder>("b");
  bool emptyAtOnce = false;
  a->on = [&](std::string_view hook) {
    if (hook != "frame") return;
    rt().RemoveComponentNow(b.Get());
    emptyAtOnce = !b;
  };
  TakeHooks();

  // b comes after a in the frame: once removed it gets no per-frame call.
  Frames(1);
  EXPECT_TRUE(emptyAtOnce);
  EXPECT_EQ(TakeHooks(), (Seq{"a.start", "b.start", "a.frame", "b.disable", "b.destroy"}));
  EXPECT_EQ(o->Components().size(), 1u);

  a->on = nullptr;
  Ref<Component> aRef = a;
  rt().RemoveComponentNow(a);
  EXPECT_EQ(TakeHooks(), (Seq{"a.disable", "a.destroy"}));
  EXPECT_FALSE(aRef);
  EXPECT_TRUE(o->Components().empty());
  EXPECT_EQ(rt().ComponentCount(), 0u);
}

TEST_F(LifecycleTest, ComponentMayRemoveItselfFromItsOwnHookOutsideAFrame) {
  // As a second copy of a one-per-game component does when it is made.
  Object* o = rt().CreateObject("O");
  // The raw pointer lets the callback name the component after ownership has passed to the object.
  // It dangles as soon as the create hook has run, so nothing below uses it.
  auto* self = new Recorder("self");
  self->on = [&](std::string_view hook) {
    if (hook == "create") rt().RemoveComponentNow(self);
  };
  o->AddComponent(std::unique_ptr<Component>(self));
  // Removal during create means the component was never enabled, so neither an enable nor a
  // disable hook appears.
  EXPECT_EQ(TakeHooks(), (Seq{"self.create", "self.destroy"}));
  EXPECT_TRUE(o->Components().empty());
  Frames(1);
  EXPECT_EQ(TakeHooks(), Seq{});
  EXPECT_EQ(Recorder::Live(), 0);
}

TEST_F(LifecycleTest, FocusAndPauseReachEnabledComponentsOnly) {
  rt().CreateObject("On")->Add<Recorder>("on");
  Object* off = rt().CreateObject("Off");
  off->Add<Recorder>("off");
  off->SetActive(false);
  TakeHooks();

  rt().SetFocus(false);
  rt().SetPaused(true);
  rt().SetPaused(false);
  rt().SetFocus(true);
  // The entries follow the order of the four calls, with the new state as 0 or 1. The component on
  // the inactive object gets none of them.
  EXPECT_EQ(TakeHooks(), (Seq{"on.focus:0", "on.pause:1", "on.pause:0", "on.focus:1"}));
  EXPECT_TRUE(rt().HasFocus());
  EXPECT_FALSE(rt().IsPaused());
}

}  // namespace
}  // namespace engine
