// Keeps the services tests' output readable: the engine log still records, but does not echo.
#include <gtest/gtest.h>

#include "platform/engine/log.h"

namespace {

class QuietLog : public ::testing::Environment {
 public:
  void SetUp() override { engine::Log::SetEcho(false); }
};

[[maybe_unused]] ::testing::Environment* const kQuietLog =
    ::testing::AddGlobalTestEnvironment(new QuietLog);

}  // namespace
