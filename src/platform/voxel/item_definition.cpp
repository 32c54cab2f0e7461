/*
 * Keeps an item's free-form properties as text and converts them on each read. Lookups and writes
 * scan the list in order and act on the first name that matches ignoring ASCII case. The
 * value-returning GetPropertyValue wraps the one with an output reference, which sends numbers
 * through ParseNumber and falls back to the default on a bad one. SetPropertyValue stores its text
 * unchecked, so a malformed number shows up only when it is read.
 */
#include "platform/voxel/item_definition.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "platform/engine/log.h"

const std::string ItemDefinition::hitDamage = "hitDamage";
const std::string ItemDefinition::hitDelay = "hitDelay";
const std::string ItemDefinition::hitRange = "hitRange";
const std::string ItemDefinition::hitDamageRadius = "hitDamageRadius";
const std::string ItemDefinition::weaponType = "weaponType";
const std::string ItemDefinition::value = "value";
const std::string ItemDefinition::weight = "weight";
const std::string ItemDefinition::rarity = "rarity";
const std::string ItemDefinition::healthPoints = "healthPoints";
// Copies the strings above, so it must stay below them: within one file these statics are
// initialised in the order they are defined.
const std::vector<std::string> ItemDefinition::commonProperties = {
    hitDamage, hitDelay, hitRange, hitDamageRadius, weaponType,
    value,     weight,   rarity,   healthPoints,    "(user defined)"};

namespace {

// ASCII only, so a Turkish or any other locale cannot change what "hitDamage" matches.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Bytes outside a to z compare exactly, so accented letters in UTF-8 match only in the same
  // case.
  auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front()))
    s.remove_prefix(1);
  while (!s.empty() && blank(s.back()))
    s.remove_suffix(1);
  return s;
}

// from_chars reads the "C" form whatever the locale; it refuses a leading '+', which item
// authors write, so that is dropped first. An empty value stands for an absent one: 0.
template <class N>
bool ParseNumber(std::string_view text, N& out) {
  text = Trim(text);
  if (text.empty()) {
    out = N{};
    return true;
  }
  // "+5" becomes "5", while "+-5" and a lone "+" keep their plus and are refused by from_chars.
  if (text.front() == '+' && text.size() > 1 && text[1] != '-') text.remove_prefix(1);
  N parsed{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  // The number must fill the whole text: "3.5" read as an int stops at the point and fails, and
  // 3000000000 fails because it overflows int32_t. `out` keeps its old value then.
  if (ec != std::errc{} || end != text.data() + text.size()) return false;
  out = parsed;
  return true;
}

template <class T>
constexpr bool kSupported =
    std::is_same_v<T, int32_t> || std::is_same_v<T, float> || std::is_same_v<T, std::string>;

}  // namespace

std::string ItemDefinition::GetTitleOrName() const {
  return title && !title->empty() ? *title : name;
}

template <class T>
bool ItemDefinition::GetPropertyValue(std::string_view propertyName, T& result,
                                      T defaultValue) const {
  if (!properties) return false;
  for (const ItemProperty& p : *properties) {
    if (!SameName(p.name, propertyName)) continue;
    // The error appears only once a name matches; a miss gives the default silently. The constexpr
    // branches also keep ParseNumber from being instantiated for bool, which from_chars does not
    // take.
    if constexpr (!kSupported<T>) {
      engine::Log::Error("Only int, float or string types are supported.");
      break;
    } else if constexpr (std::is_same_v<T, std::string>) {
      // Text goes out untrimmed, and an empty value still counts as a match.
      result = p.value;
      return true;
    } else {
      T parsed{};
      if (ParseNumber(p.value, parsed)) {
        result = parsed;
        return true;
      }
      // Content should hold valid numbers; a bad one reads as the default rather than a guess.
      engine::Log::Warning("item '" + GetTitleOrName() + "': property '" + p.name + "' value '" +
                           p.value + "' is not a valid number");
      break;
    }
  }
  // Reached on no match, an unsupported type or a bad number; a later duplicate of the name is not
  // tried.
  result = defaultValue;
  return false;
}

template <class T>
T ItemDefinition::GetPropertyValue(std::string_view propertyName, T defaultValue) const {
  // The call below leaves `result` alone when the item has no properties, so it must already hold
  // the default.
  T result = defaultValue;
  GetPropertyValue(propertyName, result, defaultValue);
  return result;
}

void ItemDefinition::SetPropertyValue(std::string_view propertyName,
                                      std::string_view propertyValue) {
  if (!properties) properties.emplace();
  for (ItemProperty& p : *properties) {
    if (SameName(p.name, propertyName)) {
      p.value = std::string(propertyValue);
      return;
    }
  }
  properties->push_back({std::string(propertyName), std::string(propertyValue)});
}

// The template bodies live here, so other files can link only against the types listed; a new one
// needs a line for each form.
template int32_t ItemDefinition::GetPropertyValue<int32_t>(std::string_view, int32_t) const;
template float ItemDefinition::GetPropertyValue<float>(std::string_view, float) const;
template std::string ItemDefinition::GetPropertyValue<std::string>(std::string_view,
                                                                   std::string) const;
template bool ItemDefinition::GetPropertyValue<int32_t>(std::string_view, int32_t&, int32_t) const;
template bool ItemDefinition::GetPropertyValue<float>(std::string_view, float&, float) const;
template bool ItemDefinition::GetPropertyValue<std::string>(std::string_view, std::string&,
                                                            std::string) const;
// Near misses of the supported types link too and answer with the error at run time.
template double ItemDefinition::GetPropertyValue<double>(std::string_view, double) const;
template bool ItemDefinition::GetPropertyValue<double>(std::string_view, double&, double) const;
template bool ItemDefinition::GetPropertyValue<bool>(std::string_view, bool) const;
template bool ItemDefinition::GetPropertyValue<bool>(std::string_view, bool&, bool) const;
