/*
 * Checks number formatting and parsing against the C library: fixed tables pin single texts and
 * values, then seeded random sweeps compare thousands of inputs with printf and strtod. ReadNumber
 * takes the leading number of a text and gives 0 if there is none, while ReadWholeNumber refuses a
 * text that is not a number from end to end. The comparisons need the "C" numeric locale, so the
 * last test restores the locale it changes.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "workspace/DialogNumbers.h"

namespace varnelo {
namespace {

// The C library in the "C" locale is the yardstick for both directions.
std::string Printf(const char* format, double value) {
  // The longest text is "%.2lf" of a value near 1e308: a sign, 309 digits, the point and two
  // decimals, 313 characters, so nothing is cut off.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

TEST(FormatGeneral, KnownValues) {
  // Six significant digits, chosen after rounding: 123456.5 is a tie and goes to the even 123456,
  // 999999.5 rounds up to seven digits and so turns to 1e+06, and 9.9999951e-5 rounds up to
  // 0.0001, which needs no exponent.
  const struct {
    double value;
    const char* text;
  } rows[] = {
      {0.001, "0.001"},
      {2.0, "2"},
      {-3.0, "-3"},
      {0.00123456789, "0.00123457"},
      {0.01, "0.01"},
      {0.05, "0.05"},
      {0.0, "0"},
      {-0.0, "-0"},
      {1e6, "1e+06"},
      {999999.0, "999999"},
      {999999.5, "1e+06"},
      {123456.5, "123456"},
      {1234567.0, "1.23457e+06"},
      {0.0001, "0.0001"},
      {0.00001, "1e-05"},
      {9.9999951e-5, "0.0001"},
      {-2.5, "-2.5"},
      {1e-300, "1e-300"},
      {1.7976931348623157e308, "1.79769e+308"},
      {0.1234567, "0.123457"},
      {100.0, "100"},
      {std::numeric_limits<double>::infinity(), "inf"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(FormatGeneral(r.value), r.text);
    EXPECT_EQ(FormatGeneral(r.value), Printf("%lg", r.value));
  }
}

TEST(FormatGeneral, MatchesPrintfAcrossMagnitudes) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-12, 12);
  for (int i = 0; i < 20000; ++i) {
    double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    if (i % 4 == 0) v = std::round(v * 1e3) / 1e3;  // short decimals, where rounding ties sit
    // The neighbour of a whole number on the side of zero, such as 2.9999999999999996 for 3, has
    // to round back to "3".
    if (i % 4 == 1) v = std::nextafter(std::round(v), 0.0);
    ASSERT_EQ(FormatGeneral(v), Printf("%lg", v)) << v;
  }
}

// 2.345 is stored as 2.34500000000000019984 and rounds up; 500000.125 is an exact tie and
// goes to the even digit.
TEST(FormatFixed2, KnownValues) {
  const struct {
    double value;
    const char* text;
  } rows[] = {
      {1234.5, "1234.50"}, {-0.004, "-0.00"}, {2.345, "2.35"}, {0.0, "0.00"}, {500000.125, "500000.12"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(FormatFixed2(r.value), r.text);
    EXPECT_EQ(FormatFixed2(r.value), Printf("%.2lf", r.value));
  }
}

TEST(FormatFixed2, MatchesPrintf) {
  // 0.125 is an exact tie and goes to 0.12; 2.675 is stored slightly below its decimal text and
  // gives 2.67; -1e-9 keeps its sign as "-0.00".
  const double rows[] = {0.0, -0.0, 0.005, 0.015, 0.125, 2.675, 500000.123, -5000000.999, 1e20, -1e-9, 1e308};
  for (const double v : rows) EXPECT_EQ(FormatFixed2(v), Printf("%.2lf", v)) << v;
  std::mt19937_64 rng(12);
  std::uniform_real_distribution<double> any(-6e6, 6e6);
  for (int i = 0; i < 5000; ++i) {
    const double v = any(rng);
    ASSERT_EQ(FormatFixed2(v), Printf("%.2lf", v)) << v;
  }
}

TEST(ReadNumber, KnownTexts) {
  const double inf = std::numeric_limits<double>::infinity();
  // Reading stops at the first character that cannot continue the number: "0,5" ends at the comma
  // and gives 0, and "1e+" drops the unfinished exponent and gives 1. Overflow gives infinity,
  // underflow 0.
  const struct {
    const char* text;
    double value;
  } rows[] = {
      {"1e-3", 0.001},    {"0,5", 0.0},         {"abc", 0.0},        {"", 0.0},
      {"0", 0.0},         {"-1", -1.0},         {"  \t12abc", 12.0}, {"0.05xyz", 0.05},
      {".5", 0.5},        {"5.", 5.0},          {".", 0.0},          {"-.", 0.0},
      {"+2", 2.0},        {"1e", 1.0},          {"1e+", 1.0},        {"2E2", 200.0},
      {"1.5e-1x", 0.15},  {"1e400", inf},       {"-1e400", -inf},    {"1e-400", 0.0},
      {"0.000e999", 0.0}, {"All Points", 0.0},  {"- 1", 0.0},        {"500000.125", 500000.125},
      {"0.001", 0.001},   {"  \t12.5", 12.5},   {"-.5e-1", -0.05},   {"+7", 7.0},
      {"-", 0.0},         {"1234.5 m", 1234.5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(ReadNumber(r.text), r.value);
  }
}

TEST(ReadNumber, MatchesStrtodOnDecimalTexts) {
  // Texts from characters that can only form decimal numbers (no hex, inf or nan).
  const std::string alphabet = "0123456789..eE+- ,b";
  std::mt19937 rng(13);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 12);
  for (int i = 0; i < 50000; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    const double expected = std::strtod(text.c_str(), nullptr);
    const double actual = ReadNumber(text);
    // 0.0 == -0.0 holds, so only the sign bit shows whether "-0" kept its minus.
    ASSERT_TRUE(actual == expected && std::signbit(actual) == std::signbit(expected))
        << "\"" << text << "\": " << actual << " vs " << expected;
  }
}

TEST(ReadWholeNumber, KnownTexts) {
  const struct {
    const char* text;
    std::optional<double> value;
  } rows[] = {
      {"0.05", 0.05},
      {"+2", 2.0},
      {"-1e3", -1000.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e-400", 0.0},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"0,05", std::nullopt},
      {"1.5x", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"2e", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"+-1", std::nullopt},
      {"0x10", std::nullopt},
      {"1e400", std::nullopt},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(ReadWholeNumber(r.text), r.value) << "\"" << r.text << "\"";
  }
}

// A whole number is what strtod reads to the end of the text, without leading blanks and
// without overflow; its value is strtod's.
TEST(ReadWholeNumber, MatchesStrtodReadingTheWholeText) {
  const std::string alphabet = "0123456789..eE+- ,b";
  std::mt19937 rng(29);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 8);
  for (int i = 0; i < 50000; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) text += alphabet[pick(rng)];
    char* end = nullptr;
    const double expected = std::strtod(text.c_str(), &end);
    // An empty text needs its own check, because strtod then leaves end at the start, which is
    // also the end of the text. The front check is needed because strtod skips leading blanks, so
    // " 1" would pass otherwise.
    const bool whole =
        !text.empty() && text.front() != ' ' && end == text.c_str() + text.size() && std::isfinite(expected);
    const std::optional<double> actual = ReadWholeNumber(text);
    ASSERT_EQ(actual.has_value(), whole) << "\"" << text << "\"";
    if (whole) {
      ASSERT_EQ(*actual, expected) << "\"" << text << "\"";
    }
  }
}

TEST(DialogNumbers, IndependentOfTheProcessLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The string setlocale returns may be overwritten by the next call, so it is copied before the
  // locale changes.
  const std::string saved = previous ? previous : "C";
  // A failed setlocale changes nothing, so the skip below has no locale to restore.
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
      std::setlocale(LC_NUMERIC, "de_DE") == nullptr) {
    GTEST_SKIP() << "no German locale installed";
  }
  EXPECT_EQ(FormatGeneral(0.001), "0.001");
  EXPECT_EQ(FormatFixed2(1234.5), "1234.50");
  EXPECT_EQ(ReadNumber("0,5"), 0.0);
  EXPECT_EQ(ReadNumber("0.5"), 0.5);
  // The checks above are EXPECTs, which carry on after a failure, so this line is still reached
  // and later tests compare under the old locale.
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
}  // namespace varnelo
