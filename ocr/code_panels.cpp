#include "code_panels.h"

#include <algorithm>

namespace {

// Inline code spans and table rows are tinted too, but hug their one line;
// a code block has padding above and below. What reaches two edges of the
// image (a side bar, a shaded corner of a slide) is a part of the screen.
bool isBlockPanel(const PixelRect& box, const PageLayout& page, int lineHeight) {
  const int edges = (box.left <= 1) + (box.top <= 1) + (box.right >= page.width - 1) +
                    (box.bottom >= page.height - 1);
  return edges < 2 && box.height() * 10 >= lineHeight * 18 && box.width() >= 4 * lineHeight;
}

// The lines in reading order: rows top to bottom, pieces of a row left to right.
std::string panelText(const PageState& state, std::vector<size_t> lines) {
  std::sort(lines.begin(), lines.end(), [&](size_t a, size_t b) {
    return state.line(a).box.top < state.line(b).box.top;
  });
  std::vector<std::vector<size_t>> rows;
  for (size_t i : lines) {
    const PixelRect& box = state.line(i).box;
    if (!rows.empty()) {
      const PixelRect& last = state.line(rows.back().front()).box;
      if (verticalOverlap(last, box) * 2 > std::min(last.height(), box.height())) {
        rows.back().push_back(i);
        continue;
      }
    }
    rows.push_back({i});
  }
  std::string text;
  for (std::vector<size_t>& row : rows) {
    std::sort(row.begin(), row.end(),
              [&](size_t a, size_t b) { return state.line(a).box.left < state.line(b).box.left; });
    if (!text.empty()) text += "\n";
    for (size_t k = 0; k < row.size(); ++k) text += (k ? " " : "") + state.line(row[k]).text;
  }
  return text;
}

// Whether `lines` of a panel hold one in type a quarter larger than most of
// them: the title of a card or a dialog, whose rows are laid out as a page's.
// A code block is set in one size.
bool hasTitle(const PageState& state, const std::vector<size_t>& lines) {
  std::vector<int> heights;
  for (size_t i : lines) heights.push_back(state.line(i).xHeight);
  std::nth_element(heights.begin(), heights.begin() + heights.size() / 2, heights.end());
  const int usual = heights[heights.size() / 2];
  return usual > 0 && lines.size() >= 3 && std::any_of(lines.begin(), lines.end(), [&](size_t i) {
           return state.line(i).xHeight * 4 >= usual * 5;
         });
}

// Whether `panel` is one of three or more cards of one width stacked close
// one under another (an agenda's entries): a list's, where code blocks
// stand apart with text between them.
bool inCardStack(const Panel& panel, const std::vector<Panel>& panels, int lineHeight) {
  const int tolerance = std::max(2, lineHeight / 4);
  auto nextTo = [&](const PixelRect& box, bool below) -> const Panel* {
    for (const Panel& other : panels) {
      const PixelRect& o = other.box;
      const int gap = below ? o.top - box.bottom : box.top - o.bottom;
      if (&other != &panel && std::abs(o.left - box.left) <= tolerance &&
          std::abs(o.right - box.right) <= tolerance && gap >= 0 && gap <= lineHeight) {
        return &other;
      }
    }
    return nullptr;
  };
  constexpr int kFewestCards = 3;
  int cards = 1;
  for (bool below : {false, true}) {
    const Panel* at = &panel;
    while (cards < kFewestCards && (at = nextTo(at->box, below))) ++cards;
  }
  return cards >= kFewestCards;
}

}  // namespace

std::vector<TextElement> findCodePanels(PageState* state) {
  std::vector<TextElement> code;
  for (const Panel& panel : state->page.panels) {
    if (panel.lighter || !isBlockPanel(panel.box, state->page, state->lineHeight) ||
        inCardStack(panel, state->page.panels, state->lineHeight)) {
      continue;
    }
    std::vector<size_t> lines;
    PixelRect area = panel.box;
    // A line that reaches well out of the panel holds it: a large heading's
    // code span is as tall as a short code block.
    const int slack = state->lineHeight / 2;
    // A panel with a table in it is a card: its other lines (a last row
    // below the table's rules) are the page's text.
    bool holdsTable = false;
    // A line that starts out of the panel and runs into it (a list's number
    // left of a chosen item's highlight) is set over it: the highlight of a
    // row, no code block.
    bool highlight = false;
    for (size_t i = 0; i < state->page.lines.size(); ++i) {
      const PixelRect& box = state->line(i).box;
      if (!containsPoint(panel.box, box.midX(), box.midY())) continue;
      if (box.left >= panel.box.left - slack && box.right <= panel.box.right + slack) {
        holdsTable = holdsTable || state->used[i];
        if (!state->used[i]) lines.push_back(i);
        area = unite(area, box);
      } else if (box.left < panel.box.left - slack && box.right > panel.box.left + slack) {
        highlight = true;
      }
    }
    if (lines.empty() || holdsTable || highlight || hasTitle(*state, lines)) continue;
    code.push_back({panelText(*state, lines), state->normalized(area)});
    for (size_t i : lines) state->used[i] = true;
  }
  return code;
}
