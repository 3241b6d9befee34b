#include "table_finder.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "body_type.h"
#include "cell_text.h"

namespace {

// A header row is at most this many line heights high: three wrapped lines.
constexpr int kTallestHeader = 5;
// A tinted row is at most this many line heights high: a result card's two
// lines of text in its padding.
constexpr int kTallestBand = 6;

std::vector<int> distinct(std::vector<int> values, int tolerance) {
  std::sort(values.begin(), values.end());
  std::vector<int> kept;
  for (int v : values) {
    if (kept.empty() || v - kept.back() > tolerance) kept.push_back(v);
  }
  return kept;
}

class RuledTables {
 public:
  explicit RuledTables(PageState* state)
      : state_(*state),
        tolerance_(std::max(3, state->lineHeight / 3)),
        body_(bodyTypeOf(state->page)) {}

  std::vector<TableElement> run() {
    grids();
    rowRuled();
    zebra();
    return std::move(tables_);
  }

 private:
  // ---- Grids: at least two horizontal and two vertical rules that cross.

  void grids() {
    // A grid of one column is a box or a card: its rows are found between its rules.
    for (const RuleGrid& grid :
         ruleGrids(state_.page.horizontalRules, state_.page.verticalRules, tolerance_)) {
      if (grid.xs.size() < 3) continue;
      if (!isSchedule(grid)) {
        add(grid.xs, grid.ys);
      } else {
        // Its rules rule no other table; its lines are left free.
        areas_.push_back({grid.xs.front(), grid.ys.front(), grid.xs.back(), grid.ys.back()});
      }
    }
  }

  // A calendar's week is ruled as a grid, but its events are blocks tinted
  // in a day's column that run across the hours' rules: no cells, and
  // their text is read block by block.
  bool isSchedule(const RuleGrid& grid) const {
    constexpr int kFewestBlocks = 2;
    int across = 0;
    for (const Panel& panel : state_.page.panels) {
      const PixelRect& p = panel.box;
      bool inColumn = false;
      for (size_t c = 0; c + 1 < grid.xs.size(); ++c) {
        const int left = grid.xs[c], right = grid.xs[c + 1];
        inColumn = inColumn || (p.left >= left - tolerance_ && p.right <= right + tolerance_ &&
                                p.width() * 2 >= right - left);
      }
      const bool runsAcross = std::any_of(grid.ys.begin(), grid.ys.end(), [&](int y) {
        return p.top + tolerance_ < y && y < p.bottom - tolerance_;
      });
      across += inColumn && runsAcross;
    }
    return across >= kFewestBlocks;
  }

  // ---- Rules between rows only: a stack of rules of one width, close
  // together, over at least two columns. The header often has no rule above.

  void rowRuled() {
    std::vector<PixelRect> rules = freeRules(state_.page.horizontalRules);
    // A card (a panel with rules across it) is ruled at its edges too, and
    // its table ends with it.
    std::vector<PixelRect> cardBottoms;
    for (const Panel& panel : state_.page.panels) {
      if (!ruledAcross(panel.box, rules)) continue;
      const PixelRect& p = panel.box;
      // The card's own border, where it is drawn, is its edges.
      std::erase_if(rules, [&](const PixelRect& rule) {
        return (std::abs(rule.midY() - p.top) <= 2 * tolerance_ ||
                std::abs(rule.midY() - p.bottom) <= 2 * tolerance_) &&
               rule.left >= p.left - 2 * tolerance_ && rule.right <= p.right + 2 * tolerance_;
      });
      rules.push_back({p.left, p.top, p.right, p.top + 1});
      rules.push_back({p.left, p.bottom - 1, p.right, p.bottom});
      cardBottoms.push_back(rules.back());
    }
    addSelectedRows(&rules);
    std::sort(rules.begin(), rules.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.top < b.top; });
    // Rows may hold paragraphs; a rule of another width between two ends the table.
    rules_ = rules;
    stacks(rules, 20 * state_.lineHeight, true, [&](const std::vector<PixelRect>& stack) {
      std::vector<PixelRect> part;
      for (const PixelRect& rule : stack) {
        // The bottom rule of a table above whose rows only space parts.
        if (std::find(bottoms_.begin(), bottoms_.end(), rule) != bottoms_.end()) continue;
        if (!part.empty() &&
            (headsAnotherTable(part.back(), rule) || headingBetween(part.back(), rule))) {
          rowRuledTable(part, false);
          part.clear();
        }
        part.push_back(rule);
        if (std::find(cardBottoms.begin(), cardBottoms.end(), rule) != cardBottoms.end()) {
          rowRuledTable(part, true);
          part.clear();
        }
      }
      rowRuledTable(part, false);
    });
  }

  // A selected row is filled, and its fill hides the rules at its edges: a
  // panel as wide as the rules, a row's height below one and above the
  // next, draws them.
  void addSelectedRows(std::vector<PixelRect>* rules) const {
    const std::vector<PixelRect> drawn = *rules;
    auto evenGap = [&](int gap, int height) { return std::abs(gap - height) * 10 <= 3 * height; };
    for (const Panel& panel : state_.page.panels) {
      const PixelRect& p = panel.box;
      bool above = false, below = false;
      for (const PixelRect& rule : drawn) {
        if (!sameSpan(rule, p)) continue;
        above = above || evenGap(p.top - rule.midY(), p.height());
        below = below || evenGap(rule.midY() - p.bottom, p.height());
      }
      if (!above || !below) continue;
      rules->push_back({p.left, p.top, p.right, p.top + 1});
      rules->push_back({p.left, p.bottom - 1, p.right, p.bottom});
    }
  }

  // Rules, bands and panels of one table start and end at the same x.
  bool sameSpan(const PixelRect& a, const PixelRect& b) const {
    return std::abs(a.left - b.left) <= 2 * tolerance_ && std::abs(a.right - b.right) <= 2 * tolerance_;
  }

  bool ruledAcross(const PixelRect& panel, const std::vector<PixelRect>& rules) const {
    return std::any_of(rules.begin(), rules.end(), [&](const PixelRect& rule) {
      return sameSpan(rule, panel) && rule.midY() > panel.top &&
             rule.midY() < panel.bottom;
    });
  }

  // The table between the rules of `stack`, with the header row above the
  // first rule unless the table is a card's.
  void rowRuledTable(const std::vector<PixelRect>& stack, bool card) {
    // Every rule of it was the bottom of a table above.
    if (stack.empty()) return;
    std::vector<int> ys;
    for (const PixelRect& rule : stack) ys.push_back(rule.midY());
    ys = distinct(ys, tolerance_);
    // A tinted header under the first rule (a heading's underline, or the
    // table's top edge), with no rule of its own below, is the first row,
    // parted from the rows below by its tint's edge alone; what stands
    // between the rule and the tint is no part of the table.
    if (const Panel* under = card ? nullptr : bandUnder(stack.front(), ys)) {
      ys.front() = under->box.bottom;
      ys.insert(ys.begin(), under->box.top);
      const PixelRect area{stack.front().left, ys.front(), stack.front().right, ys.back()};
      const std::vector<int> xs =
          headedColumns(columnEdges(state_, area, gapWidth()), ys[0], ys[1]);
      // The row under a header has cells side by side; under a code block
      // before a section stands its heading alone.
      if (xs.size() >= 3 && everyBandHasText(xs, ys) && cellsWithText(xs, ys[1], ys[2]) >= 2) {
        add(xs, ys);
      }
      return;
    }
    const Panel* band = card ? nullptr : headerBand(stack.front(), tallestRow(ys));
    // Rows parted by space alone below a header between two rules: a table
    // ruled only above, under its header and below, as papers set them. Its
    // top rule is its top edge; what stands above is a caption. (Cells ruled
    // apart may hold paragraphs parted by space.) Cut off by the screen's
    // bottom edge, it has no rule below.
    // The two rules stand a header row apart: rules further apart are
    // those of headings, with a table of their own between.
    const bool headerApart =
        !band && ys.size() == 2 && ys[1] - ys[0] <= kTallestHeader * state_.lineHeight;
    if (headerApart && !card) ys.push_back(spacedBottom(stack.front(), ys.back()));
    if (std::vector<int> rows = spacedRows(stack.front(), ys);
        ys.size() == 3 && rows.size() > ys.size() && rows[1] == ys[1]) {
      const PixelRect area{stack.front().left, rows.front(), stack.front().right, rows.back()};
      std::vector<int> xs = headedColumns(columnEdges(state_, area, gapWidth()), rows[0], rows[1]);
      if (xs.size() >= 3 && everyBandHasText(xs, rows)) add(xs, rows);
      return;
    }
    // Under a tinted header, two rules part two rows.
    if (ys.size() < (band ? 2u : 3u)) return;
    if (band) {
      // A tinted header is a row of its own, and the table starts with it.
      ys.insert(ys.begin(), {band->box.top, band->box.bottom});
    } else if (!card) {
      ys.insert(ys.begin(), headerTop(stack.front(), ys.front(), rowLooseness(stack.front(), ys)));
    }
    ys = distinct(ys, tolerance_);
    const PixelRect area{stack.front().left, ys.front(), stack.front().right, ys.back()};
    std::vector<int> xs = columnEdges(state_, area, gapWidth());
    if (!card) xs = headedColumns(xs, ys[0], ys[1]);
    if (xs.size() >= 3 && everyBandHasText(xs, ys)) add(xs, ys);
  }

  // A header names each of its columns: a gap in the rows below that no
  // header cell stands over parts words of one column (code spans set
  // apart, a cell's last word after a wide space), so the columns without a
  // name join the one on their left. The first column's name may be blank.
  std::vector<int> headedColumns(const std::vector<int>& xs, int top, int bottom) const {
    std::vector<bool> named(xs.size() - 1, false);
    for (size_t i = 0; i < state_.page.lines.size(); ++i) {
      if (state_.used[i]) continue;
      for (const LayoutWord& word : state_.line(i).words) {
        const int x = word.box.midX(), y = word.box.midY();
        if (isNoise(word.text) || y < top || y >= bottom) continue;
        for (size_t c = 0; c + 1 < xs.size(); ++c) {
          if (x >= xs[c] && x < xs[c + 1]) named[c] = true;
        }
      }
    }
    // Fewer than two names are no header to go by.
    if (std::count(named.begin(), named.end(), true) < 2) return xs;
    std::vector<int> kept{xs.front()};
    for (size_t c = 1; c < named.size(); ++c) {
      if (named[c]) kept.push_back(xs[c]);
    }
    kept.push_back(xs.back());
    return kept;
  }


  // Below the rule under a header: where rows of text within the rule's
  // width follow one another down to a rule of its width, however far (a
  // long table's bottom rule), that rule; down to the screen's bottom edge,
  // just below the last row; otherwise `y` itself (no table).
  int spacedBottom(const PixelRect& rule, int y) {
    const PixelRect* bottom = nullptr;
    for (const PixelRect& other : rules_) {
      if (other.top > y + state_.lineHeight && sameSpan(other, rule) &&
          (!bottom || other.top < bottom->top)) {
        bottom = &other;
      }
    }
    const int end = bottom ? bottom->midY() : state_.page.height;
    const std::vector<PixelRect> rows = textRowsIn({rule.left, y, rule.right, end});
    if (rows.empty()) return y;
    // Rows of code spans stand taller than the page's lines, which the
    // columns cut into pieces: the rows' own height measures their spacing.
    std::vector<int> heights;
    for (const PixelRect& row : rows) heights.push_back(row.height());
    const int apart = 2 * std::max(state_.lineHeight, median(heights));
    if (rows.front().top - y > apart) return y;
    for (size_t r = 1; r < rows.size(); ++r) {
      if (rows[r].top - rows[r - 1].bottom > apart) return y;
    }
    // Prose beside or across the rows is no table's.
    for (size_t i = 0; i < state_.page.lines.size(); ++i) {
      const PixelRect& box = state_.line(i).box;
      if (!state_.used[i] && box.midY() > y && box.midY() < end &&
          (box.left < rule.left - 2 * tolerance_ || box.right > rule.right + 2 * tolerance_)) {
        return y;
      }
    }
    if (end - rows.back().bottom > apart) return y;
    if (bottom) {
      bottoms_.push_back(*bottom);
      return end;
    }
    return std::min(end, rows.back().bottom + std::max(2, state_.lineHeight / 3));
  }

  // `ys` with a row edge added between two rows of text in a band that
  // stand further apart than lines of one cell: their middles 1.5-1.65 line
  // heights apart within a cell, 2-2.3 between rows set apart by space
  // (measured). A loosely set page sets a cell's lines 1.85 apart and its
  // rows 2.35: where the band's rows stand at two distances, the lines of a
  // cell are at the shorter. Middles stand where they would with or without
  // ascenders and descenders (a word's last letter wrapped alone, "n").
  std::vector<int> spacedRows(const PixelRect& rule, const std::vector<int>& ys) const {
    std::vector<int> edges;
    for (size_t b = 0; b + 1 < ys.size(); ++b) {
      edges.push_back(ys[b]);
      const std::vector<PixelRect> rows = textRowsIn({rule.left, ys[b], rule.right, ys[b + 1]});
      std::vector<int> apart;
      for (size_t r = 1; r < rows.size(); ++r) apart.push_back(rows[r].midY() - rows[r - 1].midY());
      if (apart.empty()) continue;
      const auto [nearest, furthest] = std::minmax_element(apart.begin(), apart.end());
      const bool twoDistances = *furthest * 10 >= *nearest * 12;
      for (size_t r = 1; r < rows.size(); ++r) {
        const int d = apart[r - 1];
        if (d * 5 >= state_.lineHeight * 9 && (!twoDistances || d * 10 >= *nearest * 12)) {
          edges.push_back((rows[r].top + rows[r - 1].bottom) / 2);
        }
      }
    }
    if (!ys.empty()) edges.push_back(ys.back());
    return edges;
  }

  // The rows of text of the free lines in `area`, top to bottom. A line
  // spans from the median top to the median bottom of its words there (a
  // word the recognizer joined from strokes of two rows stands taller);
  // lines that overlap in height by half the smaller are one row.
  std::vector<PixelRect> textRowsIn(const PixelRect& area) const {
    std::vector<PixelRect> lines;
    for (size_t i = 0; i < state_.page.lines.size(); ++i) {
      if (state_.used[i]) continue;
      std::vector<int> tops, bottoms;
      PixelRect box{};
      for (const LayoutWord& word : state_.line(i).words) {
        if (isNoise(word.text) || !containsPoint(area, word.box.midX(), word.box.midY())) continue;
        box = tops.empty() ? word.box : unite(box, word.box);
        tops.push_back(word.box.top);
        bottoms.push_back(word.box.bottom);
      }
      if (tops.empty()) continue;
      box.top = median(tops);
      box.bottom = std::max(box.top + 1, median(bottoms));
      lines.push_back(box);
    }
    std::sort(lines.begin(), lines.end(),
              [](const PixelRect& a, const PixelRect& b) { return a.top < b.top; });
    std::vector<PixelRect> rows;
    for (const PixelRect& line : lines) {
      if (!rows.empty() &&
          verticalOverlap(rows.back(), line) * 2 > std::min(rows.back().height(), line.height())) {
        rows.back() = unite(rows.back(), line);
      } else {
        rows.push_back(line);
      }
    }
    return rows;
  }

  // ---- Zebra rows: tinted bands of one width, every other row or all.

  void zebra() {
    std::vector<PixelRect> panels;
    for (const Panel& panel : state_.page.panels) {
      if (panel.box.height() <= kTallestBand * state_.lineHeight && !insideTable(panel.box)) {
        panels.push_back(panel.box);
      }
    }
    stacks(panels, 3 * state_.lineHeight, false, [&](const std::vector<PixelRect>& stack) {
      if (stack.size() < 2 || !evenBands(stack)) return;
      std::vector<int> ys;
      int height = 0;
      for (const PixelRect& band : stack) {
        ys.push_back(band.top);
        ys.push_back(band.bottom);
        height = std::max(height, band.height());
      }
      ys = withoutBlankGaps(distinct(ys, tolerance_), stack.front());
      // Untinted rows above the first band and below the last one.
      if (hasTextIn({stack.front().left, stack.front().top - height, stack.front().right,
                     stack.front().top})) {
        ys.insert(ys.begin(), stack.front().top - height);
      }
      if (hasTextIn({stack.back().left, stack.back().bottom, stack.back().right,
                     stack.back().bottom + height})) {
        ys.push_back(stack.back().bottom + height);
      }
      const PixelRect area{stack.front().left, ys.front(), stack.front().right, ys.back()};
      std::vector<int> xs = columnEdges(state_, area, gapWidth());
      if (xs.size() >= 3 && everyBandHasText(xs, ys)) add(xs, ys);
    });
  }

  // Rows tinted all, each a card of its own (a list of results), leave thin
  // gaps of the ground between them: no rows, but the edge between two.
  std::vector<int> withoutBlankGaps(const std::vector<int>& ys, const PixelRect& band) const {
    std::vector<int> kept;
    for (size_t r = 0; r < ys.size(); ++r) {
      const bool blankGap = r + 1 < ys.size() && !kept.empty() &&
                            ys[r + 1] - ys[r] < state_.lineHeight &&
                            !hasTextIn({band.left, ys[r], band.right, ys[r + 1]});
      if (blankGap) {
        kept.push_back((ys[r] + ys[r + 1]) / 2);
        ++r;
      } else {
        kept.push_back(ys[r]);
      }
    }
    return kept;
  }

  // Rows of a table are alike in height, and tinted either all or every other.
  static bool evenBands(const std::vector<PixelRect>& stack) {
    std::vector<int> heights;
    for (const PixelRect& band : stack) heights.push_back(band.height());
    const int typical = median(heights);
    for (size_t i = 0; i < stack.size(); ++i) {
      if (stack[i].height() * 5 < typical * 3 || stack[i].height() * 5 > typical * 8) return false;
      const int gap = i ? stack[i].top - stack[i - 1].bottom : 0;
      if (gap * 2 > typical * 3) return false;
    }
    return true;
  }

  // Calls `take` with each run of boxes of one left and right edge whose
  // vertical gaps are at most `maxGap`. `boxes` are sorted by top. With
  // `contiguous`, a box at least half as wide that lies between ends a run.
  template <typename Take>
  void stacks(const std::vector<PixelRect>& boxes, int maxGap, bool contiguous, Take take) const {
    std::vector<bool> done(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (done[i]) continue;
      std::vector<PixelRect> stack{boxes[i]};
      for (size_t j = i + 1; j < boxes.size(); ++j) {
        const PixelRect& last = stack.back();
        if (done[j] || boxes[j].top - last.top < state_.lineHeight) continue;
        if (boxes[j].top - last.bottom > maxGap) break;
        if (sameSpan(boxes[j], last)) {
          stack.push_back(boxes[j]);
          done[j] = true;
        } else if (contiguous && boxes[j].width() * 2 >= last.width()) {
          break;
        }
      }
      take(stack);
    }
  }

  std::vector<PixelRect> freeRules(const std::vector<PixelRect>& rules) const {
    std::vector<PixelRect> free;
    for (const PixelRect& rule : rules) {
      if (!insideTable(rule)) free.push_back(rule);
    }
    return free;
  }

  bool insideTable(const PixelRect& box) const {
    for (const PixelRect& area : areas_) {
      if (containsPoint({area.left - tolerance_, area.top - tolerance_, area.right + tolerance_,
                         area.bottom + tolerance_},
                        box.midX(), box.midY())) {
        return true;
      }
    }
    return false;
  }

  // The most space between two of `ys`.
  static int tallestRow(const std::vector<int>& ys) {
    int tallest = 0;
    for (size_t i = 1; i < ys.size(); ++i) tallest = std::max(tallest, ys[i] - ys[i - 1]);
    return tallest;
  }

  // A tint as wide as the rules that ends at the first rule or a row above
  // it, as tall as a line, or as the tallest of the rows below (`tallest`),
  // up to a header's height.
  const Panel* headerBand(const PixelRect& rule, int tallest = 0) const {
    const int reach = std::max(3 * state_.lineHeight,
                               std::min(tallest + tolerance_, kTallestHeader * state_.lineHeight));
    for (const Panel& panel : state_.page.panels) {
      const PixelRect& p = panel.box;
      if (sameSpan(p, rule) && p.bottom <= rule.midY() + tolerance_ &&
          rule.midY() - p.bottom <= reach && p.height() <= 4 * state_.lineHeight) {
        return &panel;
      }
    }
    return nullptr;
  }

  // A tint as wide as `rule` that starts under it and ends above the next
  // of `ys`, up to a header's height.
  const Panel* bandUnder(const PixelRect& rule, const std::vector<int>& ys) const {
    if (ys.size() < 2) return nullptr;
    for (const Panel& panel : state_.page.panels) {
      const PixelRect& p = panel.box;
      if (sameSpan(p, rule) && p.top >= rule.midY() - tolerance_ &&
          p.bottom + tolerance_ < ys[1] && p.height() <= kTallestHeader * state_.lineHeight) {
        return &panel;
      }
    }
    return nullptr;
  }

  // Whether a tinted header stands above `rule` apart from the rule
  // `above` (a zebra row's band starts at the rule above it): the next table
  // of the same width begins there.
  bool headsAnotherTable(const PixelRect& above, const PixelRect& rule) const {
    const Panel* band = headerBand(rule);
    return band && band->box.top - above.bottom > 2 * state_.lineHeight;
  }

  // Whether a line larger and bolder than the body's stands between the
  // rules `above` and `rule`: a heading, ruled under across the column as a
  // table is, and no table's row (a cell of digits alone measures larger).
  // A header row's names stand beside one another; a heading alone on its row.
  bool headingBetween(const PixelRect& above, const PixelRect& rule) const {
    const std::vector<LayoutLine>& lines = state_.page.lines;
    for (size_t i = 0; i < lines.size(); ++i) {
      const LayoutLine& line = lines[i];
      if (line.box.top >= above.bottom && line.box.bottom <= rule.top &&
          line.box.left < rule.right && line.box.right > rule.left &&
          largerThanBody(body_, line) && bolderThanBody(body_, line) &&
          !besideAnotherOfItsSize(lines, i)) {
        return true;
      }
    }
    return false;
  }

  // The most space the rows between `ys` leave inside a row of several
  // lines: between two of its lines, or under its last line down to its
  // rule. Where rows hold paragraphs, the first row is set as loosely.
  int rowLooseness(const PixelRect& rule, const std::vector<int>& ys) const {
    int loose = 0;
    for (size_t b = 0; b + 1 < ys.size(); ++b) {
      const std::vector<PixelRect> rows = textRowsIn({rule.left, ys[b], rule.right, ys[b + 1]});
      if (rows.size() < 2) continue;
      for (size_t r = 1; r < rows.size(); ++r) {
        loose = std::max(loose, rows[r].top - rows[r - 1].bottom);
      }
      loose = std::max(loose, ys[b + 1] - rows.back().bottom);
    }
    return loose > 0 ? loose + tolerance_ : 0;
  }

  // The top of the header row above the first rule: the free lines close
  // above it (as close as the lines of the rows below are), each close below
  // the next, up to a larger line (a heading).
  int headerTop(const PixelRect& rule, int ruleY, int loose) const {
    int top = ruleY;
    std::vector<size_t> above;
    for (size_t i = 0; i < state_.page.lines.size(); ++i) {
      const PixelRect& box = state_.line(i).box;
      if (!state_.used[i] && box.bottom <= ruleY + tolerance_ && box.midX() >= rule.left &&
          box.midX() < rule.right) {
        above.push_back(i);
      }
    }
    std::sort(above.begin(), above.end(), [&](size_t a, size_t b) {
      return state_.line(a).box.bottom > state_.line(b).box.bottom;
    });
    for (size_t i : above) {
      const PixelRect& box = state_.line(i).box;
      const int gap = top - box.bottom;
      // A word's box drawn taller than its type (Han words often are) makes
      // no heading, whether the line's box holds it or not: the line's
      // height or its words' usual one, whichever is less.
      std::vector<int> heights;
      for (const LayoutWord& word : state_.line(i).words) heights.push_back(word.box.height());
      std::sort(heights.begin(), heights.end());
      const int height = heights.empty() ? box.height()
                                         : std::min(box.height(), heights[(heights.size() - 1) / 2]);
      const int usual = top == ruleY ? state_.lineHeight : state_.lineHeight * 3 / 2;
      // Names side by side are a header's, though bold type boxes taller.
      const int tallest = besideAnotherOfItsSize(state_.page.lines, i) ? 16 : 13;
      if (gap > std::max(usual, loose) || height * 10 > state_.lineHeight * tallest) break;
      // Let in only by how loosely the rows are set, a larger line is a
      // heading over the table.
      if (gap > usual && largerThanBody(body_, state_.line(i))) break;
      top = std::min(top, box.top);
    }
    return std::max(0, top - std::max(2, state_.lineHeight / 3));
  }

  bool hasTextIn(const PixelRect& area) const {
    for (size_t i = 0; i < state_.page.lines.size(); ++i) {
      const PixelRect& box = state_.line(i).box;
      if (!state_.used[i] && containsPoint(area, box.midX(), box.midY())) return true;
    }
    return false;
  }

  bool everyBandHasText(const std::vector<int>& xs, const std::vector<int>& ys) const {
    for (size_t r = 0; r + 1 < ys.size(); ++r) {
      if (!hasTextIn({xs.front(), ys[r], xs.back(), ys[r + 1]})) return false;
    }
    return true;
  }

  // How many of the cells between `xs` from `top` to `bottom` hold text.
  int cellsWithText(const std::vector<int>& xs, int top, int bottom) const {
    int cells = 0;
    for (size_t c = 0; c + 1 < xs.size(); ++c) cells += hasTextIn({xs[c], top, xs[c + 1], bottom});
    return cells;
  }

  int gapWidth() const { return std::max(6, state_.lineHeight * 3 / 4); }

  void add(const std::vector<int>& xs, const std::vector<int>& ys) {
    const PixelRect area{xs.front(), ys.front(), xs.back(), ys.back()};
    tables_.push_back(tableOfGrid(state_, xs, ys));
    takeLinesIn(&state_, area);
    areas_.push_back(area);
  }

  PageState& state_;
  const int tolerance_;
  const BodyType body_;
  std::vector<PixelRect> rules_;    // the free rules, for a table's far bottom rule
  std::vector<PixelRect> bottoms_;  // bottom rules taken by a table above them
  std::vector<TableElement> tables_;
  std::vector<PixelRect> areas_;
};

// The grid of the rows `ys` and the column rules `columns`. A rule that
// spans the rows at the top or bottom alone (a formula bar's divider, on the
// rule a sheet's grid starts at) draws no column of the grid: rows spanned
// by fewer than two column rules are left out at both ends, and with them
// the columns that only they hold.
RuleGrid gridOf(std::vector<int> ys, const std::vector<PixelRect>& columns, int tolerance) {
  auto spans = [&](const PixelRect& rule, size_t row) {
    return rule.top <= ys[row] + tolerance && rule.bottom >= ys[row + 1] - tolerance;
  };
  auto ruled = [&](size_t row) {
    return std::count_if(columns.begin(), columns.end(),
                         [&](const PixelRect& rule) { return spans(rule, row); }) >= 2;
  };
  while (ys.size() >= 2 && !ruled(0)) ys.erase(ys.begin());
  while (ys.size() >= 2 && !ruled(ys.size() - 2)) ys.pop_back();
  RuleGrid grid;
  for (const PixelRect& rule : columns) {
    for (size_t row = 0; row + 1 < ys.size(); ++row) {
      if (!spans(rule, row)) continue;
      grid.xs.push_back(rule.midX());
      break;
    }
  }
  grid.xs = distinct(grid.xs, tolerance);
  grid.ys = std::move(ys);
  return grid;
}

}  // namespace

std::vector<RuleGrid> ruleGrids(const std::vector<PixelRect>& across,
                               const std::vector<PixelRect>& down, int tolerance) {
  auto crosses = [&](const PixelRect& a, const PixelRect& b) {
    return b.midX() >= a.left - tolerance && b.midX() <= a.right + tolerance &&
           a.midY() >= b.top - tolerance && a.midY() <= b.bottom + tolerance;
  };
  const size_t n = across.size() + down.size();
  std::vector<size_t> group(n);
  std::iota(group.begin(), group.end(), 0);
  auto find = [&](size_t i) {
    while (group[i] != i) i = group[i] = group[group[i]];
    return i;
  };
  for (size_t h = 0; h < across.size(); ++h) {
    for (size_t v = 0; v < down.size(); ++v) {
      if (crosses(across[h], down[v])) group[find(h)] = find(across.size() + v);
    }
  }
  std::vector<RuleGrid> grids;
  for (size_t root = 0; root < n; ++root) {
    std::vector<int> ys;
    std::vector<PixelRect> columns;
    for (size_t i = 0; i < n; ++i) {
      if (find(i) != root) continue;
      if (i < across.size()) {
        ys.push_back(across[i].midY());
      } else {
        columns.push_back(down[i - across.size()]);
      }
    }
    RuleGrid grid = gridOf(distinct(ys, tolerance), columns, tolerance);
    if (grid.ys.size() >= 2 && grid.xs.size() >= 2) grids.push_back(std::move(grid));
  }
  return grids;
}

namespace {

// Whether word `k` of `words` is a "|" between two words of `cell`.
bool separatesWordsIn(const PixelRect& cell, const std::vector<LayoutWord>& words, size_t k,
                      int gap) {
  if (!separatesWords(words, k, gap)) return false;
  const PixelRect& before = words[k - 1].box;
  const PixelRect& after = words[k + 1].box;
  return containsPoint(cell, before.midX(), before.midY()) &&
         containsPoint(cell, after.midX(), after.midY());
}

// The pieces of the page's lines that lie in `cell`.
std::vector<LayoutWord> partsIn(const PageState& state, const PixelRect& cell) {
  std::vector<LayoutWord> parts;
  for (const LayoutLine& line : state.page.lines) {
    LayoutWord part;
    for (size_t k = 0; k < line.words.size(); ++k) {
      const LayoutWord& word = line.words[k];
      if (!containsPoint(cell, word.box.midX(), word.box.midY())) continue;
      const bool punctuation = !part.text.empty() &&
                               punctuatesWord(line.words, k, state.lineHeight / 2, state.page.panels);
      if (isNoiseOn(state, word) && !punctuation &&
          !separatesWordsIn(cell, line.words, k, state.lineHeight)) {
        continue;
      }
      part.box = part.text.empty() ? word.box : unite(part.box, word.box);
      part.text += (part.text.empty() || punctuation ? "" : " ") + word.text;
    }
    if (!part.text.empty()) parts.push_back(std::move(part));
  }
  return parts;
}

}  // namespace

TableElement tableOfGrid(const PageState& state, const std::vector<int>& xs,
                         const std::vector<int>& ys) {
  TableElement table;
  table.region = state.normalized({xs.front(), ys.front(), xs.back(), ys.back()});
  const size_t rows = ys.size() - 1, columns = xs.size() - 1;
  std::vector<std::vector<std::vector<LayoutWord>>> parts(rows);
  // How far a column's text reaches: a word broken to fit reaches it.
  std::vector<int> fill(columns, std::numeric_limits<int>::min());
  for (size_t r = 0; r < rows; ++r) {
    for (size_t c = 0; c < columns; ++c) {
      parts[r].push_back(partsIn(state, {xs[c], ys[r], xs[c + 1], ys[r + 1]}));
      for (const LayoutWord& part : parts[r][c]) fill[c] = std::max(fill[c], part.box.right);
    }
  }
  for (size_t r = 0; r < rows; ++r) {
    std::vector<TextElement>& row = table.rows.emplace_back();
    for (size_t c = 0; c < columns; ++c) {
      // A cell's lines top to bottom, whatever order the page's columns gave
      // them; pieces of one line left to right.
      row.push_back({linesInOrder(std::move(parts[r][c]), fill[c]),
                     state.normalized({xs[c], ys[r], xs[c + 1], ys[r + 1]})});
    }
  }
  return table;
}

std::vector<int> columnEdges(const PageState& state, const PixelRect& area, int gap) {
  std::vector<std::pair<int, int>> spans;
  for (size_t i = 0; i < state.page.lines.size(); ++i) {
    if (state.used[i]) continue;
    for (const LayoutWord& word : state.line(i).words) {
      if (!isNoise(word.text) && containsPoint(area, word.box.midX(), word.box.midY())) {
        spans.emplace_back(word.box.left, word.box.right);
      }
    }
  }
  std::sort(spans.begin(), spans.end());
  std::vector<int> edges{area.left};
  int reach = spans.empty() ? area.left : spans.front().second;
  for (const auto& [left, right] : spans) {
    if (left - reach >= gap) edges.push_back((left + reach) / 2);
    reach = std::max(reach, right);
  }
  edges.push_back(area.right);
  return edges;
}

std::vector<TableElement> findRuledTables(PageState* state) { return RuledTables(state).run(); }
