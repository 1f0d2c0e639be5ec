/*
 * Pins how dialog text turns into doubles and back: ReadNumber must accept any string, and the two
 * formatters must yield exact text, rounding included.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "workspace/DialogNumbers.h"

namespace varnelo {
namespace {

TEST(NumberTextTest, ReadsTheLeadingDecimalNumberAsAtofDoes) {
  struct Case {
    const char* text;
    double value;
  };
  // Reading stops at the first character that cannot continue the number, so "0,5" gives 0 and
  // "1e+" drops its unfinished exponent to give 1. Text with no leading number gives 0, and 1e-400
  // underflows to 0.
  const Case cases[] = {
      {"0.001", 0.001},     {"  \t12.5", 12.5}, {"1e-3", 0.001}, {"1e", 1.0}, {"1e+", 1.0},
      {".5", 0.5},          {"-.5e-1", -0.05},  {"+7", 7.0},     {"5.", 5.0}, {"0,5", 0.0},
      {"abc", 0.0},         {"", 0.0},          {"-", 0.0},      {".", 0.0},  {"0.05abc", 0.05},
      {"1234.5 m", 1234.5}, {"1e-400", 0.0},    {"- 3", 0.0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
  // Overflow gives infinity, so a caller needing a finite value has to test for it.
  EXPECT_TRUE(std::isinf(ReadNumber("1e400")));
}

TEST(NumberTextTest, FormatsAsPrintfGeneralAndTwoDecimals) {
  EXPECT_EQ(FormatGeneral(0.001), "0.001");
  EXPECT_EQ(FormatGeneral(2.0), "2");
  EXPECT_EQ(FormatGeneral(0.00123456789), "0.00123457");
  EXPECT_EQ(FormatGeneral(1234567.0), "1.23457e+06");
  EXPECT_EQ(FormatGeneral(0.00001), "1e-05");
  EXPECT_EQ(FormatGeneral(-3.0), "-3");
  EXPECT_EQ(FormatFixed2(1234.5), "1234.50");
  EXPECT_EQ(FormatFixed2(-0.004), "-0.00");
  EXPECT_EQ(FormatFixed2(2.345), "2.35");  // 2.345 is stored as 2.34500000000000019984
}

}  // namespace
}  // namespace varnelo
