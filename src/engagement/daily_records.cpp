/*
 * Converts the day clock's records to JSON for saving and back again on loading. Each reader
 * reports failure by returning false and assigns its target only after every field has been read,
 * so a bad record never leaves a half-filled one behind.
 */
#include "engagement/daily_records.h"

#include "frame/stored_record.h"

nlohmann::ordered_json ToJson(const NextDay& r) {
  return {{"time", r.time}};
}

nlohmann::ordered_json ToJson(const DailyGift& r) {
  return {{"day", r.day},
          {"isReceived", r.isReceived},
          {"isResetDailyWhenTickFullDay", r.isResetDailyWhenTickFullDay}};
}

nlohmann::ordered_json ToJson(const SpinData& r) {
  return {{"isFree", r.isFree}};
}

bool FromJson(const nlohmann::json& j, NextDay& r) {
  long long t = 0;
  if (!j.is_object() || !stored::Field(j, "time", t)) return false;
  r = NextDay(t);
  return true;
}

bool FromJson(const nlohmann::json& j, DailyGift& r) {
  // Read into a local first: if isReceived has the wrong shape after day was read, r still holds
  // its old values.
  DailyGift g;
  if (!j.is_object() || !stored::Field(j, "day", g.day) ||
      !stored::Field(j, "isReceived", g.isReceived) ||
      !stored::Field(j, "isResetDailyWhenTickFullDay", g.isResetDailyWhenTickFullDay)) {
    return false;
  }
  r = g;
  return true;
}

bool FromJson(const nlohmann::json& j, SpinData& r) {
  SpinData s;
  if (!j.is_object() || !stored::Field(j, "isFree", s.isFree)) return false;
  r = s;
  return true;
}

std::string ReadField(const nlohmann::json& j, SpinData& out, engine::BuildContext&) {
  // The returned text is the error message; an empty one means success.
  if (!FromJson(j, out)) return "expected {\"isFree\": true or false}";
  return {};
}
