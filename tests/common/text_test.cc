/*
 * Checks the text and number helpers by tables of inputs with their exact results. The text half
 * covers padding, decimal text, trimming and searches that ignore ASCII case; the number half
 * covers reading an int32_t from text and int64_t arithmetic that stops at the ends of its range.
 * No test shares state with another, and each table row prints its input on failure, so a row can
 * be added on its own.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <limits>

#include "common/number.h"

namespace common {
namespace {

TEST(TextTest, PaddingToAMinimumWidth) {
  struct Case {
    std::string text;
    int32_t width;
    std::string spaces;
    std::string zeros;
  };
  // The width is a minimum and never cuts: "12345" at width 4 stays whole, and a width of zero or
  // below adds nothing.
  const Case cases[] = {
      {"7", 4, "   7", "0007"},
      {"12345", 4, "12345", "12345"},
      {"123456", 6, "123456", "123456"},
      {"12", 6, "    12", "000012"},
      {"ab", 0, "ab", "ab"},
      {"ab", -3, "ab", "ab"},
      {"", 2, "  ", "00"},
  };
  for (const Case& c : cases) {
    // spacePad and zeroPad change the string they are given, so each gets its own copy and the row
    // stays intact for the later checks.
    std::string text = c.text;
    EXPECT_EQ(spacePad(text, c.width), c.spaces) << c.text << " " << c.width;
    EXPECT_EQ(spacePadded(c.text, c.width), c.spaces);
    // blanksPadding gives only the missing blanks, so the text is joined on here: for "7" at width
    // 4, three blanks and then "7".
    EXPECT_EQ(std::string(blanksPadding(c.text, c.width)) + c.text, c.spaces);
    std::string other = c.text;
    EXPECT_EQ(zeroPad(other, c.width), c.zeros);
    EXPECT_EQ(zeroPadded(c.text, c.width), c.zeros);
  }
}

// The decimal text of every int64_t fits, its sign included.
TEST(TextTest, DecimalTextOfANumber) {
  EXPECT_EQ(DecimalText(0).view(), "0");
  EXPECT_EQ(DecimalText(-17).view(), "-17");
  EXPECT_EQ(DecimalText(std::numeric_limits<int64_t>::max()).view(), "9223372036854775807");
  // The lowest value has no positive counterpart in int64_t, so negating it before taking its
  // digits would overflow.
  EXPECT_EQ(DecimalText(std::numeric_limits<int64_t>::min()).view(), "-9223372036854775808");
}

// The second call finds three characters already there and adds none, while spacePadded returns a
// new string and leaves its argument alone.
TEST(TextTest, PaddingInPlaceLeavesTheVariablePaddedOnce) {
  std::string reference = "%M";
  spacePad(reference, 3);
  EXPECT_EQ(reference, " %M");
  spacePad(reference, 3);
  EXPECT_EQ(reference, " %M");

  const std::string kept = "7";
  EXPECT_EQ(spacePadded(kept, 3), "  7");
  EXPECT_EQ(kept, "7");
}

TEST(TextTest, UnderscoreIp) {
  EXPECT_EQ(underscoredIp("192.168.10.55"), "192_168_10_55");
  EXPECT_EQ(underscoredIp(""), "");
  EXPECT_EQ(underscoredIp("HOST"), "HOST");
}

// Blanks, tabs and CRs go from the end only; other characters stay.
TEST(TextTest, TrailingSpaceIsBlanksTabsAndCarriageReturns) {
  EXPECT_EQ(withoutTrailingSpace(" a b \t\r \r"), " a b");
  EXPECT_EQ(withoutTrailingSpace("<x/>\n"), "<x/>\n");
  EXPECT_EQ(withoutTrailingSpace(" \t\r"), "");
  EXPECT_EQ(withoutTrailingSpace(""), "");
}

TEST(TextTest, FindingIgnoringTheCaseOfAsciiLetters) {
  constexpr size_t npos = std::string_view::npos;
  struct Case {
    std::string_view text;
    std::string_view needle;
    size_t from;
    size_t found;
  };
  // Positions count from the start of the text, not from `from`: searching from 6 passes the match
  // at 5 and gives 13. An empty needle is found at `from` as long as that is not beyond the end,
  // so 3 works in "abc" and 4 does not.
  const Case cases[] = {
      {"x := %mw25 + %MW30", "%MW", 0, 5},
      {"x := %mw25 + %MW30", "%MW", 6, 13},
      {"x := %mw25 + %MW30", "%MW", 14, npos},
      {"%%%sW343", "%SW", 0, 2},      // a partial match just before
      {"ab%S", "%SW", 0, npos},       // cut off by the end
      {"a%SW", "%SW", 1, 1},          // at the very end
      {"%IW\\2.1", "%I\\", 0, npos},  // %IW is no %I reference
      {"Pump%i\\2.1", "%I\\", 0, 4},
      {"the Quick fox", "qUICK", 0, 4},  // a needle beginning with a letter
      {"xqq", "QQ", 2, npos},
      {"\xC4%mw1", "%MW", 0, 1},  // bytes above ASCII stay themselves
      {"\xE4", "\xC4", 0, npos},
      {"abc", "", 3, 3},
      {"abc", "", 4, npos},
      {"abc", "b", 9, npos},
      {"", "%", 0, npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findIgnoringCase(c.text, c.needle, c.from), c.found)
        << c.text << " " << c.needle << " " << c.from;
  }
  EXPECT_TRUE(equalIgnoringCase("UnitPro.XEF", "unitpro.xef"));
  EXPECT_FALSE(equalIgnoringCase("unitpro.xef", "unitpro.xe"));
  // The two differ only in bit 0x20, as the cases of a letter do, so folding that bit without a
  // letter check would make them equal.
  EXPECT_FALSE(equalIgnoringCase("[", "{"));  // 0x5B and 0x7B are no letters
}

TEST(NumberTest, ReadsTheDecimalNumberAtTheStartRoundedHalfEven) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Reading stops at the first character that cannot continue the number, and an exponent without
  // digits is dropped, so "1e" is 1. Leading blanks are skipped but a tab is not. Halves go to the
  // even neighbour, 2.5 to 2 and 3.5 to 4, and values outside int32_t become its nearest end.
  const Case cases[] = {
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"2.5", 2},
      {"3.5", 4},
      {"-2.5", -2},
      {"1e3", 1000},
      {"   42", 42},
      {"\t42", 0},
      {"2.6", 3},
      {"+7", 7},
      {"0x1F", 0},
      {"inf", 0},
      {"nan", 0},
      {".5", 0},
      {"1.5e1x", 15},
      {"1e", 1},
      {"-", 0},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
      {"1e400", 2147483647},
      {"7.", 7},
      {"-0", 0},
      {"00042", 42},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},
      {"999999999999999999", 2147483647},
      {"-1234567890123456789", -2147483647 - 1},
      {"000000000000000000000000000012", 12},
      {"12.0", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(readNumber(c.text), c.value) << c.text;
}

TEST(NumberTest, SaturatingSumsAndProductsAreExactUntilTheEndOfTheRange) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  struct Case {
    int64_t a;
    int64_t b;
    int64_t sum;
    int64_t product;
  };
  // The first product, 2^32 times 2^31 - 1, is 2^63 - 2^32 and still fits, so it must come out
  // exact. The lowest value times -1 would be 2^63, one too many, and gives the maximum.
  const Case cases[] = {
      {4294967296, 2147483647, 4294967296 + 2147483647, 9223372032559808512},
      {kMax, 1, kMax, kMax},
      {kMax, -1, kMax - 1, -kMax},
      {kMin, -1, kMin, kMax},
      {4294967296, -4294967296, 0, kMin},
      {-4294967296, -4294967296, -8589934592, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ(saturatingMultiply(c.a, c.b), c.product) << c.a << " x " << c.b;
  }
}

}  // namespace
}  // namespace common
