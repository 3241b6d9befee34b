#pragma once

// What the layout analysis sees of one page: the recognizer's lines and
// words, and what the pixels show besides (bullet glyphs, tinted panels,
// ruling lines, the size and weight of each line's type). Plain records in
// image pixels, so every rule can be tested with exact inputs.

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A box in image pixels: origin top left, right and bottom exclusive.
struct PixelRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  int midX() const { return (left + right) / 2; }
  int midY() const { return (top + bottom) / 2; }
  bool operator==(const PixelRect&) const = default;
};

struct LayoutWord {
  std::string text;
  PixelRect box;
  // Measured in the line's band, as a line's type is: a piece cut from a
  // line of two sizes takes its own words' type. 0 when unknown.
  int xHeight = 0;
  float stroke = 0;
};

// The drawn shapes a list item can start with: a bullet (a triangle pointing
// down marks an open entry of a tree), or a task list's box, empty or ticked.
enum class GlyphShape {
  disc,
  circle,
  square,
  hollowSquare,
  dash,
  triangle,
  triangleDown,
  checkbox,
  checkedBox
};

// A small mark drawn left of a line's first word.
struct Glyph {
  GlyphShape shape = GlyphShape::disc;
  PixelRect box;
};

// A recognized text line with its words, in the recognizer's reading order.
struct LayoutLine {
  std::string text;  // the line as read (words joined, or re-read whole)
  std::vector<LayoutWord> words;
  PixelRect box;
  int block = 0;        // lines of one text block share it
  int xHeight = 0;      // of its lower-case letters, in pixels; 0 when unknown
  float stroke = 0;     // mean width of its vertical stems, in pixels; 0 when unknown
  std::optional<Glyph> glyph;  // a bullet drawn before its first word
  // A picture before its text (an app's icon of a setting or a folder),
  // which the recognizer read as its first word.
  std::optional<PixelRect> icon;
};

// A region whose ground differs from the page's: a code block, a table's
// header or zebra row, a call-out, an inline code span.
struct Panel {
  PixelRect box;
  // Lighter than the page's ground: a card (settings rows on a grey page),
  // where code is set on a darker tint, a dark theme's too once its page
  // is turned dark on light.
  bool lighter = false;
};

struct PageLayout {
  int width = 0;
  int height = 0;
  std::vector<LayoutLine> lines;
  std::vector<Panel> panels;
  std::vector<PixelRect> horizontalRules;
  std::vector<PixelRect> verticalRules;
  // Where a ground that runs down nearly the whole page (a side bar, the
  // gutter between two cards) meets another, left to right.
  std::vector<int> groundEdges;
};

// The usual height of `lines`: their median, at least 6 px; 12 px without lines.
inline int typicalHeight(std::vector<PixelRect> lines) {
  if (lines.empty()) return 12;
  std::nth_element(lines.begin(), lines.begin() + lines.size() / 2, lines.end(),
                   [](const PixelRect& a, const PixelRect& b) { return a.height() < b.height(); });
  return std::max(6, lines[lines.size() / 2].height());
}

inline PixelRect unite(const PixelRect& a, const PixelRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

inline bool containsPoint(const PixelRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

inline PixelRect grown(const PixelRect& r, int by) {
  return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

inline bool containsBox(const PixelRect& outer, const PixelRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// How far two boxes overlap vertically; negative for the gap between them.
inline int verticalOverlap(const PixelRect& a, const PixelRect& b) {
  return std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
}

// The value past which half of the width is set, of values each with the
// width set in it: type is what most of the text is set in, not most words
// or lines. Zero for none.
template <typename Value>
Value widthMedian(std::vector<std::pair<Value, int>> valueAndWidth) {
  if (valueAndWidth.empty()) return Value{};
  std::sort(valueAndWidth.begin(), valueAndWidth.end());
  long all = 0;
  for (const auto& [value, width] : valueAndWidth) all += width;
  long seen = 0;
  for (const auto& [value, width] : valueAndWidth) {
    seen += width;
    if (2 * seen > all) return value;
  }
  return valueAndWidth.back().first;
}

// Gives a piece cut from a line the type of its own words where they are
// set clearly smaller than the whole line measured: the x-height and stroke
// past which half their width is set. A line the layout joined across
// panes is set in two sizes, and measured whole it lends each piece the
// larger one. Digits and capitals alone measure taller than an x-height,
// so a piece's words measured larger tell nothing.
inline void takeTypeOfWords(LayoutLine* piece) {
  constexpr double kClearlySmaller = 1.3;
  std::vector<std::pair<int, int>> xHeights;
  std::vector<std::pair<float, int>> strokes;
  for (const LayoutWord& word : piece->words) {
    if (word.xHeight <= 0) return;
    xHeights.emplace_back(word.xHeight, std::max(1, word.box.width()));
    strokes.emplace_back(word.stroke, std::max(1, word.box.width()));
  }
  if (xHeights.empty()) return;
  const int own = widthMedian(std::move(xHeights));
  if (own * kClearlySmaller > piece->xHeight) return;
  piece->xHeight = own;
  piece->stroke = widthMedian(std::move(strokes));
}
