#include "economy/item_counts.h"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

int32_t* ItemCounts::Find(std::string_view title) {
  auto it = index_.find(title);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

const int32_t* ItemCounts::Find(std::string_view title) const {
  auto it = index_.find(title);
  return it == index_.end() ? nullptr : &entries_[it->second].second;
}

bool ItemCounts::Add(std::string_view title, int32_t count) {
  if (Contains(title)) return false;
  index_.emplace(std::string(title), entries_.size());
  entries_.emplace_back(std::string(title), count);
  quoted_.push_back(nlohmann::json(entries_.back().first)
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return true;
}

void ItemCounts::Set(std::string_view title, int32_t count) {
  if (int32_t* held = Find(title)) {
    *held = count;
  } else {
    Add(title, count);
  }
}

void ItemCounts::Clear() {
  entries_.clear();
  quoted_.clear();
  index_.clear();
}

std::string ItemCounts::ToJson() const {
  // Written by hand rather than through a JSON object, whose ordered form looks each member up
  // linearly as it is added; the titles were escaped by the library when they were added.
  size_t size = 2;
  for (const std::string& q : quoted_)
    size += q.size() + 13;
  std::string out;
  out.reserve(size);
  out += '{';
  char digits[16];
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i) out += ',';
    out += quoted_[i];
    out += ':';
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, entries_[i].second);
    out.append(digits, end);
  }
  out += '}';
  return out;
}

namespace {

// Streams the members straight into the counts: one pass, and the text's order is kept (the
// library's ordered object would look every member up linearly).
class CountsReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit CountsReader(ItemCounts& counts) : counts_(counts) {}

  bool start_object(std::size_t) override { return depth_++ == 0; }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool key(string_t& val) override {
    key_ = std::move(val);
    return true;
  }
  bool number_integer(number_integer_t val) override { return Count(val); }
  bool number_unsigned(number_unsigned_t val) override {
    return val <= static_cast<number_unsigned_t>(std::numeric_limits<int32_t>::max()) &&
           Count(static_cast<number_integer_t>(val));
  }
  // Everything else is not of the stock's shape.
  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool string(string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool Count(number_integer_t val) {
    if (depth_ != 1 || val < std::numeric_limits<int32_t>::min() ||
        val > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    counts_.Set(key_, static_cast<int32_t>(val));
    return true;
  }

  ItemCounts& counts_;
  int depth_ = 0;
  std::string key_;
};

}  // namespace

bool ItemCounts::FromJson(std::string_view text, ItemCounts& out) {
  ItemCounts parsed;
  CountsReader reader(parsed);
  // Anything but an object fails: a bare value arrives outside the object's depth.
  if (!nlohmann::json::sax_parse(text, &reader)) return false;
  out = std::move(parsed);
  return true;
}
