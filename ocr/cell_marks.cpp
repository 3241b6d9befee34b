#include "cell_marks.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// Capitals stand this many tenths of a line high and more (measured 0.67-0.71
// for O and X); the marks of Japanese fonts about 0.48, or a full em (0.93).
constexpr int kCapitalTenths = 6;
constexpr int kTallerThanCapitalsTenths = 8;

bool isAsciiAlphanumeric(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isalnum(c); });
}

}  // namespace

void putCellMarks(const CellMarks& marks, int lineHeight, TableElement* table) {
  std::map<size_t, std::string> ringOf;   // a column's own reading of a ring
  std::map<size_t, bool> gradesWithMarks;  // a column holding rings or triangles
  for (size_t r = 0; r < table->rows.size() && r < marks.size(); ++r) {
    for (size_t c = 0; c < table->rows[r].size(); ++c) {
      const std::string& text = table->rows[r][c].transcript;
      if (text == "〇" || text == "○") ringOf.emplace(c, text);
      const std::optional<CellMark>& mark = c < marks[r].size() ? marks[r][c] : std::nullopt;
      if (mark && mark->text != "×") gradesWithMarks[c] = true;
    }
  }
  for (size_t r = 0; r < table->rows.size() && r < marks.size(); ++r) {
    for (size_t c = 0; c < table->rows[r].size() && c < marks[r].size(); ++c) {
      if (!marks[r][c]) continue;
      const CellMark& mark = *marks[r][c];
      std::string& text = table->rows[r][c].transcript;
      const bool letter = isAsciiAlphanumeric(text);
      const int tenths = mark.box.height() * 10;
      const bool capital =
          tenths >= lineHeight * kCapitalTenths && tenths < lineHeight * kTallerThanCapitalsTenths;
      if (mark.text == "○" && ringOf.count(c)) {
        text = ringOf[c];
      } else if (mark.text == "△") {
        text = mark.text;
      } else if (capital) {
        // As high as a capital, it is one, however read ("0", "x").
        static const std::string ring = "O", cross = "X";
        text = mark.text == "○" ? ring : cross;
      } else if (!letter || mark.text == "○" || gradesWithMarks[c]) {
        text = mark.text;
      }
    }
  }
}

void putDashCells(TableElement* table) {
  static const std::string one = "一", dash = "—";
  std::vector<std::string*> ones;
  for (auto& row : table->rows) {
    for (TextElement& cell : row) {
      if (cell.transcript == one) ones.push_back(&cell.transcript);
    }
  }
  if (ones.size() < 2) return;
  for (std::string* text : ones) *text = dash;
}
