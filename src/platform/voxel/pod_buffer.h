// A resizable array of plain values that keeps its storage between rebuilds and never
// initialises what it hands out: the mesher writes every element it asks for.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

namespace voxel {

template <class T>
class PodBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  // Exactly n elements. Storage is reused unless it is too small or more than twice too big.
  void Resize(size_t n) {
    if (n > capacity_ || n * 2 < capacity_) {
      data_.reset(n ? static_cast<T*>(::operator new[](n * sizeof(T), kAlign)) : nullptr);
      capacity_ = n;
    }
    size_ = n;
  }
  void Clear() { size_ = 0; }
  void Release() {
    data_.reset();
    size_ = capacity_ = 0;
  }

  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  size_t size() const { return size_; }
  size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }
  const T* begin() const { return data_.get(); }
  const T* end() const { return data_.get() + size_; }

 private:
  // Cache-line aligned, so the mesher can use aligned wide stores.
  static constexpr std::align_val_t kAlign{64};
  struct Free {
    void operator()(T* p) const { ::operator delete[](p, kAlign); }
  };
  std::unique_ptr<T[], Free> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace voxel
