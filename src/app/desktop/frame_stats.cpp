/*
 * Records frame times in two parallel rings and reduces them to medians, 99th percentiles and
 * maxima on request. Summarise works on copies, since Percentile reorders its input.
 */
#include "app/desktop/frame_stats.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace desktop {

double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0;
  // Of 10 values, p 50 gives rank 5, index 4, and p 99 gives rank 10, index 9. The clamp lifts p 0
  // to rank 1.
  size_t rank = static_cast<size_t>(std::ceil(p / 100 * values.size()));
  size_t k = std::clamp<size_t>(rank, 1, values.size()) - 1;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
  return values[k];
}

FrameStats::FrameStats(size_t capacity) : frame_(capacity), cpu_(capacity) {}

void FrameStats::Add(double frameMs, double cpuMs) {
  frame_[next_] = frameMs;
  cpu_[next_] = cpuMs;
  // Needs a capacity above zero.
  next_ = (next_ + 1) % frame_.size();
  count_ = std::min(count_ + 1, frame_.size());
}

void FrameStats::Reset() {
  // Old samples stay in the rings, hidden by the zero count.
  next_ = count_ = 0;
}

FrameStats::Summary FrameStats::Summarise() const {
  Summary s;
  s.frames = count_;
  // Before the ring is full the samples fill the front; afterwards the count spans it, and their
  // order does not matter here.
  std::vector<double> f(frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(count_));
  std::vector<double> c(cpu_.begin(), cpu_.begin() + static_cast<std::ptrdiff_t>(count_));
  std::vector<double> r(count_);
  // Must come before the percentiles, while f[i] and c[i] still belong to the same frame.
  for (size_t i = 0; i < count_; ++i)
    r[i] = std::max(0.0, f[i] - c[i]);
  s.frameMedian = Percentile(f, 50);
  s.frameP99 = Percentile(f, 99);
  s.frameMax = Percentile(f, 100);
  s.cpuMedian = Percentile(c, 50);
  s.cpuP99 = Percentile(c, 99);
  s.cpuMax = Percentile(c, 100);
  s.renderMedian = Percentile(r, 50);
  s.renderP99 = Percentile(r, 99);
  return s;
}

std::string FrameStats::ToJson() const {
  Summary s = Summarise();
  // Rounds to a thousandth of a millisecond.
  auto ms = [](double v) { return std::round(v * 1000) / 1000; };
  nlohmann::json j = {
      {"frames", s.frames},
      {"frameMs",
       {{"median", ms(s.frameMedian)}, {"p99", ms(s.frameP99)}, {"max", ms(s.frameMax)}}},
      {"cpuMs", {{"median", ms(s.cpuMedian)}, {"p99", ms(s.cpuP99)}, {"max", ms(s.cpuMax)}}},
      {"renderMs", {{"median", ms(s.renderMedian)}, {"p99", ms(s.renderP99)}}},
  };
  return j.dump();
}

}  // namespace desktop
