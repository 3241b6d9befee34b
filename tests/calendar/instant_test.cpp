/*
 * Tests that parseInstant reads internet date-time text with a `Z` or `±hh:mm` offset and up to
 * nine fraction digits, and refuses every other shape, invalid date or out-of-range field. They
 * also test that the whole-second formatter writes UTC text that reads back to the same instant,
 * and that `append` adds to the string it is given. `kExample` is the instant most cases are
 * measured against.
 */
#include "instant.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// Writes and reads whole seconds only; it is also the formatter under test in the writer tests.
const InstantFormatter iso{kInternetDateTime};
const InstantFormatter isoFractional{kInternetDateTime | kFractionalSeconds};

// Both formatters go to parseInstant, so text with or without a fraction is expected to read.
std::optional<Instant> parse(const std::string& text) {
  return parseInstant(text, iso, isoFractional);
}

// 2024-03-05 14:30:00 UTC.
const Instant kExample = sys_days{2024y / March / 5} + 14h + 30min;

TEST(ParseInstant, AcceptedForms) {
  // Offsets are subtracted to reach UTC, e.g. 09:00 at -05:30 is 09:00 + 5:30 = 14:30Z. Fraction
  // digits past the sixth are dropped, not rounded: .123456789 gives 123456 µs.
  struct Case {
    const char* text;
    Instant expected;
  } cases[] = {
      {"2024-03-05T14:30:00Z", kExample},
      {"2024-03-05T15:30:00+01:00", kExample},
      {"2024-03-05T09:00:00-05:30", kExample},
      {"2024-03-05T14:30:00.250Z", kExample + 250ms},
      {"2024-03-05T14:30:00.2Z", kExample + 200ms},
      {"2024-03-05T14:30:00.25Z", kExample + 250ms},
      {"2024-03-05T14:30:00.123456789Z", kExample + 123456us},
      {"2024-02-29T00:00:00Z", sys_days{2024y / February / 29}},
      {"1969-12-31T23:59:59Z", Instant{} - 1s},
      {"0000-01-01T00:00:00Z", sys_days{0y / January / 1}},
  };
  for (const Case& c : cases) {
    auto instant = parse(c.text);
    ASSERT_TRUE(instant) << c.text;
    EXPECT_EQ(c.expected, *instant) << c.text;
  }
}

// Refused are lowercase `t` or `z`, a missing seconds field, offsets without a colon or minutes,
// an empty or ten-digit fraction, surrounding spaces, an invalid date or field (including second
// 60), a signed year, a week date and full-width digits.
TEST(ParseInstant, RefusedForms) {
  for (const char* text :
       {"", "2024-03-05", "2024-03-05T14:30:00", "2024-03-05 14:30:00Z", "2024-03-05t14:30:00Z",
        "2024-03-05T14:30:00z", "2024-03-05T14:30Z", "2024-03-05T14:30:00+0100",
        "2024-03-05T14:30:00+01", "2024-03-05T14:30:00.Z", "2024-03-05T14:30:00.1234567890Z",
        " 2024-03-05T14:30:00Z", "2024-03-05T14:30:00Z ", "2023-02-29T00:00:00Z",
        "2024-13-01T00:00:00Z", "2024-03-05T24:00:00Z", "2024-03-05T14:60:00Z",
        "2024-03-05T14:30:60Z", "2024-03-05T14:30:00+24:00", "+2024-03-05T14:30:00Z",
        "2024-W10-2T14:30:00Z", "２０２４-03-05T14:30:00Z"}) {
    EXPECT_FALSE(parse(text)) << text;
  }
}

TEST(IsoWriter, WholeSecondsInUtcAndReadBack) {
  EXPECT_EQ("2024-03-05T14:30:00Z", iso.write(kExample));
  // The written time is truncated to the second: 999999 µs past 14:30:00 still writes `:00`.
  EXPECT_EQ("2024-03-05T14:30:00Z", iso.write(kExample + 999999us));
  // Truncation goes toward the earlier second, not toward zero: one microsecond before the epoch
  // writes 23:59:59 of the day before.
  EXPECT_EQ("1969-12-31T23:59:59Z", iso.write(Instant{} - 1us));
  for (Instant instant : std::vector<Instant>{kExample, Instant{},
                                             sys_days{2038y / January / 19} + 3h + 14min + 8s,
                                             sys_days{9999y / December / 31} + 23h + 59min + 59s}) {
    // `Instant{} + 1s` is in none of the listed instants, so a failed parse fails the comparison.
    EXPECT_EQ(instant, parse(iso.write(instant)).value_or(Instant{} + 1s));
  }
}

TEST(IsoWriter, EveryDigitInPlaceAtTheEndsOfTheFourDigitYears) {
  EXPECT_EQ("0000-01-01T00:00:00Z", iso.write(sys_days{0y / January / 1}));
  EXPECT_EQ("0987-06-05T04:03:02Z", iso.write(sys_days{987y / June / 5} + 4h + 3min + 2s));
  EXPECT_EQ("9999-12-31T23:59:59Z", iso.write(sys_days{9999y / December / 31} + 23h + 59min + 59s));
  // A year past 9999 takes a fifth digit instead of being refused.
  EXPECT_EQ("10000-01-01T00:00:00Z", iso.write(sys_days{10000y / January / 1}));
  // Year -1 is written as a sign and three digits.
  EXPECT_EQ("-001-12-31T23:59:59Z", iso.write(sys_days{0y / January / 1} - 1s));
}

TEST(IsoWriter, AppendedAfterWhatTheTextHolds) {
  std::string text = "{\"start\":\"";
  // The text already in the string stays in front of what is appended.
  iso.append(sys_days{987y / June / 5} + 4h + 3min + 2s, &text);
  text += "\",";
  iso.append(sys_days{10000y / January / 1}, &text);
  EXPECT_EQ("{\"start\":\"0987-06-05T04:03:02Z\",10000-01-01T00:00:00Z", text);
}

}  // namespace
