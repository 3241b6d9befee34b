#include "panes.h"

#include <algorithm>

namespace {

// A pane runs down more than this share of the page.
constexpr double kPaneHeight = 0.6;
// A pane holds at least this many lines beside the edge.
constexpr int kPaneLines = 3;

// Whether `line` runs across `x`: a word over it, or two words a word space
// apart on its two sides. The recognizer reads a pane's line on into the
// next pane's across the gutter, wider than a line's height.
bool runsAcross(const LayoutLine& line, int x, int margin) {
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

bool crossed(const PageLayout& page, int x, int margin) {
  const bool byLine = std::any_of(page.lines.begin(), page.lines.end(),
                                  [&](const LayoutLine& line) { return runsAcross(line, x, margin); });
  // Rows of a table are ruled across its column rules, text on both sides
  // above and below a rule; panes' lists are ruled up to their edge, and a
  // window's title bar above them all.
  auto wordsAt = [&](const PixelRect& rule, bool left, bool above) {
    return std::any_of(page.lines.begin(), page.lines.end(), [&](const LayoutLine& line) {
      return std::any_of(line.words.begin(), line.words.end(), [&](const LayoutWord& w) {
        return (left ? w.box.right <= x : w.box.left >= x) &&
               (above ? w.box.bottom <= rule.top : w.box.top >= rule.bottom);
      });
    });
  };
  const bool byRule = std::any_of(page.horizontalRules.begin(), page.horizontalRules.end(),
                                  [&](const PixelRect& rule) {
                                    return rule.left < x - margin && rule.right > x + margin &&
                                           wordsAt(rule, true, true) && wordsAt(rule, false, true) &&
                                           wordsAt(rule, true, false) && wordsAt(rule, false, false);
                                  });
  return byLine || byRule;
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

}  // namespace

std::vector<int> paneEdges(const PageLayout& page) {
  std::vector<int> candidates;
  const int tall = static_cast<int>(kPaneHeight * page.height);
  for (const Panel& panel : page.panels) {
    if (panel.box.height() < tall) continue;
    candidates.push_back(panel.box.left);
    candidates.push_back(panel.box.right);
  }
  for (const PixelRect& rule : page.verticalRules) {
    if (rule.height() >= tall) candidates.push_back(rule.midX());
  }
  candidates.insert(candidates.end(), page.groundEdges.begin(), page.groundEdges.end());
  std::vector<PixelRect> boxes;
  for (const LayoutLine& line : page.lines) boxes.push_back(line.box);
  const int margin = std::max(2, typicalHeight(boxes) / 4);
  for (int x : stackEdges(page.panels, page.height, margin)) candidates.push_back(x);
  std::sort(candidates.begin(), candidates.end());
  std::vector<int> edges;
  for (int x : candidates) {
    // The page's own edges part nothing; one edge drawn twice is one.
    if (x <= margin || x >= page.width - margin) continue;
    if (!edges.empty() && x - edges.back() <= 4 * margin) continue;
    if (!crossed(page, x, margin) && wordsOnBothSides(page, x)) edges.push_back(x);
  }
  return edges;
}

PageLayout paneOf(const PageLayout& page, int left, int right) {
  PageLayout pane;
  pane.width = page.width;
  pane.height = page.height;
  // A line read across panes gives each its words.
  for (const LayoutLine& line : page.lines) {
    LayoutLine part = line;
    part.words.clear();
    for (const LayoutWord& word : line.words) {
      if (word.box.midX() >= left && word.box.midX() < right) part.words.push_back(word);
    }
    if (part.words.size() == line.words.size()) {
      if (line.words.empty() && (line.box.midX() < left || line.box.midX() >= right)) continue;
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
    pane.lines.push_back(std::move(part));
  }
  auto reaches = [&](const PixelRect& box) { return box.right > left && box.left < right; };
  auto clipped = [&](PixelRect box) {
    box.left = std::max(box.left, left);
    box.right = std::min(box.right, right);
    return box;
  };
  for (const Panel& panel : page.panels) {
    if (reaches(panel.box)) pane.panels.push_back({clipped(panel.box)});
  }
  for (const PixelRect& rule : page.horizontalRules) {
    if (reaches(rule)) pane.horizontalRules.push_back(clipped(rule));
  }
  for (const PixelRect& rule : page.verticalRules) {
    if (reaches(rule)) pane.verticalRules.push_back(rule);
  }
  return pane;
}
