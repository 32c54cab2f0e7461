// Frame timings of a windowed run: the whole frame and the part spent outside rendering
// (input and the runtime's step). Recording allocates nothing once reserved.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace desktop {

class FrameStats {
 public:
  explicit FrameStats(size_t capacity = 1 << 16);  // newest samples replace the oldest

  void Add(double frameMs, double cpuMs);
  void Reset();
  size_t Count() const { return count_; }

  struct Summary {
    size_t frames = 0;
    double frameMedian = 0, frameP99 = 0, frameMax = 0;  // whole frame, milliseconds
    double cpuMedian = 0, cpuP99 = 0, cpuMax = 0;        // outside rendering
    double renderMedian = 0, renderP99 = 0;
  };
  Summary Summarise() const;
  std::string ToJson() const;  // one line

 private:
  std::vector<double> frame_, cpu_;
  size_t next_ = 0, count_ = 0;
};

// The p-th percentile (0..100) of the values, nearest rank; 0 for none. Reorders `values`.
double Percentile(std::vector<double>& values, double p);

}  // namespace desktop
