/*
 * Checks how an item definition looks up its named text properties and converts them to int, float
 * or string. The early tests build a definition in memory, read or write properties through it,
 * and compare values, defaults and log entries. Tests that count log entries silence the echo and
 * clear the log first, because the log is shared by the whole process. The last part repeats the
 * point-decimal reads while the C++ or the C locale uses a comma, and puts the process-wide
 * locales back after each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <locale>
#include <sstream>
#include <string>

#include "platform/engine/log.h"
#include "platform/voxel/item_definition.h"

namespace {

ItemDefinition WithProperties(std::vector<ItemProperty> props) {
  ItemDefinition d;
  d.name = "grenade_asset";
  d.title = "Grenade";
  d.properties = std::move(props);
  return d;
}

TEST(ItemDefinition, CommonPropertyNamesAreTheWellKnownFields) {
  const std::vector<std::string> expected = {
      "hitDamage", "hitDelay", "hitRange", "hitDamageRadius", "weaponType",
      "value",     "weight",   "rarity",   "healthPoints",    "(user defined)"};
  EXPECT_EQ(ItemDefinition::commonProperties, expected);
  // Same order as the names above. The tenth entry, "(user defined)", has no field of its own, so
  // the loop below stops at nine.
  const std::string* fields[] = {
      &ItemDefinition::hitDamage,       &ItemDefinition::hitDelay,   &ItemDefinition::hitRange,
      &ItemDefinition::hitDamageRadius, &ItemDefinition::weaponType, &ItemDefinition::value,
      &ItemDefinition::weight,          &ItemDefinition::rarity,     &ItemDefinition::healthPoints};
  for (size_t i = 0; i < 9; ++i)
    EXPECT_EQ(*fields[i], expected[i]);
}

// The title can be unset or set to empty text, and both must give the asset name.
TEST(ItemDefinition, TitleOrNameFallsBackToTheAssetName) {
  ItemDefinition d;
  d.name = "asset";
  EXPECT_EQ(d.GetTitleOrName(), "asset");  // absent
  d.title = "";
  EXPECT_EQ(d.GetTitleOrName(), "asset");  // empty
  d.title = "Torch";
  EXPECT_EQ(d.GetTitleOrName(), "Torch");
}

TEST(ItemDefinition, LookupsIgnoreLetterCaseAndConvertByType) {
  ItemDefinition d = WithProperties({{"hitDamage", "40"},
                                     {"hitDelay", "2.5"},
                                     {"weaponType", "thrown"},
                                     {"value", "-7"},
                                     {"weight", "+0.25"},
                                     {"rarity", ""},
                                     {"healthPoints", " 12 "}});
  EXPECT_EQ(d.GetPropertyValue<int32_t>("HITDAMAGE"), 40);
  EXPECT_EQ(d.GetPropertyValue<int32_t>("hitdamage"), 40);
  EXPECT_EQ(d.GetPropertyValue<float>(ItemDefinition::hitDamage), 40.0f);
  EXPECT_EQ(d.GetPropertyValue<float>("HitDelay"), 2.5f);
  EXPECT_EQ(d.GetPropertyValue<std::string>("WEAPONTYPE"), "thrown");
  EXPECT_EQ(d.GetPropertyValue<std::string>("hitDelay"), "2.5");  // text as stored
  EXPECT_EQ(d.GetPropertyValue<int32_t>("value"), -7);
  EXPECT_EQ(d.GetPropertyValue<float>("weight"), 0.25f);
  // The property exists but its text is empty, so the result is 0 and the passed default of 9 is
  // not used. The default applies when no name matches, as with hitRange below.
  EXPECT_EQ(d.GetPropertyValue<int32_t>("rarity", 9), 0);  // an absent value reads as 0
  EXPECT_EQ(d.GetPropertyValue<int32_t>("healthPoints"), 12);
  EXPECT_EQ(d.GetPropertyValue<int32_t>("hitRange", 3), 3);  // no match: the default
  EXPECT_EQ(d.GetPropertyValue<std::string>("hitRange"), "");
}

TEST(ItemDefinition, BadNumbersReadAsTheDefaultWithAWarning) {
  // Each entry fails in its own way: a fraction read as an int, a number above the int32 maximum
  // of 2147483647, a comma as decimal sign, and trailing text after the digits.
  ItemDefinition d = WithProperties({{"hitDamage", "2.5"},  // not a whole number
                                     {"value", "99999999999"},
                                     {"weight", "1,5"},
                                     {"hitRange", "12m"}});
  engine::Log::SetEcho(false);
  engine::Log::Clear();
  EXPECT_EQ(d.GetPropertyValue<int32_t>("hitDamage", -1), -1);
  EXPECT_EQ(d.GetPropertyValue<int32_t>("value", -1), -1);
  EXPECT_EQ(d.GetPropertyValue<float>("weight", -1), -1.0f);
  // The second form overwrites the 5 with the default 8 when the text can't be converted, and
  // returns false.
  int32_t range = 5;
  EXPECT_FALSE(d.GetPropertyValue<int32_t>("hitRange", range, 8));
  EXPECT_EQ(range, 8);
  // One entry for each of the four failed reads; the count relies on the Clear above.
  EXPECT_EQ(engine::Log::Count(), 4u);
  engine::Log::SetEcho(true);
}

TEST(ItemDefinition, TheFirstOfDuplicateNamesWins) {
  ItemDefinition d = WithProperties({{"Weight", "1"}, {"WEIGHT", "2"}, {"weight", "3"}});
  EXPECT_EQ(d.GetPropertyValue<int32_t>("weight"), 1);
  // Writing finds the same entry as reading, the first match in any letter case, and changes its
  // value only. The two later duplicates stay as they were.
  d.SetPropertyValue("weight", "5");
  ASSERT_EQ(d.properties->size(), 3u);
  EXPECT_EQ((*d.properties)[0].name, "Weight");  // keeps its letter case
  EXPECT_EQ((*d.properties)[0].value, "5");
  EXPECT_EQ((*d.properties)[1].value, "2");
  EXPECT_EQ(d.GetPropertyValue<int32_t>("WeIgHt"), 5);
}

TEST(ItemDefinition, SetPropertyValueCreatesOrAppendsAsPassed) {
  // The property list is still unset here, so the first write has to create it before adding the
  // entry.
  ItemDefinition d;
  d.SetPropertyValue("hitDamage", "40");
  ASSERT_TRUE(d.properties);
  ASSERT_EQ(d.properties->size(), 1u);
  d.SetPropertyValue("myStat", "x");
  ASSERT_EQ(d.properties->size(), 2u);
  EXPECT_EQ((*d.properties)[1].name, "myStat");  // not upper-cased
  EXPECT_EQ(d.GetPropertyValue<std::string>("MYSTAT"), "x");
}

TEST(ItemDefinition, SecondFormReportsWhetherItFound) {
  ItemDefinition none;
  int32_t damage = 77;
  EXPECT_FALSE(none.GetPropertyValue<int32_t>("hitDamage", damage, 5));
  EXPECT_EQ(damage, 77);  // no properties at all: left alone
  EXPECT_EQ(none.GetPropertyValue<float>("hitDamage", 1.5f), 1.5f);

  ItemDefinition d = WithProperties({{"hitDamage", "40"}});
  std::string type = "melee";
  EXPECT_FALSE(d.GetPropertyValue<std::string>("weaponType", type, "none"));
  EXPECT_EQ(type, "none");  // properties without a match: the default
  // A match ignores the default: damage goes from 77 to 40, not to 5.
  EXPECT_TRUE(d.GetPropertyValue<int32_t>("HITDAMAGE", damage, 5));
  EXPECT_EQ(damage, 40);
}

TEST(ItemDefinition, OtherTypesLogTheErrorAndYieldTheDefault) {
  ItemDefinition d = WithProperties({{"hitDamage", "40"}});
  engine::Log::SetEcho(false);
  engine::Log::Clear();
  EXPECT_EQ(d.GetPropertyValue<double>("hitDamage", 1.0), 1.0);
  bool flag = false;
  // The return value is false although the property exists, and flag still receives the default.
  EXPECT_FALSE(d.GetPropertyValue<bool>("hitDamage", flag, true));
  EXPECT_TRUE(flag);
  // The type error is logged only once a name has matched, so the log below holds two entries, not
  // three.
  EXPECT_EQ(d.GetPropertyValue<double>("noSuchName", 2.0), 2.0);  // no match: no error
  auto entries = engine::Log::Entries();
  ASSERT_EQ(entries.size(), 2u);
  for (const auto& e : entries) {
    EXPECT_EQ(e.level, engine::LogLevel::Error);
    EXPECT_EQ(e.message, "Only int, float or string types are supported.");
  }
  engine::Log::SetEcho(true);
}

// ---------------------------------------------------------------------------------------------
// A device whose language writes decimals with a comma

struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class ItemDefinitionCommaLocale : public ::testing::Test {
 protected:
  // A comma locale for the C library too: an installed one, or de_DE compiled into a folder
  // of our own (needs localedef and the locale sources, but no root).
  static void SetUpTestSuite() {
    // Copied into a string because later setlocale calls may overwrite the returned buffer.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"}) {
      if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',') {
        comma_ = name;
        break;
      }
    }
    std::setlocale(LC_ALL, saved.c_str());
    if (!comma_.empty()) return;
    std::string dir =
        (std::filesystem::path(::testing::TempDir()) / "quarrimo-loc-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer. On failure
    // comma_ stays empty and the system locale test is skipped.
    if (!mkdtemp(dir.data())) return;
    dir_ = dir;
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + dir_ + "/de_DE.UTF-8' >/dev/null 2>&1";
    // A nonzero exit status is still accepted; whether the numeric part was written decides.
    if (std::system(cmd.c_str()) >= 0 &&
        std::filesystem::exists(dir_ + "/de_DE.UTF-8/LC_NUMERIC")) {
      comma_ = "de_DE.UTF-8";
    }
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  void SetUp() override {
    savedC_ = std::setlocale(LC_ALL, nullptr);
    savedCpp_ = std::locale();
  }
  // The C++ locale goes first, since setting a named global locale also sets the C one; the saved
  // C locale then has the last word.
  void TearDown() override {
    std::locale::global(savedCpp_);
    std::setlocale(LC_ALL, savedC_.c_str());
    unsetenv("LOCPATH");
  }
  // A parser that followed a comma locale would stop at the point and read 2.5 as 2.
  static void Expect2Point5() {
    ItemDefinition d = WithProperties({{"hitDelay", "2.5"}, {"hitDamage", "1000"}});
    EXPECT_EQ(d.GetPropertyValue<float>("hitDelay"), 2.5f);
    EXPECT_EQ(d.GetPropertyValue<int32_t>("hitDamage"), 1000);  // no group separator read
  }

  // Shared by the suite. An empty comma_ means no usable locale was found; dir_ is set only when a
  // temporary folder was created.
  static inline std::string comma_, dir_;
  std::string savedC_;
  std::locale savedCpp_;
};

TEST_F(ItemDefinitionCommaLocale, PointDecimalsReadTheSameUnderACommaFacet) {
  // The locale owns the new facet and deletes it. A locale combined this way has no name, so the C
  // library's locale stays unchanged, which is why the next test is needed too.
  std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  // A stream takes the global locale when constructed, so the probe has to come after the switch.
  std::ostringstream probe;
  probe << 2.5;
  ASSERT_EQ(probe.str(), "2,5");
  Expect2Point5();
}

TEST_F(ItemDefinitionCommaLocale, PointDecimalsReadTheSameUnderACommaSystemLocale) {
  if (comma_.empty()) GTEST_SKIP() << "no comma locale installed and localedef failed";
  // Must precede setlocale, which looks in this folder for the compiled locale.
  if (!dir_.empty()) setenv("LOCPATH", dir_.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, comma_.c_str()), nullptr);
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 2.5);
  ASSERT_STREQ(probe, "2,5");  // strtod and printf now use the comma
  Expect2Point5();
}

}  // namespace
