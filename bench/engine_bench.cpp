// The game runtime's hot paths:
//  - an idle frame of 1,000 components that each override the per-frame hook (target: at most
//    20 ns per component, and no heap allocation at all in an idle frame);
//  - instantiating a 50-object template and destroying it again (target: at most 50 us).
// Global operator new is replaced in this binary to count heap allocations; the counters
// allocs_per_frame and allocs_per_copy report them per iteration.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "bench_support.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/runtime.h"

namespace {

std::atomic<uint64_t> g_allocations{0};

void* Allocate(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  std::size_t a = static_cast<std::size_t>(align);
  std::size_t rounded = (size + a - 1) / a * a;
  if (void* p = std::aligned_alloc(a, rounded == 0 ? a : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
  return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

namespace {

namespace fs = std::filesystem;

constexpr int kComponents = 1000;

// Does a little work each frame, as a typical game component would.
class Ticker : public engine::Component {
 public:
  uint64_t frames = 0;
  float phase = 0;

 protected:
  void OnFrame() override {
    ++frames;
    phase += 0.016f;
  }
};

// A content folder with one template of 50 objects: a popup root, 7 panels of 6 children each,
// every object with a rect and an image, the children with a label or a button as well.
class BenchContent {
 public:
  BenchContent() {
    char pattern[] = "/tmp/quarrimo-engine-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ / "templates/Bench");
    std::string children;
    for (int p = 0; p < 7; ++p) {
      std::string leaves;
      for (int c = 0; c < 6; ++c) {
        std::string extra = c % 2 == 0 ? R"({"type": "TextLabel", "text": "Item"})"
                                       : R"({"type": "Button", "interactable": true})";
        leaves += std::string(c ? "," : "") + R"({"name": "Cell)" + std::to_string(c) +
                  R"(", "rect": {"size": [80, 40], "pos": [0, )" + std::to_string(c * 40) +
                  R"(]}, "components": [{"type": "ImageView", "color": "#FFFFFFFF"}, )" + extra +
                  "]}";
      }
      children += std::string(p ? "," : "") + R"({"name": "Panel)" + std::to_string(p) +
                  R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1]}, )" +
                  R"("components": [{"type": "ImageView"}], "children": [)" + leaves + "]}";
    }
    std::ofstream(root_ / "templates/Bench/Popup.json")
        << R"({"name": "Popup", "rect": {"size": [600, 400]}, )"
        << R"("components": [{"type": "ImageView", "sprite": "panel"}], "children": [)" << children
        << "]}";
  }
  ~BenchContent() { fs::remove_all(root_); }
  std::string Root() const { return root_.string(); }

 private:
  fs::path root_;
};

size_t CountObjects(const engine::Object& o) {
  size_t n = 1;
  for (size_t i = 0; i < o.ChildCount(); ++i)
    n += CountObjects(*o.Child(i));
  return n;
}

void BM_IdleFrame(benchmark::State& state) {
  engine::Log::SetEcho(false);
  engine::Runtime rt{bench::GameContent()};
  for (int i = 0; i < kComponents; ++i)
    rt.CreateObject("Ticker")->Add<Ticker>();
  for (int i = 0; i < 3; ++i)
    rt.Step(1.0 / 60);  // first-frame hooks, lists at their size
  uint64_t before = g_allocations.load();
  for (auto _ : state)
    rt.Step(1.0 / 60);
  uint64_t allocations = g_allocations.load() - before;
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["per_component"] = benchmark::Counter(
      iterations * kComponents, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / iterations;
  state.SetItemsProcessed(state.iterations() * kComponents);
}
BENCHMARK(BM_IdleFrame);

void BM_SpawnAndDestroyTemplate50(benchmark::State& state) {
  engine::Log::SetEcho(false);
  BenchContent content;
  engine::RuntimeOptions options;
  options.contentRoot = content.Root();
  engine::Runtime rt(options);
  engine::Object* canvas = rt.CreateObject("Canvas");
  // Compiles and caches the template, so the loop measures copies only.
  engine::Object* first = rt.Spawn("Bench/Popup", canvas);
  if (!first || CountObjects(*first) != 50) {
    state.SkipWithError("the template did not build with 50 objects");
    return;
  }
  rt.Destroy(first);
  rt.Step(1.0 / 60);
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    engine::Object* copy = rt.Spawn("Bench/Popup", canvas);
    rt.Destroy(copy);
    rt.Step(1.0 / 60);  // destruction completes at the end of the frame
  }
  uint64_t allocations = g_allocations.load() - before;
  state.counters["allocs_per_copy"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SpawnAndDestroyTemplate50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
