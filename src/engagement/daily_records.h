// The day clock's stored records: plain records written as compact JSON, members by name in
// this order.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

struct NextDay {
  int64_t time = 0;  // packed date of the moment the last new day was counted

  NextDay() = default;
  explicit NextDay(int64_t a_time) : time(a_time) {}
};

struct DailyGift {
  int day = 0;                               // current reward day of the cycle, 0..6
  bool isReceived = false;                   // that day's reward was claimed
  bool isResetDailyWhenTickFullDay = false;  // the cycle has wrapped at least once

  DailyGift() = default;
  DailyGift(int a_day, bool a_isReceived, bool _isResetDailyWhenTickFullDay)
      : day(a_day),
        isReceived(a_isReceived),
        isResetDailyWhenTickFullDay(_isResetDailyWhenTickFullDay) {}
};

struct SpinData {
  bool isFree = false;  // the free spin is available

  SpinData() = default;
  explicit SpinData(bool _isFree) : isFree(_isFree) {}
};

nlohmann::ordered_json ToJson(const NextDay& r);
nlohmann::ordered_json ToJson(const DailyGift& r);
nlohmann::ordered_json ToJson(const SpinData& r);
// Fill a record by member name; a missing member keeps 0 or false. False on a wrong shape.
bool FromJson(const nlohmann::json& j, NextDay& r);
bool FromJson(const nlohmann::json& j, DailyGift& r);
bool FromJson(const nlohmann::json& j, SpinData& r);

namespace engine {
class BuildContext;
}
// The scene data of the manager's spin record: {"isFree": true}.
std::string ReadField(const nlohmann::json& j, SpinData& out, engine::BuildContext&);
