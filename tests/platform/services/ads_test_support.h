// Helpers for the advertising network tests: a thread-safe recorder of what happened, on which
// thread and at which frame, a frame stepper, and the networks' common fixture.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/services/ad_simulation.h"

namespace services::testing {

// What Recorder::Names() returns, for the expected lists.
using Names = std::vector<std::string>;

struct Recorded {
  std::string what;
  std::thread::id thread;
  int frame = 0;
};

class Recorder {
 public:
  void Add(std::string what) {
    std::lock_guard lock(mutex_);
    entries_.push_back({std::move(what), std::this_thread::get_id(), frame_.load()});
  }
  std::vector<Recorded> Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  std::vector<std::string> Names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_)
      out.push_back(e.what);
    return out;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  // The first entry with that name, or nullptr.
  const Recorded* Find(const std::vector<Recorded>& entries, const std::string& what) const {
    for (const auto& e : entries) {
      if (e.what == what) return &e;
    }
    return nullptr;
  }
  int Frame() const { return frame_.load(); }
  void NextFrame() { ++frame_; }

 private:
  mutable std::mutex mutex_;
  std::vector<Recorded> entries_;
  std::atomic<int> frame_{0};
};

inline constexpr double kFrame = 1.0 / 60.0;

// Steps the simulation frame by frame at the fixed step, as the headless loop does.
inline void StepFrames(AdSimulation& sim, Recorder& recorder, int frames, double dt = kFrame) {
  for (int i = 0; i < frames; ++i) {
    recorder.NextFrame();
    sim.Tick(dt);
  }
}

inline void StepSeconds(AdSimulation& sim, Recorder& recorder, double seconds) {
  StepFrames(sim, recorder, static_cast<int>(seconds * 60.0 + 0.5));
}

// Wires the focus sink to the recorder as "focus lost" / "focus gained".
inline void RecordFocus(AdSimulation& sim, Recorder& recorder) {
  sim.SetFocusSink(
      [&recorder](bool hasFocus) { recorder.Add(hasFocus ? "focus gained" : "focus lost"); });
}

// A simulation whose focus changes go to the recorder, and commands that must be accepted.
class AdNetworkTest : public ::testing::Test {
 protected:
  void SetUp() override { RecordFocus(sim_, rec_); }

  void Command(std::string_view text) { ASSERT_EQ(sim_.ApplyCommand(text), "") << text; }

  Recorder rec_;  // outlives the networks, whose threads write to it
  AdSimulation sim_;
  const std::thread::id main_ = std::this_thread::get_id();
};

}  // namespace services::testing
