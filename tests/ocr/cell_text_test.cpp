#include "cell_text.h"

#include <gtest/gtest.h>

namespace {

// A row of `text` at `top`, from `left` to `right` (rows are 16 px high).
LayoutWord row(const char* text, int left, int right, int top) {
  return {text, {left, top, right, top + 16}};
}

TEST(CellText, RowsTopToBottomAndPiecesLeftToRight) {
  // The page's columns may give a cell's lines in any order.
  const std::vector<LayoutWord> parts{row("bottom", 10, 60, 40), row("right", 70, 110, 20),
                                      row("left", 10, 50, 20)};
  EXPECT_EQ("left right\nbottom", linesInOrder(parts, 110));
}

TEST(CellText, AWordBrokenToFitItsColumnIsOneWord) {
  // "Require" fills the column (7 characters of 8 px): the rest ran on.
  EXPECT_EQ("Required", linesInOrder({row("Require", 10, 66, 0), row("d", 10, 18, 20)}, 70));
  // Broken twice.
  EXPECT_EQ("ReactNode", linesInOrder({row("Reac", 10, 42, 0), row("tNod", 10, 44, 20),
                                       row("e", 10, 18, 40)},
                                      44));
}

TEST(CellText, AWrapAtASpaceKeepsItsLineFeed) {
  // Short of the column's reach by more than a character: the next word
  // did not fit.
  EXPECT_EQ("Default\nValue", linesInOrder({row("Default", 10, 66, 0), row("Value", 10, 50, 20)}, 90));
  // A column as narrow as its widest word: a capital starts the next word.
  EXPECT_EQ("BREAKING\nCHANGE",
            linesInOrder({row("BREAKING", 10, 74, 0), row("CHANGE", 10, 60, 20)}, 74));
  // Two words fill the column: a word broken to fit is a row by itself.
  EXPECT_EQ("left, top\nbottom",
            linesInOrder({row("left, top", 10, 82, 0), row("bottom", 10, 58, 20)}, 82));
  // What goes on is no letter, or the row ends in none.
  EXPECT_EQ("0.13, 0.25,\n0.25]", linesInOrder({row("0.13, 0.25,", 10, 98, 0), row("0.25]", 10, 50, 20)}, 98));
  EXPECT_EQ("Formatte\n(x)", linesInOrder({row("Formatte", 10, 74, 0), row("(x)", 10, 34, 20)}, 74));
  // Korean lines break between syllables, word or not: only a syllable
  // alone on its row is surely a piece of a word.
  EXPECT_EQ("콜백함\n수입니다", linesInOrder({row("콜백함", 10, 58, 0), row("수입니다", 10, 74, 20)}, 74));
}

TEST(CellText, ChineseAndJapaneseRowsGoOnWithoutABreak) {
  EXPECT_EQ("支持版本", linesInOrder({row("支持", 10, 40, 0), row("版本", 10, 40, 20)}, 40));
  EXPECT_EQ("上記に該当しないもの。",
            linesInOrder({row("上記に該当しな", 10, 120, 0), row("いもの。", 10, 70, 20)}, 120));
  EXPECT_EQ("辞書ベース", linesInOrder({row("辞書ベ", 10, 70, 0), row("ース", 10, 50, 20)}, 70));
  // Between Latin and Han text the break stays.
  EXPECT_EQ("node\n支持", linesInOrder({row("node", 10, 40, 0), row("支持", 10, 40, 20)}, 40));
}

TEST(CellText, AKoreanSyllableAloneOnItsRowIsAPieceOfAWord) {
  EXPECT_EQ("필수", linesInOrder({row("필", 10, 26, 0), row("수", 10, 26, 20)}, 26));
  EXPECT_EQ("콜백함수입니다.",
            linesInOrder({row("콜백함수입니", 10, 106, 0), row("다.", 10, 34, 20)}, 106));
}

TEST(CellText, ALineBrokenAfterAHyphenGoesOnWithoutASpace) {
  EXPECT_EQ("cnchar-poly", linesInOrder({row("cnchar-", 10, 60, 0), row("poly", 10, 40, 20)}, 90));
  // A dash standing alone, or a row of dashes, is no broken word.
  EXPECT_EQ("a -\nb", linesInOrder({row("a -", 10, 40, 0), row("b", 10, 18, 20)}, 90));
  EXPECT_EQ("--\nnone", linesInOrder({row("--", 10, 26, 0), row("none", 10, 42, 20)}, 90));
  // A hyphen alone on its row, or one before no letter.
  EXPECT_EQ("-\nnone", linesInOrder({row("-", 10, 18, 0), row("none", 10, 42, 20)}, 90));
  EXPECT_EQ("cnchar-\n(x)", linesInOrder({row("cnchar-", 10, 60, 0), row("(x)", 10, 34, 20)}, 90));
}

}  // namespace
