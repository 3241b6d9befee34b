#include "panes.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace {

// A pane runs down more than this share of the page.
constexpr double kPaneHeight = 0.6;
// A pane holds at least this many lines beside the edge.
constexpr int kPaneLines = 3;

// Whether `line` runs across `x`: a word over it, or two words a word space
// apart on its two sides. The recognizer reads a pane's line on into the
// next pane's across the gutter, wider than a line's height. `margin` is a
// quarter of the page's line height.
bool runsAcross(const LayoutLine& line, int x, int margin) {
  // A "line" as tall as several is the layout's mistake (a picture, or
  // lines of two panes joined in one), no text run across.
  if (line.box.height() > 12 * margin) return false;
  const int space = line.box.height();
  for (size_t k = 0; k < line.words.size(); ++k) {
    const PixelRect& word = line.words[k].box;
    if (word.left < x - margin && word.right > x + margin) return true;
    if (k > 0 && line.words[k - 1].box.right <= x + margin && word.left >= x - margin &&
        word.left - line.words[k - 1].box.right <= space) {
      return true;
    }
  }
  return line.words.empty() && line.box.left < x - margin && line.box.right > x + margin;
}

// An edge at `x` that runs down from `from` to `to`.
struct Edge {
  int x = 0, from = 0, to = 0;
};

// Whether a line where the edge runs runs across it, or a table's row rule
// crosses it there.
bool crossed(const PageLayout& page, const Edge& edge, int margin) {
  const int x = edge.x, from = edge.from;
  const bool byLine = std::any_of(page.lines.begin(), page.lines.end(), [&](const LayoutLine& line) {
    return line.box.bottom > from && line.box.top < edge.to && runsAcross(line, x, margin);
  });
  // Rows of a table are ruled across its column rules, two rules at least
  // with text on both sides above and below each; panes' lists are ruled up
  // to their edge, a window's bars on the rules where the edge begins and
  // ends, and its title bar by one rule.
  auto wordsAt = [&](const PixelRect& rule, bool left, bool above) {
    return std::any_of(page.lines.begin(), page.lines.end(), [&](const LayoutLine& line) {
      return std::any_of(line.words.begin(), line.words.end(), [&](const LayoutWord& w) {
        return (left ? w.box.right <= x : w.box.left >= x) &&
               (above ? w.box.bottom <= rule.top : w.box.top >= rule.bottom);
      });
    });
  };
  const auto rows = std::count_if(page.horizontalRules.begin(), page.horizontalRules.end(),
                                  [&](const PixelRect& rule) {
                                    return rule.top > from + margin && rule.bottom < edge.to - margin &&
                                           rule.left < x - margin && rule.right > x + margin &&
                                           wordsAt(rule, true, true) && wordsAt(rule, false, true) &&
                                           wordsAt(rule, true, false) && wordsAt(rule, false, false);
                                  });
  const bool byRule = rows >= 2;
  // A card (at most half the page high) across the edge with text on its
  // both sides holds one pane's table or chart, where the cards stacked
  // above it part at the edge; a bar from one side of the page to the
  // other is the window's own.
  const bool byCard = std::any_of(page.panels.begin(), page.panels.end(), [&](const Panel& panel) {
    const PixelRect& p = panel.box;
    const bool bar = p.left <= margin && p.right >= page.width - margin;
    const bool card = p.height() * 2 <= page.height;
    if (bar || !card || p.bottom <= from || p.top >= edge.to || p.left >= x - margin ||
        p.right <= x + margin) {
      return false;
    }
    bool left = false, right = false;
    for (const LayoutLine& line : page.lines) {
      for (const LayoutWord& w : line.words) {
        if (!containsPoint(p, w.box.midX(), w.box.midY())) continue;
        left = left || w.box.right <= x;
        right = right || w.box.left >= x;
      }
    }
    return left && right;
  });
  return byLine || byRule || byCard;
}

bool wordsOnBothSides(const PageLayout& page, int x) {
  int before = 0, after = 0;
  for (const LayoutLine& line : page.lines) {
    const bool left = std::any_of(line.words.begin(), line.words.end(),
                                  [&](const LayoutWord& w) { return w.box.right <= x; });
    const bool right = std::any_of(line.words.begin(), line.words.end(),
                                   [&](const LayoutWord& w) { return w.box.left >= x; });
    before += left;
    after += right;
  }
  return before >= kPaneLines && after >= kPaneLines;
}

// The left and right edges that panels stacked one under another share (the
// cards of a settings page), where together they run down half the page.
std::vector<int> stackEdges(const std::vector<Panel>& panels, int pageHeight, int margin) {
  constexpr double kStackHeight = 0.5;
  std::vector<int> edges;
  for (bool left : {true, false}) {
    for (const Panel& panel : panels) {
      const int x = left ? panel.box.left : panel.box.right;
      int height = 0;
      for (const Panel& other : panels) {
        if (std::abs((left ? other.box.left : other.box.right) - x) <= margin) {
          height += other.box.height();
        }
      }
      if (height >= kStackHeight * pageHeight) edges.push_back(x);
    }
  }
  return edges;
}

// The blank gutters down the page below `from`, left to right: where no
// word stands, at least `width` wide, with words on both sides. Two
// columns of text are set apart by such a gutter, and so are a borderless
// table's columns.
std::vector<std::pair<int, int>> gutters(const PageLayout& page, int width, int from) {
  std::vector<bool> used(std::max(0, page.width), false);
  for (const LayoutLine& line : page.lines) {
    if (line.box.top < from) continue;
    for (const LayoutWord& word : line.words) {
      for (int x = std::max(0, word.box.left); x < std::min(page.width, word.box.right); ++x) {
        used[x] = true;
      }
    }
  }
  std::vector<std::pair<int, int>> found;
  int last = -1;  // the last used column
  for (int x = 0; x < page.width; ++x) {
    if (!used[x]) continue;
    if (last >= 0 && x - last - 1 >= width) found.emplace_back(last + 1, x);
    last = x;
  }
  return found;
}

// The share of `lines` that stand in a row with one of `others`: their
// middles nearly level, whatever their heights.
double pairedShare(const std::vector<PixelRect>& lines, const std::vector<PixelRect>& others) {
  if (lines.empty()) return 0;
  const auto paired = std::count_if(lines.begin(), lines.end(), [&](const PixelRect& a) {
    return std::any_of(others.begin(), others.end(), [&](const PixelRect& b) {
      return 4 * std::abs(a.midY() - b.midY()) <= std::min(a.height(), b.height());
    });
  });
  return static_cast<double>(paired) / lines.size();
}

// Whether the words left and right of `x` stand in rows across it, as a
// table's cells do: where both sides hold lines, most lines of one side
// share a row with a line of the other (a side whose cells wrap has lines
// of its own between). The lines of two columns of text run at their own
// pitch, and meet in a row now and then only.
bool inRowsAcross(const PageLayout& page, int x) {
  constexpr double kTableRows = 0.7;
  std::vector<PixelRect> left, right;
  for (const LayoutLine& line : page.lines) {
    std::optional<PixelRect> before, after;
    for (const LayoutWord& word : line.words) {
      std::optional<PixelRect>& side = word.box.right <= x ? before : after;
      side = side ? unite(*side, word.box) : word.box;
    }
    if (before) left.push_back(*before);
    if (after) right.push_back(*after);
  }
  if (left.empty() || right.empty()) return false;
  auto top = [](const std::vector<PixelRect>& side) {
    return std::min_element(side.begin(), side.end(), [](auto& a, auto& b) { return a.top < b.top; })->top;
  };
  auto bottom = [](const std::vector<PixelRect>& side) {
    return std::max_element(side.begin(), side.end(), [](auto& a, auto& b) {
      return a.bottom < b.bottom;
    })->bottom;
  };
  const int from = std::max(top(left), top(right)), to = std::min(bottom(left), bottom(right));
  auto within = [&](std::vector<PixelRect> side) {
    std::erase_if(side, [&](const PixelRect& r) { return r.midY() < from || r.midY() > to; });
    return side;
  };
  left = within(std::move(left));
  right = within(std::move(right));
  return std::max(pairedShare(left, right), pairedShare(right, left)) >= kTableRows;
}

// The side of a panel that stands in the gutter from `left` to `right`,
// nearest its middle: a selected entry's highlight reaches out into the
// gutter, and the gutter's middle would cut it in two.
std::optional<int> sideIn(const std::vector<Panel>& panels, int left, int right) {
  std::optional<int> found;
  const int middle = (left + right) / 2;
  for (const Panel& panel : panels) {
    for (int x : {panel.box.left, panel.box.right}) {
      if (x <= left || x >= right) continue;
      if (!found || std::abs(x - middle) < std::abs(*found - middle)) found = x;
    }
  }
  return found;
}

// Where a window's bar across the top ends: the foot of a ground or a rule
// from one side of the page to the other, in its top fifth, with lines
// above it.
std::optional<int> topBarEnd(const PageLayout& page, int margin) {
  std::vector<PixelRect> across = page.horizontalRules;
  for (const Panel& panel : page.panels) {
    if (panel.box.top <= margin) across.push_back(panel.box);
  }
  std::optional<int> end;
  for (const PixelRect& box : across) {
    const bool wide = box.left <= margin && box.right >= page.width - margin;
    const bool high = box.bottom * 5 <= page.height;
    const bool below = std::any_of(page.lines.begin(), page.lines.end(), [&](const LayoutLine& line) {
      return line.box.bottom <= box.bottom;
    });
    if (wide && high && below && (!end || box.bottom > *end)) end = box.bottom;
  }
  return end;
}

// The vertical rules with the pieces of one rule joined: a selected row's
// fill, drawn over a pane's edge, parts it, and only its lower piece would
// then run down enough of the page. Pieces at one x, at most `gap` apart.
std::vector<PixelRect> joinedRules(std::vector<PixelRect> rules, int gap) {
  std::sort(rules.begin(), rules.end(), [](const PixelRect& a, const PixelRect& b) {
    return a.top < b.top;
  });
  std::vector<PixelRect> joined;
  for (const PixelRect& rule : rules) {
    auto above = std::find_if(joined.begin(), joined.end(), [&](const PixelRect& upper) {
      return std::abs(upper.midX() - rule.midX()) <= 1 && rule.top >= upper.bottom &&
             rule.top - upper.bottom <= gap;
    });
    if (above != joined.end()) {
      *above = unite(*above, rule);
    } else {
      joined.push_back(rule);
    }
  }
  return joined;
}

// The edges of the blank gutters where the lines beside them keep rows of
// their own and no edge is `drawn`, which is the one. With `underBar`, also
// those that run from under a bar across the top (a search field in the bar
// runs over them), where they part a side bar: the columns of cards and of
// a board are spaced as far apart.
std::vector<Edge> gutterEdges(const PageLayout& page, const std::vector<Edge>& drawn, int margin,
                              bool underBar) {
  std::vector<int> starts = {0};
  if (const std::optional<int> bar = underBar ? topBarEnd(page, margin) : std::nullopt) {
    starts.push_back(*bar);
  }
  std::vector<Edge> edges;
  for (int from : starts) {
    for (const std::pair<int, int>& gutter : gutters(page, 8 * margin, from)) {
      const int left = gutter.first, right = gutter.second;
      if (std::any_of(drawn.begin(), drawn.end(),
                      [&](const Edge& edge) { return edge.x >= left && edge.x <= right; })) {
        continue;
      }
      const int x = sideIn(page.panels, left, right).value_or((left + right) / 2);
      const bool sideBar = isNarrowPane(x, page.width) || isNarrowPane(page.width - x, page.width);
      if ((from == 0 || sideBar) && !inRowsAcross(page, x)) edges.push_back({x, from, page.height});
    }
  }
  return edges;
}

}  // namespace

Panes panesOf(const PageLayout& page, bool underBar) {
  // Each edge with where it runs: a rule drawn under a title bar begins
  // below it, and one drawn above a status bar ends there.
  std::vector<Edge> candidates;
  const int tall = static_cast<int>(kPaneHeight * page.height);
  for (const Panel& panel : page.panels) {
    if (panel.box.height() < tall) continue;
    candidates.push_back({panel.box.left, panel.box.top, panel.box.bottom});
    candidates.push_back({panel.box.right, panel.box.top, panel.box.bottom});
  }
  std::vector<PixelRect> boxes;
  for (const LayoutLine& line : page.lines) boxes.push_back(line.box);
  const int lineHeight = typicalHeight(boxes);
  const int margin = std::max(2, lineHeight / 4);
  for (const PixelRect& rule : joinedRules(page.verticalRules, 3 * lineHeight)) {
    if (rule.height() >= tall) candidates.push_back({rule.midX(), rule.top, rule.bottom});
  }
  for (int x : page.groundEdges) candidates.push_back({x, 0, page.height});
  for (int x : stackEdges(page.panels, page.height, margin)) candidates.push_back({x, 0, page.height});
  const std::vector<Edge> blank = gutterEdges(page, candidates, margin, underBar);
  candidates.insert(candidates.end(), blank.begin(), blank.end());
  std::sort(candidates.begin(), candidates.end(), [](const Edge& a, const Edge& b) {
    return std::tie(a.x, a.from, a.to) < std::tie(b.x, b.from, b.to);
  });
  Panes panes;
  for (const Edge& edge : candidates) {
    const int x = edge.x;
    // The page's own edges part nothing; one edge drawn twice is one.
    if (x <= margin || x >= page.width - margin) continue;
    if (!panes.edges.empty() && x - panes.edges.back() <= 4 * margin) continue;
    if (crossed(page, edge, margin) || !wordsOnBothSides(page, x)) continue;
    panes.edges.push_back(x);
    if (crossed(page, {x, 0, edge.to}, margin)) panes.top = std::max(panes.top, edge.from);
    if (edge.to < page.height && crossed(page, {x, edge.from, page.height}, margin)) {
      panes.bottom = panes.bottom > 0 ? std::min(panes.bottom, edge.to) : edge.to;
    }
  }
  return panes;
}

PageLayout paneOf(const PageLayout& page, const PixelRect& area) {
  PageLayout pane;
  pane.width = page.width;
  pane.height = page.height;
  // A line read across panes gives each its words.
  for (const LayoutLine& line : page.lines) {
    LayoutLine part = line;
    part.words.clear();
    for (const LayoutWord& word : line.words) {
      if (containsPoint(area, word.box.midX(), word.box.midY())) part.words.push_back(word);
    }
    if (part.words.size() == line.words.size()) {
      if (line.words.empty() && !containsPoint(area, line.box.midX(), line.box.midY())) continue;
      pane.lines.push_back(line);
      continue;
    }
    if (part.words.empty()) continue;
    part.text.clear();
    part.box = part.words.front().box;
    for (const LayoutWord& word : part.words) {
      part.text += (part.text.empty() ? "" : " ") + word.text;
      part.box = unite(part.box, word.box);
    }
    takeTypeOfWords(&part);
    pane.lines.push_back(std::move(part));
  }
  auto reaches = [&](const PixelRect& box) {
    return box.right > area.left && box.left < area.right && box.bottom > area.top &&
           box.top < area.bottom;
  };
  auto clipped = [&](PixelRect box) {
    box.left = std::max(box.left, area.left);
    box.right = std::min(box.right, area.right);
    box.top = std::max(box.top, area.top);
    box.bottom = std::min(box.bottom, area.bottom);
    return box;
  };
  for (const Panel& panel : page.panels) {
    if (reaches(panel.box)) pane.panels.push_back({clipped(panel.box), panel.lighter});
  }
  for (const PixelRect& rule : page.horizontalRules) {
    if (reaches(rule)) pane.horizontalRules.push_back(clipped(rule));
  }
  for (const PixelRect& rule : page.verticalRules) {
    if (reaches(rule)) pane.verticalRules.push_back(rule);
  }
  return pane;
}
