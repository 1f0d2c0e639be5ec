/*
 * Checks number formatting and parsing against a reference for each. AppendFixed6 must give the
 * same text as printf's "%.6f", DecimalValue the same bits as strtod, and ScanPlainDecimal the
 * same bits as DecimalValue for the bytes it accepts. Each area has a table of hand-picked edge
 * cases and a large random run, whose generators have fixed seeds so that a failure can be
 * repeated. Parsed values are compared by their bits, so the sign of a zero counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/NumberText.h"

namespace varnelo {
namespace {

std::string Fixed6(double v) {
  // Has no room beyond the stated maximum, so the longest text must fit exactly. The string is
  // built from what AppendFixed6 returns and needs no terminating zero.
  char buffer[kFixed6MaxChars];
  return std::string(buffer, AppendFixed6(buffer, v));
}

std::string Printf6(double v) {
  // One more than in Fixed6, for the zero that snprintf writes; without it the longest text would
  // lose its last digit.
  char buffer[kFixed6MaxChars + 1];
  std::snprintf(buffer, sizeof buffer, "%.6f", v);
  return buffer;
}

TEST(NumberText, Fixed6Examples) {
  struct Case {
    double value;
    const char* text;
  };
  // The sign survives when a negative value rounds to zero. The ties show rounding to even:
  // 0.0078125 is 7812.5 millionths and goes down to 7812, while 0.0234375 is 23437.5 and goes up
  // to 23438.
  const Case cases[] = {
      {1234.5, "1234.500000"},
      {-0.25, "-0.250000"},
      {0.0, "0.000000"},
      {-0.0, "-0.000000"},
      {-0.0000004, "-0.000000"},
      {0.0000005000000001, "0.000001"},
      {123456789.1234567, "123456789.123457"},
      {0.0078125, "0.007812"},  // an exact tie rounds to even
      {0.0234375, "0.023438"},
      {1e21, "1000000000000000000000.000000"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Fixed6(c.value), c.text);
    EXPECT_EQ(Fixed6(c.value), Printf6(c.value));
  }
}

TEST(NumberText, Fixed6MatchesPrintfEverywhere) {
  std::mt19937_64 random(20240611);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  for (int i = 0; i < 200000; ++i) {
    const double v = std::ldexp(mantissa(random), exponent(random));
    ASSERT_EQ(Fixed6(v), Printf6(v)) << "value bits " << std::hexfloat << v;
  }
  // Arbitrary bit patterns reach the far ends, subnormals and the longest texts.
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random();
    double v;
    // Copying the bytes keeps the pattern as drawn, NaNs included.
    std::memcpy(&v, &bits, sizeof v);
    ASSERT_EQ(Fixed6(v), Printf6(v)) << std::hexfloat << v;
  }
  // A sign, 309 digits, the point and six decimals make 317 characters, and the limit must be
  // exactly that, neither short nor generous.
  EXPECT_EQ(Fixed6(-std::numeric_limits<double>::max()).size(), kFixed6MaxChars);
}

// Binary fractions hold the exact ties of the sixth decimal; survey coordinates are the
// common case; the values around 2^43 straddle the two ways of writing a number.
TEST(NumberText, Fixed6MatchesPrintfOnTiesAndSurveyValues) {
  std::mt19937_64 random(20261216);
  for (int j = 1; j <= 40; ++j) {
    for (int i = 0; i < 2000; ++i) {
      // Whole numbers from -2^39 up to 2^39 are exact in a double, and scaling by a power of two
      // keeps them exact.
      const double k = static_cast<double>(random() % (std::uint64_t{1} << 40)) - 0x1p39;
      const double v = std::ldexp(k, -j);
      ASSERT_EQ(Fixed6(v), Printf6(v)) << std::hexfloat << v;
      // An odd number of 128ths is always an exact tie, as 1/128 is 7812.5 millionths. Drawing 1
      // gives 3/128, or 23437.5 millionths.
      const double tie = std::ldexp(2 * static_cast<double>(random() % 1000000) + 1, -7);  // k + 1/128
      ASSERT_EQ(Fixed6(tie), Printf6(tie)) << std::hexfloat << tie;
    }
  }
  std::uniform_real_distribution<double> offset(0.0, 10000.0);
  for (int i = 0; i < 100000; ++i) {
    // One coordinate is rounded to whole millimetres, the other keeps all its digits and is tested
    // as a negative number.
    const double x = std::round((500000.0 + offset(random)) * 1000.0) / 1000.0;
    const double y = 5000000.0 + offset(random);
    ASSERT_EQ(Fixed6(x), Printf6(x)) << std::hexfloat << x;
    ASSERT_EQ(Fixed6(-y), Printf6(-y)) << std::hexfloat << y;
  }
  // Below 2^43 neighbouring doubles are 1/1024 apart, so this walks about 4.2 million consecutive
  // values. The next double above 2^43 is 1/512 away.
  for (double v = 0x1p43; v > 0x1p43 - 4096; v = std::nextafter(v, 0.0)) {
    ASSERT_EQ(Fixed6(v), Printf6(v)) << std::hexfloat << v;
    ASSERT_EQ(Fixed6(std::nextafter(0x1p43, 1e300)), Printf6(std::nextafter(0x1p43, 1e300)));
  }
  // The smallest subnormal of each sign, the smallest normal number, and the doubles around half a
  // millionth, where the text changes from 0.000000 to 0.000001.
  for (double v : {0x1p-1074, -0x1p-1074, 0x1p-1022, 4.9999999999999996e-7, 5e-7, 5.000000000000001e-7}) {
    EXPECT_EQ(Fixed6(v), Printf6(v)) << std::hexfloat << v;
  }
}

double Decimal(const std::string& text) {
  return DecimalValue(text.data(), text.data() + text.size());
}

bool SameDouble(double a, double b) {
  // The == operator would call 0.0 and -0.0 equal and a NaN different from itself; comparing bytes
  // avoids both.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(NumberText, DecimalValueExamples) {
  const double inf = std::numeric_limits<double>::infinity();
  // The exponent alone does not decide overflow or underflow. A 1 in the 29th decimal with e340 is
  // 1e311, hence infinity, but with e330 it is 1e301. A zero mantissa stays zero under any
  // exponent, and some exponents here are too long for a 64-bit integer.
  const struct {
    const char* text;
    double value;
  } rows[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"+0.000", 0.0},
      {"-123456.789", -123456.789},
      {"+7", 7.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"2E2", 200.0},
      {"-.5e-1", -0.05},
      {"1e+308", 1e308},
      {"4.9e-324", 4.9e-324},
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0.000e999", 0.0},
      {"0.0001e-99999999999999999999", 0.0},
      {"123456789012345678901234567890e99999999999999999999", inf},
      {"0.00000000000000000000000000001e340", inf},
      {"0.00000000000000000000000000001e330", 1e301},
      {"-100000000000e300", -inf},
      {"0.00001e-320", 0.0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_TRUE(SameDouble(Decimal(r.text), r.value)) << Decimal(r.text) << " vs " << r.value;
  }
}

TEST(NumberText, DecimalValueMatchesStrtod) {
  // Whole decimal numbers of every form, from a handful of digits to long runs, with
  // exponents across and beyond the range of a double.
  std::mt19937_64 random(29);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> count(0, 40);
  std::uniform_int_distribution<int> exponent(-400, 400);
  std::uniform_int_distribution<int> choice(0, 3);
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    // Values 0 and 3 both mean no sign, so about half the numbers have none.
    const int sign = choice(random);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    std::string digits;
    for (int n = count(random); n > 0; --n) digits += static_cast<char>('0' + digit(random));
    std::string fraction;
    for (int n = count(random); n > 0; --n) fraction += static_cast<char>('0' + digit(random));
    // Both runs can come out empty, and a text without digits is no number to compare.
    if (digits.empty() && fraction.empty()) digits = "1";
    text += digits;
    // A quarter of the numbers without a fraction still get a point, giving forms like "5."; an
    // empty whole part gives forms like ".5".
    if (!fraction.empty() || choice(random) == 0) text += '.' + fraction;
    if (choice(random) != 0) {
      text += choice(random) == 0 ? 'E' : 'e';
      const int e = exponent(random);
      if (e >= 0 && choice(random) == 0) text += '+';
      text += std::to_string(e);
    }
    ASSERT_TRUE(SameDouble(Decimal(text), std::strtod(text.c_str(), nullptr)))
        << text << ": " << Decimal(text) << " vs " << std::strtod(text.c_str(), nullptr);
  }
}

// The plain road stops at the first byte that is not part of a plain decimal and leaves what
// follows to its caller; more than 15 digits, or none, is not for it.
TEST(NumberText, ScanPlainDecimalStops) {
  // Leading zeros count towards the 15 digits: ".000000000000001" has 15 and is read, while the
  // same value with a zero before the point has 16 and is refused. The point itself does not
  // count, so a stop of 16 is possible.
  const struct {
    const char* text;
    int stop;  // bytes read, -1 for none
  } rows[] = {
      {"-123456.789", 11},
      {"+7", 2},
      {"-.5", 3},
      {"5.", 2},
      {"0", 1},
      {"-0", 2},
      {"1.5e3", 3},
      {"2E2", 1},
      {"12 3", 2},
      {"1.2.3", 3},
      {"1,5", 1},
      {"", -1},
      {"-", -1},
      {".", -1},
      {"+.", -1},
      {"e5", -1},
      {"--1", -1},
      {" 1", -1},
      {"123456789012345", 15},
      {"1234567890.12345", 16},
      {"1234567890123456", -1},
      {".000000000000001", 16},
      {"0.000000000000001", -1},
      {"12345678901234567890123", -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    const char* const first = r.text;
    const char* const last = first + std::strlen(first);
    double value = 0.0;
    const char* const stop = ScanPlainDecimal(first, last, value);
    if (r.stop < 0) {
      EXPECT_EQ(stop, nullptr);
      continue;
    }
    ASSERT_EQ(stop, first + r.stop);
    // The reference gets only the bytes that were read, so "1.5e3" is compared with 1.5 and not
    // with 1500.
    EXPECT_TRUE(SameDouble(value, DecimalValue(first, stop))) << value;
  }
}

// Every plain decimal it takes is bit for bit what the general conversion gives.
TEST(NumberText, ScanPlainDecimalMatchesDecimalValue) {
  std::mt19937_64 random(31);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 15);
    // The range covers every place for the point and none at all. With three digits, 0 gives
    // ".123", 3 gives "123." and 4 leaves the point out.
    const int point = static_cast<int>(random() % static_cast<std::uint64_t>(digits + 2));
    std::string text = random() % 3 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (point == digits) text += '.';
    const char* const last = text.data() + text.size();
    double value = 0.0;
    // With at most 15 digits and one point, the whole text must be read; stopping early is a
    // failure too.
    ASSERT_EQ(ScanPlainDecimal(text.data(), last, value), last) << text;
    ASSERT_TRUE(SameDouble(value, DecimalValue(text.data(), last))) << text;
  }
}

}  // namespace
}  // namespace varnelo
