/*
 * Tests `putCellMarks`, which writes mark symbols found in the pixels over a table's OCR text, and
 * `putDashCells`, which turns a lone "一" repeated across cells into a dash. The marks grid lines
 * up with the table's rows and cells; `std::nullopt` leaves a cell as read. The line height is
 * passed in, and a mark's height against it decides whether the mark is written as a symbol or as
 * the capital letter it resembles. The column's own readings also steer the choice.
 */
#include "cell_marks.h"

#include <gtest/gtest.h>

namespace {

// Builds a table from cell strings, each cell with an empty box.
TableElement table(const std::vector<std::vector<std::string>>& rows) {
  TableElement t;
  for (const auto& row : rows) {
    std::vector<TextElement>& cells = t.rows.emplace_back();
    for (const std::string& text : row) cells.push_back({text, {}});
  }
  return t;
}

// Reads the transcripts back in row and cell order for comparison.
std::vector<std::vector<std::string>> texts(const TableElement& t) {
  std::vector<std::vector<std::string>> out;
  for (const auto& row : t.rows) {
    std::vector<std::string>& cells = out.emplace_back();
    for (const TextElement& cell : row) cells.push_back(cell.transcript);
  }
  return out;
}

// A mark `height` px high (the line is 21 px).
std::optional<CellMark> mark(const char* text, int height = 10) {
  // A square box from the origin; only its height matters to these tests.
  return CellMark{text, {0, 0, height, height}};
}

TEST(CellMarks, MarksReadAsLettersOrKanaBecomeTheMarks) {
  TableElement t = table({{"Format", "KIF", "CSA"},
                          {"from", "o", "ム(要相対逆算)"},
                          {"capture", "に3", "x"},
                          {"promote", "ムへ", "o"}});
  const CellMarks marks{{std::nullopt, std::nullopt, std::nullopt},
                        {std::nullopt, mark("○"), std::nullopt},
                        {std::nullopt, mark("×"), mark("×")},
                        {std::nullopt, mark("△", 17), mark("○")}};
  // With a 21 px line, 10 px marks are below capital size, so "o", "に3", "x" and "ムへ" all become
  // symbols. The 17 px triangle also becomes a symbol, as no capital looks like it. Unmarked cells
  // such as "ム(要相対逆算)" keep their text.
  putCellMarks(marks, 21, &t);
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"Format", "KIF", "CSA"},
                                                   {"from", "○", "ム(要相対逆算)"},
                                                   {"capture", "×", "×"},
                                                   {"promote", "△", "○"}}),
            texts(t));
}

TEST(CellMarks, CapitalsAreLettersHoweverReadAndACrossAloneInAColumnOfNamesStaysX) {
  // Korean tables write O and X as large as capitals, read as a digit, a
  // small letter or jamo; a column of names holds "x" among others, and no
  // ring or triangle.
  TableElement t = table({{"이름", "필수", "name"},
                          {"title", "O", "x"},
                          {"desc", "x", "y"},
                          {"link", "0ㅁ", "z"},
                          {"type", "0", "w"}});
  const CellMarks marks{{std::nullopt, std::nullopt, std::nullopt},
                        {std::nullopt, mark("○", 15), mark("×", 9)},
                        {std::nullopt, mark("×", 14), std::nullopt},
                        {std::nullopt, mark("○", 15), std::nullopt},
                        {std::nullopt, mark("○", 15), std::nullopt}};
  // Against a 21 px line, the 14–15 px marks are capital-sized, so "0ㅁ" and "0" become "O" and "x"
  // becomes "X". The 9 px cross beside the names stays the "x" it was read as.
  putCellMarks(marks, 21, &t);
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"이름", "필수", "name"},
                                                   {"title", "O", "x"},
                                                   {"desc", "X", "y"},
                                                   {"link", "O", "z"},
                                                   {"type", "O", "w"}}),
            texts(t));
}

TEST(CellMarks, ARingAsHighAsTheLineIsNoCapital) {
  // A Japanese font draws the ring a full em high, taller than any capital.
  TableElement t = table({{"name", "varargs"}, {"True()", "O"}, {"False()", "oO"}});
  const CellMarks marks{{std::nullopt, std::nullopt},
                        {std::nullopt, mark("○", 13)},
                        {std::nullopt, mark("○", 13)}};
  // A 13 px ring on a 14 px line is nearly the full line height, so it is written as "○" even
  // where read as "O" or "oO".
  putCellMarks(marks, 14, &t);
  EXPECT_EQ(std::vector<std::vector<std::string>>(
                {{"name", "varargs"}, {"True()", "○"}, {"False()", "○"}}),
            texts(t));
}

TEST(CellMarks, ARingTakesTheColumnsOwnReadingOfOne) {
  // A ring as large as a Han character, read "〇" once and "O" elsewhere.
  TableElement t = table({{"feat", "〇"}, {"fix", "O"}, {"docs", ""}});
  const CellMarks marks{{std::nullopt, mark("○", 23)}, {std::nullopt, mark("○", 23)},
                        {std::nullopt, std::nullopt}};
  // The ring fills the 23 px line, and the column already reads "〇" in one cell, so every ring
  // takes "〇". The empty cell without a mark stays empty.
  putCellMarks(marks, 23, &t);
  EXPECT_EQ(std::vector<std::vector<std::string>>({{"feat", "〇"}, {"fix", "〇"}, {"docs", ""}}),
            texts(t));
}

TEST(CellMarks, AOneReadInSeveralCellsIsTheDashOfNoValue) {
  TableElement dashes = table({{"参数", "默认值", "可选值"},
                               {"capture", "一", "一"},
                               {"fileName", "\"\"", "一二"}});
  // "一" alone in more than one cell becomes "—"; "一二" and the quoted empty string are not a lone
  // one and stay.
  putDashCells(&dashes);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"参数", "默认值", "可选值"},
                                                   {"capture", "—", "—"},
                                                   {"fileName", "\"\"", "一二"}}),
            texts(dashes));
  // A numeral written once is what it reads.
  TableElement numerals = table({{"数字", "读法"}, {"一", "yī"}, {"二", "èr"}});
  // Here "一" stands alone in only one cell, so it is kept as the numeral.
  putDashCells(&numerals);
  EXPECT_EQ("一", numerals.rows[1][0].transcript);
}

}  // namespace
