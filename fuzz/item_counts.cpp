// The stored item counts ({"title": count, ...}): an accepted text writes back as a text that
// reads the same.
#include <string>
#include <string_view>

#include "economy/item_counts.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ItemCounts counts;
  counts.Set("kept", 7);
  if (!ItemCounts::FromJson(text, counts)) {
    FUZZ_CHECK(counts.Size() == 1 && *counts.Find("kept") == 7);
    return 0;
  }
  for (const auto& [title, count] : counts.Entries())
    FUZZ_CHECK(counts.Find(title) && *counts.Find(title) == count);
  ItemCounts back;
  FUZZ_CHECK(ItemCounts::FromJson(counts.ToJson(), back));
  FUZZ_CHECK(back.Entries() == counts.Entries());
  return 0;
}
