/*
 * Checks a ray with a double-precision origin and a normalised single-precision direction:
 * construction, points along it, text output, conversion from scene space and box intersection.
 * Most groups run a table of cases through one loop, with SCOPED_TRACE naming the failing row.
 * Expected values are mostly compared exactly, since the tests fix where the arithmetic is float
 * and where it is double. The locale tests reuse the format table after switching the process to a
 * decimal comma, and their fixture restores the process state afterwards.
 */
#include "sample/rayd.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using engine::Vec3;
using engine::Vec3d;
using sample::Bounds;
using sample::Rayd;

namespace {

constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// EXPECT_EQ treats 0 and -0 as equal, so the sign bits are compared separately. A NaN component
// fails even against NaN.
void ExpectSameBits(Vec3 actual, Vec3 expected) {
  EXPECT_EQ(actual.x, expected.x);
  EXPECT_EQ(actual.y, expected.y);
  EXPECT_EQ(actual.z, expected.z);
  EXPECT_EQ(std::signbit(actual.x), std::signbit(expected.x));
  EXPECT_EQ(std::signbit(actual.y), std::signbit(expected.y));
  EXPECT_EQ(std::signbit(actual.z), std::signbit(expected.z));
}

// ---------------------------------------------------------------------------------------------
// Normalisation

struct NormaliseCase {
  // A direction as given and the exact floats it must be stored as. The rows cover both sides of
  // the 1e-5 length limit, where short vectors become zero, and the far end: the square of 3 *
  // 2^100 exceeds the float range, so a length computed purely in float would be infinite and the
  // result wrong.
  const char* name;
  Vec3 input;
  Vec3 expected;
};

const NormaliseCase kNormaliseCases[] = {
    {"already unit", {0, 1, 0}, {0, 1, 0}},
    {"length two", {0, 0, 2}, {0, 0, 1}},
    {"zero", {0, 0, 0}, {0, 0, 0}},
    {"three four five", {3, 4, 0}, {0.6f, 0.8f, 0}},
    {"negative", {-2, 0, 0}, {-1, 0, 0}},
    {"length exactly 1e-5 becomes zero", {1e-5f, 0, 0}, {0, 0, 0}},
    {"length just under 1e-5 becomes zero", {6e-6f, 0, 8e-7f}, {0, 0, 0}},
    {"length 2e-5 is normalised", {0, 2e-5f, 0}, {0, 1, 0}},
    {"NaN component becomes zero", {kNaNf, 1, 0}, {0, 0, 0}},
    {"squares beyond float range", {3 * 0x1p100f, 4 * 0x1p100f, 0}, {0.6f, 0.8f, 0}},
};

TEST(Rayd, ConstructorNormalisesDirection) {
  for (const auto& c : kNormaliseCases) {
    SCOPED_TRACE(c.name);
    Rayd ray({1, 2, 3}, c.input);
    ExpectSameBits(ray.direction(), c.expected);
    EXPECT_EQ(ray.origin(), (Vec3d{1, 2, 3}));
  }
}

TEST(Rayd, DirectionSetterNormalises) {
  for (const auto& c : kNormaliseCases) {
    SCOPED_TRACE(c.name);
    // Starts from a valid direction, so the rows that expect zero show that the old value is
    // replaced rather than kept.
    Rayd ray({0, 0, 0}, {1, 0, 0});
    ray.set_direction(c.input);
    ExpectSameBits(ray.direction(), c.expected);
  }
}

TEST(Rayd, NormalisedDirectionHasUnitLength) {
  Rayd ray({}, {1, 2, 3});
  EXPECT_NEAR(ray.direction().Length(), 1.0f, 1e-6f);
  // Length alone would accept any unit vector; the ratios 1 : 2 : 3 show that the direction itself
  // is preserved.
  EXPECT_FLOAT_EQ(ray.direction().x * 2, ray.direction().y);
  EXPECT_FLOAT_EQ(ray.direction().x * 3, ray.direction().z);
}

TEST(Rayd, OriginIsStoredAsGiven) {
  // At 1e15 doubles are 0.125 apart, so the half survives, while a float would lose it.
  Rayd ray({1e15 + 0.5, -2, 3}, {0, 0, 1});
  EXPECT_EQ(ray.origin(), (Vec3d{1e15 + 0.5, -2, 3}));
  // Neither 1e-300 nor 1e300 fits a float: the first would become 0 and the second infinity.
  // Moving the origin must leave the direction alone.
  ray.set_origin({-7.25, 1e-300, 1e300});
  EXPECT_EQ(ray.origin(), (Vec3d{-7.25, 1e-300, 1e300}));
  ExpectSameBits(ray.direction(), {0, 0, 1});
}

TEST(Rayd, DefaultIsZeroAndCopiesCompareEqual) {
  Rayd empty;
  EXPECT_EQ(empty.origin(), (Vec3d{}));
  ExpectSameBits(empty.direction(), {});
  Rayd ray({1, 2, 3}, {0, 3, 0});
  Rayd copy = ray;
  EXPECT_EQ(copy, ray);
  // Changes one origin component only, so equality has to look at the whole origin.
  copy.set_origin({1, 2, 4});
  EXPECT_NE(copy, ray);
}

// ---------------------------------------------------------------------------------------------
// GetPoint

TEST(Rayd, GetPointKeepsDoublePrecisionOfOrigin) {
  // Floats near 1e9 are 64 apart, so a result that passed through float would come back as 1e9
  // without the 2.5.
  const double expected = 1e9 + 2.5;
  ASSERT_NE(static_cast<double>(static_cast<float>(expected)), expected);  // floats cannot hold it
  Rayd ray({1e9, 0, 0}, {1, 0, 0});
  EXPECT_EQ(ray.GetPoint(2.5f), (Vec3d{expected, 0, 0}));
}

TEST(Rayd, GetPointMultipliesInSinglePrecisionThenWidens) {
  Rayd ray({1e9, -4, 0.5}, {1, 2, 2});
  const Vec3 d = ray.direction();
  const float distance = 0.1f;
  // Repeats the expected order of operations: multiply in float, widen, then add in double. The
  // small y and z origins reveal a different order; at 1e9 doubles are about 1.2e-7 apart, which
  // hides a product error of a few billionths.
  const Vec3d expected{1e9 + static_cast<double>(d.x * distance),
                       -4 + static_cast<double>(d.y * distance),
                       0.5 + static_cast<double>(d.z * distance)};
  // The widened-then-multiplied product differs, so the test tells the two apart.
  ASSERT_NE(static_cast<double>(d.y * distance), static_cast<double>(d.y) * distance);
  EXPECT_EQ(ray.GetPoint(distance), expected);
}

TEST(Rayd, GetPointAtZeroAndNegativeDistance) {
  Rayd ray({10, 20, 30}, {0, 0, 4});
  EXPECT_EQ(ray.GetPoint(0), (Vec3d{10, 20, 30}));
  // A negative distance goes backwards along the ray: 30 + 1 * -3 = 27.
  EXPECT_EQ(ray.GetPoint(-3), (Vec3d{10, 20, 27}));
}

// ---------------------------------------------------------------------------------------------
// ToString

TEST(Rayd, ToStringDefaultsToOneDecimal) {
  Rayd ray({1, 2, 3}, {0, 0, 1});
  EXPECT_EQ(ray.ToString(), "Origin: (1.0, 2.0, 3.0), Dir: (0.0, 0.0, 1.0)");
  // An empty format means the default, the same as "F1".
  EXPECT_EQ(ray.ToString(""), ray.ToString());
  EXPECT_EQ(ray.ToString("F1"), ray.ToString());
}

// A format string and the text it must give for the one ray named below. The letter picks the
// style and its case picks that of the exponent sign; the digits give the precision, and F, N and
// E each have a default without them. E pads its exponent to three digits, G to two. G3 switches
// 1234.5678 to 1.23E+03 because its exponent, 3, is not below the precision.
struct FormatCase {
  const char* format;
  const char* expected;
};

// Origin (1234.5678, -1.75, 3), direction (3, 4, 0) stored as (0.6f, 0.8f, 0).
const FormatCase kFormatCases[] = {
    {"F1", "Origin: (1234.6, -1.8, 3.0), Dir: (0.6, 0.8, 0.0)"},
    {"f1", "Origin: (1234.6, -1.8, 3.0), Dir: (0.6, 0.8, 0.0)"},
    {"F", "Origin: (1234.57, -1.75, 3.00), Dir: (0.60, 0.80, 0.00)"},
    {"F0", "Origin: (1235, -2, 3), Dir: (1, 1, 0)"},
    {"F3", "Origin: (1234.568, -1.750, 3.000), Dir: (0.600, 0.800, 0.000)"},
    {"F03", "Origin: (1234.568, -1.750, 3.000), Dir: (0.600, 0.800, 0.000)"},
    // The direction's components are floats and are written as their exact float values.
    {"F10",
     "Origin: (1234.5678000000, -1.7500000000, 3.0000000000), "
     "Dir: (0.6000000238, 0.8000000119, 0.0000000000)"},
    {"N1", "Origin: (1,234.6, -1.8, 3.0), Dir: (0.6, 0.8, 0.0)"},
    {"N", "Origin: (1,234.57, -1.75, 3.00), Dir: (0.60, 0.80, 0.00)"},
    {"E2", "Origin: (1.23E+003, -1.75E+000, 3.00E+000), Dir: (6.00E-001, 8.00E-001, 0.00E+000)"},
    {"e",
     "Origin: (1.234568e+003, -1.750000e+000, 3.000000e+000), "
     "Dir: (6.000000e-001, 8.000000e-001, 0.000000e+000)"},
    {"G", "Origin: (1234.5678, -1.75, 3), Dir: (0.6, 0.8, 0)"},
    {"R", "Origin: (1234.5678, -1.75, 3), Dir: (0.6, 0.8, 0)"},
    {"G3", "Origin: (1.23E+03, -1.75, 3), Dir: (0.6, 0.8, 0)"},
    {"g2", "Origin: (1.2e+03, -1.8, 3), Dir: (0.6, 0.8, 0)"},
    // Formats that are not numeric formats of this kind fall back to "F1".
    {"X4", "Origin: (1234.6, -1.8, 3.0), Dir: (0.6, 0.8, 0.0)"},
    {"F-1", "Origin: (1234.6, -1.8, 3.0), Dir: (0.6, 0.8, 0.0)"},
    {"F1x", "Origin: (1234.6, -1.8, 3.0), Dir: (0.6, 0.8, 0.0)"},
    {"0.00", "Origin: (1234.6, -1.8, 3.0), Dir: (0.6, 0.8, 0.0)"},
};

TEST(Rayd, ToStringWritesEachComponentInTheNumericFormat) {
  // The direction is normalised before it is printed, hence 0.6 and 0.8 in the table. "G" gives
  // the short 0.6, while "F10" exposes the float's own value, 0.6000000238.
  Rayd ray({1234.5678, -1.75, 3}, {3, 4, 0});
  for (const auto& c : kFormatCases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(ray.ToString(c.format), c.expected);
  }
}

TEST(Rayd, ToStringFixedShowsDigitsFloatsCannotHold) {
  // Both values need double precision: as floats they would print as whole numbers with the
  // fraction gone.
  Rayd ray({1e9 + 2.5, -1e9 - 0.25, 0}, {1, 0, 0});
  EXPECT_EQ(ray.ToString("F2"),
            "Origin: (1000000002.50, -1000000000.25, 0.00), "
            "Dir: (1.00, 0.00, 0.00)");
}

TEST(Rayd, ToStringGeneralSwitchesToExponentAtTheTypesPrecision) {
  // Picked on either side of the limits: exponent 14 is below the 15 digits of a double and stays
  // plain, 15 switches to exponent form, and so does -5 at the small end.
  Rayd ray({1e14, 1e15, 0.00001}, {0, 0, 1});
  EXPECT_EQ(ray.ToString("G"), "Origin: (100000000000000, 1E+15, 1E-05), Dir: (0, 0, 1)");
}

TEST(Rayd, ToStringWritesNonFiniteValues) {
  // Non-finite values ignore the requested decimals. The NaN sits in the origin because a NaN in
  // the direction would be normalised to zero.
  Rayd ray({kNaN, kInf, -kInf}, {0, 1, 0});
  EXPECT_EQ(ray.ToString(), "Origin: (NaN, Infinity, -Infinity), Dir: (0.0, 1.0, 0.0)");
}

TEST(Rayd, ToStringWithLargePrecisionOfLargeValues) {
  Rayd ray({1e300, 0, 0}, {1, 0, 0});
  std::string text = ray.ToString("F50");
  // 301 integer digits, a point and 50 decimals for the first component.
  std::string first = text.substr(std::string("Origin: (").size());
  // "F" writes no group separators, so the first comma is the one between the components.
  first = first.substr(0, first.find(','));
  EXPECT_EQ(first.size(), 301u + 1 + 50);
  EXPECT_EQ(first.substr(0, 5), "10000");
  // The end of the text must be intact too: output cut at a fixed buffer size would lose the
  // closing bracket.
  EXPECT_EQ(text.substr(text.size() - 8), "0000000)");
}

// ---------------------------------------------------------------------------------------------
// ToString under a locale whose decimal separator is a comma

struct CommaPunct : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The character with value 3, not the digit: groups of three.
  std::string do_grouping() const override { return "\3"; }
};

// Runs the same expectations as the plain tests. Callers must already have put the comma locale in
// force, and proved it with a probe, or this shows nothing about locales.
void ExpectPointSeparatedTexts() {
  Rayd ray({1234.5678, -1.75, 3}, {3, 4, 0});
  EXPECT_EQ(ray.ToString(), "Origin: (1234.6, -1.8, 3.0), Dir: (0.6, 0.8, 0.0)");
  for (const auto& c : kFormatCases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(ray.ToString(c.format), c.expected);
  }
  Rayd simple({1, 2, 3}, {0, 0, 1});
  EXPECT_EQ(simple.ToString(), "Origin: (1.0, 2.0, 3.0), Dir: (0.0, 0.0, 1.0)");
}

// Switches the process to a comma locale for one test and back afterwards: the C locale
// (setlocale, read by printf) and the global C++ locale (read by new streams).
class RaydCommaLocale : public ::testing::Test {
 protected:
  // Finds the name of a comma locale once for the suite. It leaves commaLocale_ empty when neither
  // an installed locale nor a generated one is available, and the test that needs it then skips.
  static void SetUpTestSuite() {
    const char* installed[] = {"de_DE.UTF-8", "de_DE.utf8",  "de_DE",       "fr_FR.UTF-8",
                               "fr_FR.utf8",  "nl_NL.UTF-8", "ru_RU.UTF-8", "es_ES.UTF-8",
                               "it_IT.UTF-8", "pt_BR.UTF-8"};
    // Copied into a string because later setlocale calls may overwrite the buffer behind the
    // returned pointer.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    for (const char* name : installed) {
      // A locale that loads may still use a point, so the separator itself is checked.
      if (std::setlocale(LC_ALL, name) && *std::localeconv()->decimal_point == ',') {
        commaLocale_ = name;
        break;
      }
    }
    // The search itself switched the locale, so it is put back whether or not a match was found.
    std::setlocale(LC_ALL, saved.c_str());
    if (!commaLocale_.empty()) return;

    // None installed: compile de_DE into a folder of our own and point LOCPATH at it. This
    // needs localedef and the locale sources (Debian's "locales" package), but no root.
    std::string pattern =
        (std::filesystem::path(::testing::TempDir()) / "quarrimo-locale-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so after success the pattern holds the real
    // folder name.
    if (!mkdtemp(pattern.data())) return;
    generatedDir_ = pattern;
    std::string command =
        "localedef -i de_DE -f UTF-8 '" + generatedDir_ + "/de_DE.UTF-8' >/dev/null 2>&1";
    int rc = std::system(command.c_str());
    // Judged by the file rather than the exit code, since localedef can report warnings with a
    // non-zero code and still write a usable locale.
    if (!std::filesystem::exists(generatedDir_ + "/de_DE.UTF-8/LC_NUMERIC")) {
      std::fprintf(stderr, "localedef failed (%d); comma locale unavailable\n", rc);
      return;
    }
    commaLocale_ = "de_DE.UTF-8";
  }

  static void TearDownTestSuite() {
    if (!generatedDir_.empty()) {
      std::error_code ec;
      // The error_code overload doesn't throw, so a folder that can't be deleted doesn't fail the
      // suite.
      std::filesystem::remove_all(generatedDir_, ec);
      generatedDir_.clear();
    }
  }

  void SetUp() override {
    savedC_ = std::setlocale(LC_ALL, nullptr);
    savedCpp_ = std::locale();
    const char* locpath = std::getenv("LOCPATH");
    // Kept apart from the value, because an unset variable and an empty one must be restored
    // differently.
    hadLocpath_ = locpath != nullptr;
    if (locpath) savedLocpath_ = locpath;
  }

  void TearDown() override {
    // The C++ locale goes first: setting a named one globally also calls setlocale, which would
    // undo a C locale restored before it.
    std::locale::global(savedCpp_);
    std::setlocale(LC_ALL, savedC_.c_str());
    if (hadLocpath_) {
      setenv("LOCPATH", savedLocpath_.c_str(), 1);
    } else {
      unsetenv("LOCPATH");
    }
  }

  // Static because the suite set-up fills them once for its tests. A non-empty generatedDir_ also
  // tells the test that LOCPATH must point there.
  static std::string commaLocale_;
  static std::string generatedDir_;

 private:
  std::string savedC_;
  std::locale savedCpp_;
  bool hadLocpath_ = false;
  std::string savedLocpath_;
};

std::string RaydCommaLocale::commaLocale_;
std::string RaydCommaLocale::generatedDir_;

TEST_F(RaydCommaLocale, ToStringIgnoresGlobalCppLocaleWithCommaFacet) {
  // The locale takes ownership of the facet, so nothing deletes it here. A locale built this way
  // has no name, so the C locale stays as it was and this test covers the C++ side alone.
  std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  std::ostringstream probe;
  probe << 1.5;
  ASSERT_EQ(probe.str(), "1,5");  // the facet is in force for new streams
  ExpectPointSeparatedTexts();
}

TEST_F(RaydCommaLocale, ToStringIgnoresCommaSystemLocale) {
  if (commaLocale_.empty()) GTEST_SKIP() << "no comma locale installed and localedef failed";
  // Must come before setlocale, which looks up a generated locale through LOCPATH.
  if (!generatedDir_.empty()) setenv("LOCPATH", generatedDir_.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, commaLocale_.c_str()), nullptr) << commaLocale_;
  {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler lsanOff;  // glibc's newlocale leaks its parsed copy of LOCPATH
#endif
    // Streams read the C++ locale, not the one setlocale changed, so both are switched.
    std::locale::global(std::locale(commaLocale_.c_str()));
  }

  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // printf follows the C locale
  std::ostringstream stream;
  stream << 1.5;
  ASSERT_EQ(stream.str(), "1,5");  // new streams follow the C++ locale
  ExpectPointSeparatedTexts();
}

// ---------------------------------------------------------------------------------------------
// Conversion from a scene-space ray

TEST(Rayd, FromSceneRayAddsPivotToXAndZOnly) {
  // The pivot's y of 777 must leave no trace: y stays 2.5 while x becomes 1e9 + 1.5.
  Rayd ray = Rayd::FromSceneRay({1.5f, 2.5f, -3.25f}, {0, 0, 5}, {1e9, 777, -2e9});
  EXPECT_EQ(ray.origin(), (Vec3d{1e9 + 1.5, 2.5, -2e9 - 3.25}));
  ExpectSameBits(ray.direction(), {0, 0, 1});
}

TEST(Rayd, FromSceneRayWidensOriginExactly) {
  const float x = 0.1f;  // not 0.1 in double: the float's own value must arrive
  Rayd ray = Rayd::FromSceneRay({x, x, x}, {0, 1, 0}, {});
  EXPECT_EQ(ray.origin(),
            (Vec3d{static_cast<double>(x), static_cast<double>(x), static_cast<double>(x)}));
}

TEST(Rayd, FromSceneRayNormalisesDirection) {
  Rayd ray = Rayd::FromSceneRay({}, {3, 4, 0}, {10, 0, 10});
  ExpectSameBits(ray.direction(), {0.6f, 0.8f, 0});
  // A length of 1e-6 is under the 1e-5 limit, so the conversion gives a zero direction just as the
  // constructor does.
  Rayd tiny = Rayd::FromSceneRay({}, {1e-6f, 0, 0}, {});
  ExpectSameBits(tiny.direction(), {});
}

// ---------------------------------------------------------------------------------------------
// Intersects

struct HitCase {
  // One ray against a box and whether it hits. Directions are normalised by the constructor, so
  // distances scale with it: from (-4.5, 0.5, 0) along (1, 1, 0) the x slab spans about 4.95 to
  // 7.78 and the y slab about -2.12 to 0.71. The ranges don't overlap, so it misses.
  const char* name;
  Vec3d origin;
  Vec3 direction;
  bool hit;
};

// The box (centre 0, extents 1) spans -1..1 on every axis.
const HitCase kUnitBoxCases[] = {
    {"in front along +x", {-5, 0, 0}, {1, 0, 0}, true},
    {"behind along +x", {5, 0, 0}, {1, 0, 0}, true},
    {"behind along -x", {-5, 0, 0}, {-1, 0, 0}, true},
    {"behind along a diagonal", {5, 5, 5}, {1, 1, 1}, true},
    {"origin inside", {0.5, -0.5, 0.25}, {0, 0, 1}, true},
    {"through an edge region", {-5, 0.9, 0.9}, {1, 0, 0}, true},
    {"y above the box", {-5, 2, 0}, {1, 0, 0}, false},
    {"y below the box", {-5, -2, 0}, {1, 0, 0}, false},
    {"z outside the box", {-5, 0, 3}, {1, 0, 0}, false},
    {"y just outside, in double", {-5, 1.0000000001, 0}, {1, 0, 0}, false},
    {"diagonal from inside", {0, 0, 0}, {1, 1, 0}, true},
    {"diagonal passing beside", {3, 0, 0}, {1, 1, 0}, false},
    // txMin > tyMax and tyMin > txMax (step 3)
    {"x slab after y slab", {-4.5, 0.5, 0}, {1, 1, 0}, false},
    {"y slab after x slab", {0.5, -4.5, 0}, {1, 1, 0}, false},
    // tMin > tzMax (step 6) and tzMin > tMax (step 7)
    {"z slab before x and y", {0, 0, 5}, {1, 1, 1}, false},
    {"z slab after x and y", {0, 0, -5}, {1, 1, 1}, false},
};

// The test treats the ray as a full line, so boxes behind the origin count as hits. The row at y =
// 1.0000000001 misses only if the origin stays double; as a float it would round to 1 and lie on
// the plane, which counts as a hit.
TEST(RaydIntersects, UnitBoxTable) {
  const Bounds box{{0, 0, 0}, {1, 1, 1}};
  for (const auto& c : kUnitBoxCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rayd(c.origin, c.direction).Intersects(box), c.hit);
  }
}

TEST(RaydIntersects, BoxBehindOriginCountsAsHit) {
  // Moves the box instead of the origin, so that the hit behind the ray doesn't depend on a box
  // centred at zero.
  const Bounds box{{-10, 0, 0}, {1, 1, 1}};
  EXPECT_TRUE(Rayd({0, 0, 0}, {1, 0, 0}).Intersects(box));
  EXPECT_TRUE(Rayd({0, 0, 0}, {-1, 0, 0}).Intersects(box));
}

TEST(RaydIntersects, OriginOutsideBoxRangeOnAnotherAxisMisses) {
  const Bounds box{{10, 0, 0}, {1, 1, 1}};
  // With no movement in y, both y distances are the same infinity: negative at 1.5 and positive at
  // -1.5. Either way they can't overlap the x range of 9 to 11.
  EXPECT_FALSE(Rayd({0, 1.5, 0}, {1, 0, 0}).Intersects(box));
  EXPECT_FALSE(Rayd({0, -1.5, 0}, {1, 0, 0}).Intersects(box));
}

TEST(RaydIntersects, OffsetBoxUsesCentreAndExtents) {
  const Bounds box{{10, 20, 30}, {1, 2, 3}};  // x 9..11, y 18..22, z 27..33
  // The rays pass 0.1 inside or outside a face, so mixing up the extents of two axes would change
  // a result.
  EXPECT_TRUE(Rayd({0, 21.9, 32.9}, {1, 0, 0}).Intersects(box));
  EXPECT_FALSE(Rayd({0, 22.1, 30}, {1, 0, 0}).Intersects(box));
  EXPECT_FALSE(Rayd({0, 20, 33.1}, {1, 0, 0}).Intersects(box));
  EXPECT_TRUE(Rayd({10.9, 0, 30}, {0, 1, 0}).Intersects(box));
  EXPECT_FALSE(Rayd({11.1, 0, 30}, {0, 1, 0}).Intersects(box));
  // The size is the full width, twice the extents.
  EXPECT_TRUE(Bounds::FromCenterSize({10, 20, 30}, {2, 4, 6}) == box);
}

TEST(RaydIntersects, CornersAreComputedInSinglePrecision) {
  // 0.1f + 0.2f in float is 0.3000000119..., above the double sum 0.3000000044...; a ray at a
  // height between the two lies inside only with the float corner.
  const Bounds box{{0, 0.1f, 0}, {1, 0.2f, 1}};
  const double floatMax = static_cast<double>(0.1f + 0.2f);
  const double doubleMax = static_cast<double>(0.1f) + static_cast<double>(0.2f);
  // Guards the premise: if both sums were equal, the height below would no longer tell the two
  // computations apart.
  ASSERT_GT(floatMax, doubleMax);
  const double y = (floatMax + doubleMax) / 2;
  EXPECT_TRUE(Rayd({-5, y, 0}, {1, 0, 0}).Intersects(box));
}

// Origins exactly on a plane of an axis the ray is parallel to give 0 * infinity = NaN.
const HitCase kPlaneCases[] = {
    {"on the minimum y plane, z inside", {-5, -1, 0}, {1, 0, 0}, true},
    {"on the maximum y plane, z inside", {-5, 1, 0}, {1, 0, 0}, true},
    {"on the minimum z plane, y inside", {-5, 0, -1}, {1, 0, 0}, true},
    {"on the minimum y and minimum z planes", {-5, -1, -1}, {1, 0, 0}, true},
    {"on the minimum y plane, negative zero y", {5, -1, 0}, {-1, -0.0f, 0}, true},
    {"on the maximum y plane, negative zero y", {5, 1, 0}, {-1, -0.0f, 0}, true},
    // NaN never replaces tMin: tyMin is NaN, so tMin stays txMin (4) and rejects tzMax = -inf.
    {"on the minimum y plane, z above the box", {-5, -1, 5}, {1, 0, 0}, false},
    // NaN never replaces tMax: tyMax is NaN, so tMax stays txMax (6) and tzMin = +inf rejects.
    {"on the maximum y plane, z below the box", {-5, 1, -5}, {1, 0, 0}, false},
    // NaN never rejects: txMin is NaN in both tests of step 3.
    {"on the minimum x plane along +y, z inside", {-1, -5, 0}, {0, 1, 0}, true},
    {"on the maximum x plane along +y, z inside", {1, -5, 0}, {0, 1, 0}, true},
    // A NaN first in tMin (txMin) stays there, so step 6 cannot reject; step 7 still can.
    {"on the minimum x plane along +y, z above: NaN tMin keeps step 6 from rejecting",
     {-1, -5, 5},
     {0, 1, 0},
     true},
    {"on the minimum x plane along +y, z below: step 7 rejects", {-1, -5, -5}, {0, 1, 0}, false},
    // Likewise a NaN txMax stays in tMax when tyMax is not smaller, so step 7 cannot reject.
    {"on the maximum x plane along +y, z below: NaN tMax keeps step 7 from rejecting",
     {1, -5, -5},
     {0, 1, 0},
     true},
    {"on the maximum x plane along +y, z above: step 6 rejects", {1, -5, 5}, {0, 1, 0}, false},
};

// From (-5, -1, 0) along +x, the distance to the lower y plane is (-1 - -1) * infinity = NaN and
// to the upper one 2 * infinity. Comparisons with NaN are false, so the outcome depends on which
// way each comparison is written and in what order; rewriting them as negated tests or min and max
// calls can change these rows. The -0.0f rows have a reciprocal of negative infinity, which flips
// the sign of the other distance.
TEST(RaydIntersects, NaNFromOriginOnAPlaneNeverRejectsNorReplaces) {
  const Bounds box{{0, 0, 0}, {1, 1, 1}};
  for (const auto& c : kPlaneCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Rayd(c.origin, c.direction).Intersects(box), c.hit);
  }
}

TEST(RaydIntersects, FarFromOriginInDoublePrecision) {
  // A box in a ray's local frame far out: origin at 1e9 on x with the box straddling the line.
  const Bounds box{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  // The slab distances are about 1e9 - 0.5 and 1e9 + 0.5. In float both would collapse to 1e9,
  // while double keeps them apart.
  EXPECT_TRUE(Rayd({1e9, 0.25, -0.25}, {-1, 0, 0}).Intersects(box));
  EXPECT_FALSE(Rayd({1e9, 0.5000001, 0}, {-1, 0, 0}).Intersects(box));
}

}  // namespace
