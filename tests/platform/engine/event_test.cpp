// Callbacks and events: order, unsubscribing bound callbacks, targets that are gone, and the
// atomic event under several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "hook_recorder.h"
#include "platform/engine/callback.h"
#include "platform/engine/event.h"
#include "platform/engine/runtime.h"

namespace engine {
namespace {

using engine_test::HookLog;
using engine_test::Seq;
using engine_test::TakeHooks;

// Plain targets: two methods with the same body must still be told apart.
struct Mark {
  std::string name;
  void Hit() { HookLog().push_back(name); }
  void Also() { HookLog().push_back(name); }
};

// A target that is a component, unlike Mark, so that a callback bound to it can notice when it has
// been destroyed.
class Listener : public Component {
 public:
  void Heard() { HookLog().push_back("heard"); }
};

struct Counter {
  // Relaxed order is enough, since the hits are only counted and nothing else is published through
  // them.
  std::atomic<int> hits{0};
  void Hit() { hits.fetch_add(1, std::memory_order_relaxed); }
};

class EventTest : public engine_test::EngineTest {};

TEST_F(EventTest, CallbacksRunInSubscriptionOrder) {
  Event e;
  Mark a{"a"}, b{"b"};
  // Subscribed in the order b, lambda, a, so sorting by name or by kind of callback would show in
  // the sequence.
  e.Subscribe(Callback::Bind<&Mark::Hit>(&b));
  e.Subscribe([] { HookLog().push_back("lambda"); });
  e.Subscribe(Callback::Bind<&Mark::Hit>(&a));
  e.Invoke();
  EXPECT_EQ(TakeHooks(), (Seq{"b", "lambda", "a"}));
  EXPECT_EQ(e.Count(), 3u);
}

TEST_F(EventTest, BoundCallbacksCompareByTargetAndMethod) {
  Mark a{"a"}, b{"b"};
  EXPECT_EQ(Callback::Bind<&Mark::Hit>(&a), Callback::Bind<&Mark::Hit>(&a));
  EXPECT_FALSE(Callback::Bind<&Mark::Hit>(&a) == Callback::Bind<&Mark::Hit>(&b));
  EXPECT_FALSE(Callback::Bind<&Mark::Hit>(&a) == Callback::Bind<&Mark::Also>(&a));
  Callback plain = [] {};
  // Even the same object compared with itself is unequal, which is why a plain action cannot be
  // unsubscribed by value.
  EXPECT_FALSE(plain == plain) << "plain actions never compare equal";
}

TEST_F(EventTest, UnsubscribeRemovesTheLastMatchingEntryOnly) {
  Event e;
  Mark a{"a"}, b{"b"};
  e.Subscribe(Callback::Bind<&Mark::Hit>(&a));
  e.Subscribe(Callback::Bind<&Mark::Hit>(&b));
  e.Subscribe(Callback::Bind<&Mark::Hit>(&a));
  e.Subscribe(Callback::Bind<&Mark::Also>(&a));
  // The list is a-Hit, b-Hit, a-Hit, a-Also. Taking the last a-Hit leaves a, b, a; taking the
  // first would leave b, a, a.
  e.Unsubscribe(Callback::Bind<&Mark::Hit>(&a));
  // The later a-Hit went; the first still runs before b.
  e.Invoke();
  EXPECT_EQ(TakeHooks(), (Seq{"a", "b", "a"}));
  e.Unsubscribe(Callback::Bind<&Mark::Also>(&a));
  e.Invoke();
  EXPECT_EQ(TakeHooks(), (Seq{"a", "b"}));
  // Never subscribed, or plain: nothing changes.
  Mark c{"c"};
  e.Unsubscribe(Callback::Bind<&Mark::Hit>(&c));
  e.Unsubscribe([] {});
  EXPECT_EQ(e.Count(), 2u);
}

TEST_F(EventTest, CallbacksMayUnsubscribeWhileTheEventRuns) {
  Event e;
  Mark a{"a"};
  Callback self = Callback::Bind<&Mark::Hit>(&a);
  e.Subscribe([&] {
    HookLog().push_back("first");
    // The first Invoke still calls a after this, as it works from the list it began with; the
    // second no longer does. Later calls here find no match and do nothing.
    e.Unsubscribe(self);
  });
  e.Subscribe(self);
  e.Invoke();  // runs what was subscribed when it began
  e.Invoke();
  EXPECT_EQ(TakeHooks(), (Seq{"first", "a", "first"}));
}

TEST_F(EventTest, CallbackBoundToADestroyedComponentIsSkipped) {
  Object* o = rt().CreateObject("O");
  Listener* listener = o->Add<Listener>();
  Event e;
  e.Subscribe(Callback::Bind<&Listener::Heard>(listener));
  e.Subscribe([] { HookLog().push_back("plain"); });
  rt().Destroy(o);
  e.Invoke();  // destruction not complete yet: still called
  Frames(1);
  e.Invoke();
  // The first Invoke gives heard and plain; the second gives only plain, because the lambda has no
  // target that could be gone.
  EXPECT_EQ(TakeHooks(), (Seq{"heard", "plain", "plain"}));
}

TEST_F(EventTest, AtomicEventKeepsEveryChangeMadeFromSeveralThreads) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 150;
  // Sized once and never grown: an atomic member cannot be copied or moved, and the callbacks keep
  // pointers to the elements.
  std::vector<Counter> targets(kThreads * kPerThread);
  AtomicEvent e;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index t is captured by value, since the loop changes it while the threads are running.
    threads.emplace_back([&, t] {
      // Holds the threads until all have been created, so that their changes overlap.
      while (!go.load())
        std::this_thread::yield();
      // Each thread has its own slice, thread 2 from index 300 to 449, so no two threads bind the
      // same target.
      Counter* mine = &targets[static_cast<size_t>(t * kPerThread)];
      for (int i = 0; i < kPerThread; ++i)
        e.Subscribe(Callback::Bind<&Counter::Hit>(&mine[i]));
      // Every other one goes again, while the other threads still subscribe.
      for (int i = 0; i < kPerThread; i += 2)
        e.Unsubscribe(Callback::Bind<&Counter::Hit>(&mine[i]));
    });
  }
  go = true;
  for (std::thread& th : threads)
    th.join();

  // Each thread adds 150 and removes the 75 with an even index, which leaves 8 * 75 = 600.
  EXPECT_EQ(e.Count(), static_cast<size_t>(kThreads * kPerThread / 2));
  e.Invoke();
  for (size_t i = 0; i < targets.size(); ++i) {
    // The index parity carries over to the whole vector only because kPerThread is even: thread 1
    // starts at 150, itself an even index.
    ASSERT_EQ(targets[i].hits.load(), i % 2 == 0 ? 0 : 1) << i;
  }
}

}  // namespace
}  // namespace engine
