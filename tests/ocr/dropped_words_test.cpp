#include "dropped_words.h"

#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include "leptonica_image.h"

namespace {

constexpr int kTop = 20, kLine = 20;  // the made-up line's top and height

PixPtr blankInk() {
  PixPtr ink(pixCreate(600, 80, 1));
  pixClearAll(ink.get());
  return ink;
}

PixelRect mark(Pix* ink, int left, int top, int width, int height) {
  BOX* box = boxCreate(left, top, width, height);
  pixSetInRect(ink, box);
  boxDestroy(&box);
  return {left, top, left + width, top + height};
}

// A square glyph of two strokes apart, as Hangul's 수 is drawn: its strokes
// are one run.
PixelRect glyph(Pix* ink, int left) {
  mark(ink, left, kTop + 3, 14, 6);
  mark(ink, left + 2, kTop + 12, 10, 5);
  return {left, kTop + 3, left + 14, kTop + 17};
}

const PixelRect kLineBox{10, kTop, 400, kTop + kLine};

TEST(UncoveredInk, AWordBetweenWordsThatNoWordCovers) {
  PixPtr ink = blankInk();
  const PixelRect first = mark(ink.get(), 10, kTop + 3, 60, 14);
  const PixelRect dropped = glyph(ink.get(), 90);
  const PixelRect last = mark(ink.get(), 130, kTop + 3, 80, 14);
  const std::vector<PixelRect> runs = uncoveredInk(ink.get(), kLineBox, {first, last});
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ(dropped, runs[0]);
}

TEST(UncoveredInk, AWordAsHighAsItsNeighboursInALineOneTallWordStretched) {
  // A header line 40 px high because one word's box is ("type"); the words
  // read, and the one dropped, are 12 px high. A mark as low stays out where
  // no single word stretched the line.
  PixPtr ink(pixCreate(600, 80, 1));
  pixClearAll(ink.get());
  const PixelRect line{10, 10, 400, 50};
  const PixelRect ios = mark(ink.get(), 10, 24, 30, 12);
  const PixelRect dropped = mark(ink.get(), 70, 24, 70, 12);
  const PixelRect type = mark(ink.get(), 170, 10, 40, 40);
  const PixelRect description = mark(ink.get(), 240, 24, 100, 12);
  const std::vector<PixelRect> runs = uncoveredInk(ink.get(), line, {ios, type, description});
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ(dropped, runs[0]);
  const PixelRect tall = mark(ink.get(), 360, 10, 30, 40);
  EXPECT_TRUE(uncoveredInk(ink.get(), line, {ios, type, description, tall}).empty());
}

TEST(UncoveredInk, WhatBelongsToAWordOrIsNoWordIsLeft) {
  PixPtr ink = blankInk();
  const PixelRect word = mark(ink.get(), 40, kTop + 3, 60, 14);
  // A letter's overhang just past its word's box, a full stop, a thin
  // stroke (a separator) and a bullet before the first word.
  mark(ink.get(), 100, kTop + 3, 3, 14);
  mark(ink.get(), 140, kTop + 14, 3, 3);
  mark(ink.get(), 200, kTop + 1, 2, 18);
  mark(ink.get(), 14, kTop + 5, 10, 10);
  EXPECT_TRUE(uncoveredInk(ink.get(), kLineBox, {word}).empty());
  // A line without words has nothing to compare with.
  EXPECT_TRUE(uncoveredInk(ink.get(), kLineBox, {}).empty());
}

TEST(UncoveredInk, AWordBeforeTheFirstWordAndAtTheEnd) {
  PixPtr ink = blankInk();
  // The recognizer may drop a line's first words ("26. 丰富的"): a run wider
  // than a glyph before the first word is text, not a bullet.
  const PixelRect lead = mark(ink.get(), 12, kTop + 3, 40, 14);
  const PixelRect word = mark(ink.get(), 70, kTop + 3, 60, 14);
  const PixelRect end = glyph(ink.get(), 300);
  const std::vector<PixelRect> runs = uncoveredInk(ink.get(), kLineBox, {word});
  ASSERT_EQ(2u, runs.size());
  EXPECT_EQ(lead, runs[0]);
  EXPECT_EQ(end, runs[1]);
}

TEST(UncoveredInk, ANumberLeftOutOfTheLinesBoxButNotANeighboursWord) {
  PixPtr ink = blankInk();
  // The layout's box starts after the item's number ("26" of "26. 丰富的"),
  // which stands taller than a bullet; the cell to the left is another
  // line's, whose words cover it.
  const PixelRect line{100, kTop, 400, kTop + kLine};
  const PixelRect neighbour = mark(ink.get(), 60, kTop + 3, 24, 14);
  const PixelRect number = mark(ink.get(), 88, kTop + 3, 12, 14);
  const PixelRect word = mark(ink.get(), 106, kTop + 3, 60, 14);
  const std::vector<PixelRect> runs = uncoveredInk(ink.get(), line, {word}, {neighbour});
  ASSERT_EQ(1u, runs.size());
  EXPECT_EQ(number, runs[0]);
  // Without the neighbour's words, its ink would be taken for this line's.
  const std::vector<PixelRect> taken = uncoveredInk(ink.get(), line, {word});
  ASSERT_EQ(1u, taken.size());
  EXPECT_LT(taken[0].left, number.left);
}

}  // namespace
