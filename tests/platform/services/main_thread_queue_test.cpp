/*
 * Checks a queue that takes callbacks through Post, also from other threads, and runs them on the
 * thread that calls Drain. A drain covers the callbacks present when it begins, in the order they
 * were posted, and returns their number; whatever is posted meanwhile waits for the next one. The
 * vectors that callbacks fill need no lock, since they are touched only on the draining thread.
 */
#include "platform/services/main_thread_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/engine/log.h"

namespace services {
namespace {

TEST(MainThreadQueue, RunsCallbacksInPostOrderOnDrain) {
  MainThreadQueue queue;
  std::vector<int> ran;
  for (int i = 0; i < 5; ++i)
    queue.Post([&ran, i] { ran.push_back(i); });
  EXPECT_TRUE(ran.empty()) << "Post never runs the callback";
  EXPECT_EQ(queue.Pending(), 5u);
  EXPECT_EQ(queue.Drain(), 5u);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(queue.Pending(), 0u);
  EXPECT_EQ(queue.Drain(), 0u);
}

TEST(MainThreadQueue, ACallbackPostedWhileDrainingRunsInTheNextDrain) {
  MainThreadQueue queue;
  std::vector<std::string> ran;
  queue.Post([&] {
    ran.push_back("first");
    queue.Post([&] { ran.push_back("posted by first"); });
  });
  queue.Post([&] { ran.push_back("second"); });
  EXPECT_EQ(queue.Drain(), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(ran.back(), "posted by first");
}

TEST(MainThreadQueue, ACallbackPostedFromAnotherThreadDuringADrainWaits) {
  MainThreadQueue queue;
  std::atomic<bool> posted{false};
  std::vector<int> ran;
  queue.Post([&] {
    ran.push_back(1);
    std::thread other([&] {
      queue.Post([&] { ran.push_back(2); });
      posted = true;
    });
    // Joining inside the callback would deadlock if Drain held a lock that Post needs while it
    // runs callbacks, because the other thread could never finish its Post.
    other.join();
  });
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_TRUE(posted.load());
  EXPECT_EQ(ran, (std::vector<int>{1}));
  EXPECT_EQ(queue.Drain(), 1u);
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST(MainThreadQueue, CallbacksRunOnTheDrainingThread) {
  MainThreadQueue queue;
  std::thread::id ranOn;
  std::thread poster([&] { queue.Post([&] { ranOn = std::this_thread::get_id(); }); });
  poster.join();
  queue.Drain();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainThreadQueue, ManyThreadsPostEachCallbackRunsOnceInItsThreadsOrder) {
  MainThreadQueue queue;
  constexpr int kThreads = 8;
  constexpr int kEach = 2000;
  // There is one list per posting thread because order is checked within a thread; how the threads
  // mix is left open.
  std::vector<std::vector<int>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&queue, &seen, t] {
      for (int i = 0; i < kEach; ++i)
        queue.Post([&seen, t, i] { seen[t].push_back(i); });
    });
  }
  size_t total = 0;
  // Drain while they post, as the frame loop does.
  while (total < static_cast<size_t>(kThreads * kEach))
    total += queue.Drain();
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(queue.Drain(), 0u);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
    for (int i = 0; i < kEach; ++i)
      ASSERT_EQ(seen[t][i], i);
  }
}

TEST(MainThreadQueue, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
  engine::Log::Clear();
  MainThreadQueue queue;
  int ran = 0;
  queue.Post([&] { ++ran; });
  queue.Post([] { throw std::runtime_error("callback failed on purpose"); });
  queue.Post([&] { ++ran; });
  // The throwing callback counts as run, so the result is 3 although only two raised the counter.
  EXPECT_EQ(queue.Drain(), 3u);
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(engine::Log::Contains("callback failed on purpose"));
}

TEST(MainThreadQueue, IgnoresEmptyCallbacksAndNestedDrains) {
  MainThreadQueue queue;
  queue.Post(nullptr);
  EXPECT_EQ(queue.Pending(), 0u);
  // Drain cannot return 99 here, so the 0 below must come from the nested call, which leaves the
  // remaining callback to the outer drain.
  size_t nested = 99;
  queue.Post([&] { nested = queue.Drain(); });
  queue.Post([] {});
  EXPECT_EQ(queue.Drain(), 2u);
  EXPECT_EQ(nested, 0u);
}

TEST(MainThreadQueue, GameCodeSeesOnlyTheDispatcher) {
  MainThreadQueue queue;
  MainThreadDispatcher& dispatcher = queue;
  bool ran = false;
  dispatcher.Post([&] { ran = true; });
  queue.Drain();
  EXPECT_TRUE(ran);
}

TEST(MainThreadQueue, DropsUndrainedCallbacksOnDestruction) {
  auto counter = std::make_shared<int>(0);
  {
    MainThreadQueue queue;
    queue.Post([counter] { ++*counter; });
    // The second owner is the lambda's captured copy. A count of 1 after the block means the
    // callback was destroyed with the queue, and the value 0 that it never ran.
    EXPECT_EQ(counter.use_count(), 2);
  }
  EXPECT_EQ(counter.use_count(), 1);
  EXPECT_EQ(*counter, 0);
}

}  // namespace
}  // namespace services
