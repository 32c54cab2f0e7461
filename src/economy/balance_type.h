// Which balance a label shows.
#pragma once

#include <cstdint>

enum class BalanceType : int32_t {
  none = 0,
  gold = 1,
  gem = 2,
};
