#include <algorithm>

#include "table_finder.h"

namespace {

class AlignedTables {
 public:
  explicit AlignedTables(PageState* state) : state_(*state), cardOf_(cardsOfLines()) {}

  // A table stands within one card: cards side by side (a form beside its
  // summary) are read apart, lest their rows make one table.
  std::vector<TableElement> run() {
    std::vector<int> cards = cardOf_;
    std::sort(cards.begin(), cards.end());
    cards.erase(std::unique(cards.begin(), cards.end()), cards.end());
    for (int card : cards) runIn(card);
    return std::move(tables_);
  }

 private:
  void runIn(int card) {
    card_ = card;
    std::vector<Row> rows = visualRows();
    size_t start = 0;
    while (start < rows.size()) {
      size_t end = start;
      while (end < rows.size() && rows[end].segments.size() >= 2 &&
             (end == start || (closeBelow(rows, end) && keepsColumns(rows[end - 1], rows[end])))) {
        ++end;
        // A row with an empty cell, or one the recognizer could not read,
        // goes on the table between full rows whose column it keeps to.
        const size_t next = end + 1;
        if (next < rows.size() && rows[end].segments.size() == 1 &&
            rows[next].segments.size() >= 2 && closeBelow(rows, end) && closeBelow(rows, next) &&
            inOneColumn(rows[end - 1], rows[end]) && inOneColumn(rows[next], rows[end])) {
          ++end;
        }
      }
      if (end - start >= 3 && looksTabular(rows, start, end)) {
        tableFromRows(rows, start, end);
        start = end;
      } else {
        start = std::max(end, start + 1);
      }
    }
  }

  // For each line, the card side by side with another that holds its
  // centre, or -1.
  std::vector<int> cardsOfLines() const {
    // Tabs and buttons side by side are a line high, and a card holds rows.
    constexpr int kLowestCard = 5;  // line heights
    std::vector<PixelRect> cards;
    for (const Panel& panel : state_.page.panels) {
      if (panel.box.height() >= kLowestCard * state_.lineHeight) cards.push_back(panel.box);
    }
    std::vector<PixelRect> beside;
    for (const PixelRect& card : cards) {
      if (std::any_of(cards.begin(), cards.end(), [&](const PixelRect& other) {
            return besideOnItsRow(card, other);
          })) {
        beside.push_back(card);
      }
    }
    std::vector<int> cardOf;
    for (const LayoutLine& line : state_.page.lines) {
      int card = -1;
      for (size_t c = 0; c < beside.size() && card < 0; ++c) {
        if (containsPoint(beside[c], line.box.midX(), line.box.midY())) card = static_cast<int>(c);
      }
      cardOf.push_back(card);
    }
    return cardOf;
  }

  struct Segment {
    PixelRect box;
    std::string text;
    int words = 0;
  };
  struct Row {
    std::vector<size_t> lines;
    std::vector<Segment> segments;
    PixelRect box;
  };

  // Lines side by side (recognizers often give each column its own block)
  // make one visual row; within it, wide gaps separate segments. Lines that
  // start with a bullet are list items, not cells, unless the mark is an
  // icon before the first of a row's three cells (a file list's).
  std::vector<Row> visualRows() const {
    std::vector<Row> rows = rowsOf({});
    std::vector<size_t> icons;
    for (size_t i = 0; i < state_.page.lines.size(); ++i) {
      const LayoutLine& line = state_.line(i);
      if (state_.used[i] || !line.glyph || line.words.empty()) continue;
      const bool cells = std::any_of(rows.begin(), rows.end(), [&](const Row& row) {
        const int lower = std::min(row.box.height(), line.box.height());
        return verticalOverlap(row.box, line.box) * 2 > lower && row.box.left > line.box.right &&
               row.segments.size() >= 2;
      });
      if (cells) icons.push_back(i);
    }
    return icons.empty() ? rows : rowsOf(icons);
  }

  // The rows of the free lines without a glyph, and of `icons`.
  std::vector<Row> rowsOf(const std::vector<size_t>& icons) const {
    std::vector<size_t> order;
    for (size_t i = 0; i < state_.page.lines.size(); ++i) {
      const bool icon = std::find(icons.begin(), icons.end(), i) != icons.end();
      const bool cell = !state_.line(i).glyph || icon;
      if (!state_.used[i] && !state_.line(i).words.empty() && cell && cardOf_[i] == card_) {
        order.push_back(i);
      }
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return state_.line(a).box.top < state_.line(b).box.top;
    });
    std::vector<Row> rows;
    for (size_t i : order) {
      const PixelRect& box = state_.line(i).box;
      if (!rows.empty()) {
        Row& last = rows.back();
        if (verticalOverlap(last.box, box) * 2 > std::min(last.box.height(), box.height())) {
          last.lines.push_back(i);
          last.box = unite(last.box, box);
          continue;
        }
      }
      rows.push_back({{i}, {}, box});
    }
    for (Row& row : rows) row.segments = segmentsOf(row, {});
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].segments.size() != 1) continue;
      const std::vector<int> starts = columnStartsBeside(rows, r);
      if (!starts.empty()) rows[r].segments = segmentsOf(rows[r], starts);
    }
    return rows;
  }

  // Where the second and later columns start in the rows just above and
  // below `r` that are cut into columns and start where `r` starts: a label
  // a little longer than the others comes closer to its value than a
  // column's gap, and its row parts at the column all the same.
  std::vector<int> columnStartsBeside(const std::vector<Row>& rows, size_t r) const {
    std::vector<int> starts;
    const int tolerance = std::max(3, state_.lineHeight / 3);
    const PixelRect& first = rows[r].segments.front().box;
    for (size_t n : {r - 1, r + 1}) {
      if (n >= rows.size() || rows[n].segments.size() < 2 ||
          std::abs(rows[n].segments.front().box.left - first.left) > tolerance ||
          !closeBelow(rows, std::max(n, r))) {
        continue;
      }
      for (size_t k = 1; k < rows[n].segments.size(); ++k) {
        starts.push_back(rows[n].segments[k].box.left);
      }
    }
    return starts;
  }

  // Rows of settings and forms stand further apart than lines of text.
  bool closeBelow(const std::vector<Row>& rows, size_t r) const {
    return rows[r].box.top - rows[r - 1].box.bottom <=
           3 * std::max(state_.lineHeight, rows[r - 1].box.height());
  }

  // No segment of either row reaches over two of the other: a line of prose
  // above or below a table spans its columns.
  static bool keepsColumns(const Row& above, const Row& next) {
    return !spansTwo(above, next) && !spansTwo(next, above);
  }

  // Whether a segment of `row` reaches over two of `other`.
  static bool spansTwo(const Row& row, const Row& other) {
    for (const Segment& s : row.segments) {
      const auto over = std::count_if(other.segments.begin(), other.segments.end(),
                                      [&](const Segment& a) {
                                        return std::min(a.box.right, s.box.right) >
                                               std::max(a.box.left, s.box.left);
                                      });
      if (over > 1) return true;
    }
    return false;
  }

  // A lone segment that starts where a segment of the full row above starts
  // and ends before the next one does: a cell, not a line of prose.
  bool inOneColumn(const Row& full, const Row& lone) const {
    const PixelRect& box = lone.segments.front().box;
    const int tolerance = std::max(3, state_.lineHeight / 3);
    const std::vector<Segment>& cells = full.segments;
    for (size_t c = 0; c < cells.size(); ++c) {
      if (std::abs(cells[c].box.left - box.left) > tolerance) continue;
      return c + 1 == cells.size() || box.right < cells[c + 1].box.left;
    }
    return false;
  }

  // `columnStarts`: where the rows beside it start columns; a word there
  // starts a segment though it stands only half a column's gap apart.
  std::vector<Segment> segmentsOf(const Row& row, const std::vector<int>& columnStarts) const {
    std::vector<LayoutWord> words;
    // A comma or stop right after a code span ends it; elsewhere such a
    // mark beside a value was a speck.
    std::vector<PixelRect> ending;
    for (size_t i : row.lines) {
      const std::vector<LayoutWord>& all = state_.line(i).words;
      const std::optional<Glyph>& icon = state_.line(i).glyph;
      const size_t first = icon && wordIsGlyph(all.front(), *icon, state_.lineHeight) ? 1 : 0;
      for (size_t k = first; k < all.size(); ++k) {
        const std::vector<Panel>& panels = state_.page.panels;
        const bool ends = followsCodeSpan(all, k, panels) &&
                          punctuatesWord(all, k, state_.lineHeight / 2, panels);
        if (!isNoiseOn(state_, all[k]) || ends || separatesWords(all, k, state_.lineHeight)) {
          words.push_back(all[k]);
          if (ends) ending.push_back(all[k].box);
        }
      }
    }
    std::sort(words.begin(), words.end(),
              [](const LayoutWord& a, const LayoutWord& b) { return a.box.left < b.box.left; });
    // Word spaces are about a third of the line height; columns far more.
    // A row is as high as its tallest word box, which a slash or a misread
    // mark can stretch: the row's type is as high as most of its words, or
    // as the page's lines where those are higher.
    std::vector<int> heights;
    for (const LayoutWord& word : words) heights.push_back(word.box.height());
    const int type = std::min(row.box.height(), std::max(median(heights), state_.lineHeight));
    const int gap = std::max(8, type * 6 / 5);
    std::vector<Segment> segments;
    // Where a cell starts with a sign ("< 0.1ms"), the column starts at its
    // word: a sign misread wide ("=<") does not bridge the gap before it.
    int wordLeft = 0;
    const int tolerance = std::max(3, state_.lineHeight / 3);
    for (size_t i = 0; i < words.size(); ++i) {
      const LayoutWord& word = words[i];
      // Only a sign that stands apart from the word before it, and close
      // to the word after it.
      const bool signFirst = isSign(word.text) && i + 1 < words.size() &&
                             word.box.left - wordLeft > gap / 2 &&
                             words[i + 1].box.left - word.box.right <= gap / 2;
      const int left = signFirst ? words[i + 1].box.left : word.box.left;
      const bool atColumn =
          left - wordLeft > gap / 2 &&
          std::any_of(columnStarts.begin(), columnStarts.end(),
                      [&](int start) { return std::abs(start - left) <= tolerance; });
      if (segments.empty() || left - wordLeft > gap || atColumn) {
        segments.push_back({word.box, word.text, 1});
      } else {
        Segment& s = segments.back();
        s.box = unite(s.box, word.box);
        const bool glued = std::find(ending.begin(), ending.end(), word.box) != ending.end();
        s.text += (glued ? "" : " ") + word.text;
        ++s.words;
      }
      wordLeft = signFirst ? words[i + 1].box.left : word.box.right;
    }
    return segments;
  }

  static bool isSign(const std::string& word) {
    return word.size() <= 3 && std::none_of(word.begin(), word.end(), [](unsigned char c) {
             return std::isalnum(c) || c >= 0x80;
           });
  }

  // Short cells in some column, as tables have (names, keys, numbers); two
  // columns of prose have long ones side by side.
  static bool looksTabular(const std::vector<Row>& rows, size_t start, size_t end) {
    std::vector<int> shortest;
    for (size_t r = start; r < end; ++r) {
      int words = 1 << 20;
      for (const Segment& s : rows[r].segments) words = std::min(words, s.words);
      shortest.push_back(words);
    }
    return median(shortest) <= 4 && !twoLineEntries(rows, start, end) &&
           !numberedItems(rows, start, end);
  }

  // Rows of two segments whose first is a number with its stop ("3.",
  // "4)") in every row: a numbered list whose numbers the recognizer read
  // apart from their text.
  static bool numberedItems(const std::vector<Row>& rows, size_t start, size_t end) {
    return std::all_of(rows.begin() + start, rows.begin() + end, [](const Row& row) {
      if (row.segments.size() != 2) return false;
      const std::string& first = row.segments.front().text;
      const size_t digits = first.find_first_not_of("0123456789");
      return digits > 0 && digits != std::string::npos && digits <= 3 && digits + 1 == first.size() &&
             (first[digits] == '.' || first[digits] == ')');
    });
  }

  // Rows that alternate, a full one over one segment at its first column's
  // left, are entries of two lines (a conversation list: a name and its
  // time over a preview); a table's wrapped cells come now and then. A
  // lone row goes on a table only before a full one, so the last entry's
  // second line is left below.
  static bool twoLineEntries(const std::vector<Row>& rows, size_t start, size_t end) {
    // Three entries at least: one empty cell is no pattern.
    if (end - start < 5) return false;
    for (size_t r = start; r < end; r += 2) {
      if (rows[r].segments.size() < 2) return false;
      if (r + 1 == end) break;
      const Row& lone = rows[r + 1];
      const PixelRect& first = rows[r].segments.front().box;
      if (lone.segments.size() != 1 ||
          std::abs(lone.segments.front().box.left - first.left) * 2 > first.height()) {
        return false;
      }
    }
    return true;
  }

  void tableFromRows(const std::vector<Row>& rows, size_t start, size_t end) {
    // Columns: the x ranges of the segments, merged where they overlap.
    std::vector<std::pair<int, int>> columns;
    for (size_t r = start; r < end; ++r) {
      for (const Segment& s : rows[r].segments) columns.emplace_back(s.box.left, s.box.right);
    }
    std::sort(columns.begin(), columns.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& c : columns) {
      if (!merged.empty() && c.first <= merged.back().second) {
        merged.back().second = std::max(merged.back().second, c.second);
      } else {
        merged.push_back(c);
      }
    }
    TableElement table;
    PixelRect area = rows[start].box;
    for (size_t r = start; r < end; ++r) {
      area = unite(area, rows[r].box);
      std::vector<TextElement> cells(merged.size());
      for (size_t c = 0; c < merged.size(); ++c) {
        cells[c].region = state_.normalized(
            {merged[c].first, rows[r].box.top, merged[c].second, rows[r].box.bottom});
      }
      for (const Segment& s : rows[r].segments) {
        for (size_t c = 0; c < merged.size(); ++c) {
          if (s.box.left >= merged[c].first && s.box.right <= merged[c].second) {
            std::string& text = cells[c].transcript;
            text += (text.empty() ? "" : " ") + s.text;
          }
        }
      }
      table.rows.push_back(std::move(cells));
      for (size_t i : rows[r].lines) state_.used[i] = true;
    }
    table.region = state_.normalized(area);
    tables_.push_back(std::move(table));
  }

  PageState& state_;
  const std::vector<int> cardOf_;
  int card_ = -1;  // the card whose lines are read now
  std::vector<TableElement> tables_;
};

}  // namespace

std::vector<TableElement> findAlignedTables(PageState* state) { return AlignedTables(state).run(); }
