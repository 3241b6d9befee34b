/*
 * Checks how markerTypeOf sorts single words into list-marker kinds, and how isMisreadBullet flags
 * glyphs that may be misread bullets. The two are tested apart: markerTypeOf must reject every
 * misread-bullet candidate.
 */
#include "list_markers.h"

#include <gtest/gtest.h>

namespace {

TEST(ListMarkers, KindsOfMarkers) {
  using M = MarkerType;
  // A type of nullopt means the word must not be a marker at all, for example "1234." or "a,".
  struct Case {
    const char* word;
    std::optional<MarkerType> type;
  } cases[] = {
      {"•", M::bullet},       {"◦", M::hollowBullet},    {"▪", M::squareBullet},
      {"‣", M::triangleBullet}, {"●", M::bullet},
      {"-", M::hyphen},       {"–", M::hyphen},          {"—", M::hyphen},
      {"*", M::asterisk},     {"1.", M::decimal},        {"12)", M::decimal},
      {"(3)", M::decimal},    {"a.", M::lowercaseLatin}, {"b)", M::lowercaseLatin},
      {"(c)", M::lowercaseLatin}, {"B.", M::uppercaseLatin}, {"iv.", M::lowercaseRoman},
      {"i)", M::lowercaseRoman},  {"XII.", M::uppercaseRoman}, {"①", M::decorativeDecimal},
      {"❶", M::decorativeDecimal}, {"1.2", M::compositeDecimal}, {"2.3.1.", M::compositeDecimal},
      {"Hello", std::nullopt}, {"1999", std::nullopt}, {"ab.", std::nullopt},
      {"1.", M::decimal},     {"", std::nullopt},        {"1..2", std::nullopt},
      {"(1", std::nullopt},   {"1234.", std::nullopt},   {".", std::nullopt},
      {"4,", M::decimal},     {"3、", M::decimal},       {"2．", M::decimal},
      {"4，", M::decimal},    {"1.，", M::decimal},      {"，", std::nullopt},
      {"1234，", std::nullopt}, {"a,", std::nullopt},    {"e", std::nullopt},
  };
  for (const Case& c : cases) {
    auto type = markerTypeOf(c.word);
    // Presence is compared first, so a word that is wrongly accepted or wrongly rejected is
    // reported together with the word itself.
    EXPECT_EQ(c.type.has_value(), type.has_value()) << c.word;
    if (c.type && type) {
      // The kinds are cast to int so that a mismatch prints as two readable numbers.
      EXPECT_EQ(static_cast<int>(*c.type), static_cast<int>(*type)) << c.word;
    }
  }
}

TEST(ListMarkers, MisreadBulletsAreOnlyCandidates) {
  // Each of these single glyphs is a bullet candidate, yet markerTypeOf still gives no marker kind
  // for it.
  for (const char* word : {"+", "°", "©", "e", "o", "«"}) {
    EXPECT_TRUE(isMisreadBullet(word)) << word;
    EXPECT_FALSE(markerTypeOf(word)) << word;
  }
  // A multi-character word is not a candidate, and neither is a genuine bullet.
  EXPECT_FALSE(isMisreadBullet("eo"));
  EXPECT_FALSE(isMisreadBullet("•"));
}

}  // namespace
