// Item title to stock count, kept in the order in which titles were first added: the stored
// form lists them in that order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class ItemCounts {
 public:
  using Entry = std::pair<std::string, int32_t>;

  int32_t* Find(std::string_view title);  // nullptr when the title is not held
  const int32_t* Find(std::string_view title) const;
  bool Contains(std::string_view title) const { return Find(title) != nullptr; }
  // Adds the title at the end with `count`; false, and nothing changes, when it is held.
  bool Add(std::string_view title, int32_t count);
  // Sets the count, adding the title at the end when it is not held.
  void Set(std::string_view title, int32_t count);
  void Clear();

  size_t Size() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  const std::vector<Entry>& Entries() const { return entries_; }  // first-added order

  // The compact JSON object {"title":count,...} in first-added order.
  std::string ToJson() const;
  // Reads such an object, keeping its member order. False, with `out` untouched, when the
  // text is not a JSON object whose every member is an integer in the 32-bit range.
  static bool FromJson(std::string_view text, ItemCounts& out);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<Entry> entries_;
  std::vector<std::string> quoted_;  // each title as a JSON string, made once when added
  std::unordered_map<std::string, size_t, Hash, std::equal_to<>> index_;  // title -> entry
};
