#include "menu_finder.h"

#include <algorithm>

#include "panes.h"

namespace {

// A menu has at least this many entries.
constexpr size_t kFewestEntries = 3;

bool isSideBar(const PixelRect& panel, const PageLayout& page) {
  const bool atEdge = panel.left * 50 <= page.width || panel.right * 50 >= page.width * 49;
  return atEdge && panel.height() * 5 >= page.height * 2 && isNarrowPane(panel.width(), page.width);
}

// The free lines of `panel`, top to bottom, that could be entries: one line
// of body size that leaves room on its right.
std::vector<size_t> entryLines(const PageState& state, const PixelRect& panel) {
  std::vector<size_t> found;
  for (size_t i = 0; i < state.page.lines.size(); ++i) {
    const PixelRect& box = state.line(i).box;
    if (state.used[i] || !containsPoint(panel, box.midX(), box.midY())) continue;
    if (box.height() * 2 <= state.lineHeight * 3 && box.width() * 10 <= panel.width() * 9) {
      found.push_back(i);
    }
  }
  std::sort(found.begin(), found.end(),
            [&](size_t a, size_t b) { return state.line(a).box.top < state.line(b).box.top; });
  return found;
}

// Whether `next` continues the run of entries ending at `last`, which was
// reached by steps of `step` (0 before the second entry): the same left edge,
// a step like the others and no more than three lines.
bool continues(const PixelRect& last, const PixelRect& next, int step, int lineHeight) {
  const int gap = next.top - last.top;
  if (std::abs(next.left - last.left) * 2 > lineHeight || gap > 4 * lineHeight) return false;
  return step == 0 || (gap * 3 >= step * 2 && gap * 2 <= step * 3);
}

// Whether `next` goes on a side bar's run of entries ending at `last` (see
// continues) one level in from it, or at the left edge of one of its levels
// (`edges`): a folder's entries stand indented under it.
bool nestedStep(const PixelRect& last, const PixelRect& next, int step,
                const std::vector<int>& edges, int lineHeight) {
  const int in = next.left - last.left;
  const bool level = std::any_of(edges.begin(), edges.end(), [&](int x) {
    return std::abs(x - next.left) * 2 <= lineHeight;
  });
  if (!level && (in * 2 < lineHeight || in > 4 * lineHeight)) return false;
  PixelRect aligned = next;
  aligned.left = last.left;
  return continues(last, aligned, step, lineHeight);
}

int medianHeightOf(const PageState& state, const std::vector<size_t>& lines) {
  std::vector<int> heights;
  for (size_t i : lines) heights.push_back(state.line(i).box.height());
  return heights.empty() ? 0 : median(heights);
}

// The lines' median stroke width; 0 where none was measured.
float medianStrokeOf(const PageState& state, const std::vector<size_t>& lines) {
  std::vector<float> strokes;
  for (size_t i : lines) {
    if (state.line(i).stroke > 0) strokes.push_back(state.line(i).stroke);
  }
  if (strokes.empty()) return 0;
  std::nth_element(strokes.begin(), strokes.begin() + strokes.size() / 2, strokes.end());
  return strokes[strokes.size() / 2];
}

// A menu popped up over the page: a box clear of the page's edges, at most
// a third of its width and half its height, holding several lines.
bool isPopup(const PixelRect& panel, const PageLayout& page, int lineHeight) {
  const bool clear = panel.left * 50 > page.width && panel.right * 50 < page.width * 49;
  return clear && panel.width() * 3 <= page.width && panel.height() * 2 <= page.height &&
         panel.height() >= static_cast<int>(kFewestEntries) * lineHeight;
}

// Whether `line` holds a part far right of its first (a shortcut's keys).
bool hasFarPart(const LayoutLine& line, int lineHeight) {
  for (size_t k = 1; k < line.words.size(); ++k) {
    if (line.words[k].box.left - line.words[k - 1].box.right > 2 * lineHeight) return true;
  }
  return false;
}

// A line's words, one space apart.
std::string wordsOf(const LayoutLine& line) {
  std::string text;
  for (const LayoutWord& word : line.words) text += (text.empty() ? "" : " ") + word.text;
  return text.empty() ? line.text : text;
}

// The entries of a popped-up menu in `lines` (the free lines of its panel,
// top to bottom): the lines at their leftmost edge, evenly spaced, each with
// the shortcut that stands right of it on its row, if any. Empty unless
// every line is one or the other and at most half the entries have one.
std::vector<std::vector<size_t>> popupEntries(const PageState& state,
                                              const std::vector<size_t>& lines) {
  std::vector<std::vector<size_t>> entries;
  if (lines.empty()) return entries;
  int edge = state.line(lines.front()).box.left;
  for (size_t i : lines) edge = std::min(edge, state.line(i).box.left);
  size_t shortcuts = 0;
  int step = 0;
  for (size_t i : lines) {
    const PixelRect& box = state.line(i).box;
    if (std::abs(box.left - edge) * 2 <= state.lineHeight) {
      if (!entries.empty()) {
        const PixelRect& last = state.line(entries.back().front()).box;
        if (!continues(last, box, step, state.lineHeight)) return {};
        step = box.top - last.top;
      }
      entries.push_back({i});
      shortcuts += hasFarPart(state.line(i), state.lineHeight);
      continue;
    }
    if (entries.empty() || entries.back().size() > 1 ||
        verticalOverlap(state.line(entries.back().front()).box, box) * 2 < box.height()) {
      return {};
    }
    entries.back().push_back(i);
    ++shortcuts;
  }
  if (entries.size() < kFewestEntries || shortcuts * 2 > entries.size()) return {};
  // Entries are set in one size; a card's figure stands out in large type.
  int lowest = state.line(lines.front()).box.height(), highest = lowest;
  for (const std::vector<size_t>& entry : entries) {
    lowest = std::min(lowest, state.line(entry.front()).box.height());
    highest = std::max(highest, state.line(entry.front()).box.height());
  }
  if (highest * 4 > lowest * 5) return {};
  return entries;
}

}  // namespace

std::vector<ListElement> findPopupMenus(PageState* state) {
  std::vector<ListElement> menus;
  for (const Panel& panel : state->page.panels) {
    if (!isPopup(panel.box, state->page, state->lineHeight)) continue;
    std::vector<size_t> lines;
    for (size_t i = 0; i < state->page.lines.size(); ++i) {
      const PixelRect& box = state->line(i).box;
      if (!state->used[i] && containsPoint(panel.box, box.midX(), box.midY())) lines.push_back(i);
    }
    std::sort(lines.begin(), lines.end(),
              [&](size_t a, size_t b) { return state->line(a).box.top < state->line(b).box.top; });
    const std::vector<std::vector<size_t>> entries = popupEntries(*state, lines);
    if (entries.empty()) continue;
    // Its entries fill it, where a column's few lines leave it empty.
    const int filled = state->line(lines.back()).box.bottom - state->line(lines.front()).box.top;
    if (filled * 10 < panel.box.height() * 6) continue;
    ListElement menu;
    PixelRect area = state->line(lines.front()).box;
    for (const std::vector<size_t>& entry : entries) {
      std::string text;
      for (size_t i : entry) {
        text += (text.empty() ? "" : " ") + wordsOf(state->line(i));
        area = unite(area, state->line(i).box);
        state->used[i] = true;
      }
      menu.items.push_back({text, std::nullopt});
    }
    menu.region = state->normalized(area);
    menus.push_back(std::move(menu));
  }
  return menus;
}

std::vector<ListElement> findMenus(PageState* state) {
  std::vector<ListElement> menus;
  for (const Panel& panel : state->page.panels) {
    if (!isSideBar(panel.box, state->page)) continue;
    const std::vector<size_t> lines = entryLines(*state, panel.box);
    std::vector<size_t> run;
    auto take = [&] {
      if (run.size() >= kFewestEntries) {
        ListElement menu;
        PixelRect area = state->line(run.front()).box;
        for (size_t i : run) {
          menu.items.push_back({state->line(i).text, std::nullopt});
          area = unite(area, state->line(i).box);
          state->used[i] = true;
        }
        menu.region = state->normalized(area);
        menus.push_back(std::move(menu));
      }
      run.clear();
    };
    int step = 0;
    std::vector<int> edges;  // the left edges of the run's levels
    const int entryHeight = medianHeightOf(*state, lines);
    const float entryStroke = medianStrokeOf(*state, lines);
    for (size_t k = 0; k < lines.size(); ++k) {
      const size_t i = lines[k];
      const PixelRect& box = state->line(i).box;
      // A group's caption over its entries, or the account's name over them
      // all, is set smaller, or bolder and left of the entries under it (a
      // selected entry is bold too, but in line with the others): it is none.
      const bool bolder = entryStroke > 0 && state->line(i).stroke >= 1.25f * entryStroke;
      const bool overEntries =
          k + 1 < lines.size() && (state->line(lines[k + 1]).box.left - box.left) * 2 >= state->lineHeight;
      if (box.height() * 20 < entryHeight * 17 || (bolder && overEntries)) {
        take();
        step = 0;
        continue;
      }
      if (!run.empty() && !nestedStep(state->line(run.back()).box, box, step, edges,
                                      state->lineHeight)) {
        take();
        step = 0;
      }
      if (run.empty()) edges.clear();
      if (!run.empty()) step = box.top - state->line(run.back()).box.top;
      if (std::none_of(edges.begin(), edges.end(), [&](int x) {
            return std::abs(x - box.left) * 2 <= state->lineHeight;
          })) {
        edges.push_back(box.left);
      }
      run.push_back(i);
    }
    take();
  }
  return menus;
}
