#include "platform/engine/set_aside.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Each damage of the same file keeps its own copy under a name no later one replaces, and only
// the newest few are kept.
TEST(SetAside, EveryCopyGetsItsOwnNameAndTheNewestFewAreKept) {
  const fs::path dir = fs::temp_directory_path() / ("qrm-aside-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "notifications.json";
  std::vector<fs::path> made;
  for (int i = 0; i < 7; ++i) {
    std::ofstream(file) << "copy " << i;
    std::string error;
    const fs::path aside = SetFileAside(file, "damaged", &error);
    ASSERT_FALSE(aside.empty()) << error;
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(aside.filename().string().rfind("notifications.json.damaged-", 0), 0u) << aside;
    made.push_back(aside);
  }
  std::vector<std::string> kept;
  for (const auto& e : fs::directory_iterator(dir))
    kept.push_back(e.path().string());
  ASSERT_EQ(kept.size(), kAsideCopiesKept);
  for (size_t i = 0; i < made.size(); ++i) {
    const bool newest = i >= made.size() - kAsideCopiesKept;
    EXPECT_EQ(fs::exists(made[i]), newest) << made[i];
    if (!newest) continue;
    std::ifstream in(made[i]);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "copy " + std::to_string(i));
  }
  fs::remove_all(dir);

  // Within one second the copies count up; "-10" is newer than "-9".
  std::vector<std::string> names = {"k.x-20261224T101010-10", "k.x-20261224T101010",
                                    "k.x-20261224T101010-9",  "k.x-20251224T101010",
                                    "k.x-20261224T101010-2",  "k.x-20261224T101011"};
  EXPECT_EQ(AsideCopiesToDrop(names), (std::vector<std::string>{"k.x-20251224T101010"}));
}

}  // namespace
}  // namespace engine
