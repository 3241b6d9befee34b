#pragma once

// Shared by the finders of the layout analysis: the page, which of its
// lines are already taken, and small helpers on pixel boxes.

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"
#include "page_records.h"
#include "scripts.h"

struct PageState {
  const PageLayout& page;
  std::vector<bool> used;  // per line: already part of a table, panel, list or heading
  int lineHeight = 1;      // the median line height

  NormalizedRect normalized(const PixelRect& r) const {
    return normalizePixelBox(r.left, r.top, r.right, r.bottom, page.width, page.height);
  }
  const LayoutLine& line(size_t i) const { return page.lines[i]; }
};

// Ruling lines and specks read as "|", "_" or "—": no cell's text.
inline bool isNoise(const std::string& word) {
  if (word.size() > 3 || word == "-") return false;
  // Specks come out as dots, commas, quotes and strokes; "~", "<" or "="
  // are a value's ("~290 KB", "< 0.1ms").
  return std::all_of(word.begin(), word.end(), [](unsigned char c) {
    return c < 0x80 && !std::isalnum(c) && std::string_view(".,:;'`\"_|!^").find(c) != std::string_view::npos;
  });
}

// Whether `box` lies in an inline code span a few characters wide: a mark
// read there ("_", "```") is code, where elsewhere it would be a speck.
inline bool inShortCodeSpan(const PixelRect& box, const std::vector<Panel>& panels,
                            int lineHeight) {
  constexpr int kWidestSpan = 6;  // in line heights: "**", "```", "* * *"
  return std::any_of(panels.begin(), panels.end(), [&](const Panel& panel) {
    const PixelRect& p = panel.box;
    return containsPoint(p, box.midX(), box.midY()) && p.height() <= 2 * lineHeight &&
           p.width() <= kWidestSpan * lineHeight;
  });
}

// Whether `word` of the page is a speck or a rule's stroke, no text.
inline bool isNoiseOn(const PageState& state, const LayoutWord& word) {
  return isNoise(word.text) && !inShortCodeSpan(word.box, state.page.panels, state.lineHeight);
}

// Whether the "|" that is word `k` of a line stands between two words, each
// within `gap` of it: it separates them ("string | Buffer", a union type in
// a cell), where elsewhere it is a stroke of a rule.
inline bool separatesWords(const std::vector<LayoutWord>& words, size_t k, int gap) {
  if (words[k].text != "|" || k == 0 || k + 1 >= words.size()) return false;
  return words[k].box.left - words[k - 1].box.right <= gap &&
         words[k + 1].box.left - words[k].box.right <= gap;
}

// Whether word `k` of a line stands just outside one of `panels` that holds
// the word before it: a mark after a code span.
inline bool followsCodeSpan(const std::vector<LayoutWord>& words, size_t k,
                            const std::vector<Panel>& panels) {
  if (k == 0) return false;
  const PixelRect& mark = words[k].box;
  const PixelRect& before = words[k - 1].box;
  return std::any_of(panels.begin(), panels.end(), [&](const Panel& panel) {
    return containsPoint(panel.box, before.midX(), before.midY()) &&
           !containsPoint(panel.box, mark.midX(), mark.midY());
  });
}

// Whether word `k` of a line, a full stop, comma, colon or semicolon, ends
// the word before it: within `gap` after it and in the lower part of its
// row, where punctuation sits (a code span's tint sets it apart by more than
// a word space). After a code span (one of `panels`), the recognizer boxes
// the mark taller than the word and reaching into it.
inline bool punctuatesWord(const std::vector<LayoutWord>& words, size_t k, int gap,
                           const std::vector<Panel>& panels = {}) {
  const std::string& text = words[k].text;
  if (k == 0 || text.size() != 1 || std::string_view(".,:;").find(text[0]) == std::string_view::npos) {
    return false;
  }
  const PixelRect& mark = words[k].box;
  const PixelRect& before = words[k - 1].box;
  const bool low = mark.midY() >= before.top + before.height() / 3;
  if (mark.left >= before.right && mark.left - before.right <= gap && low &&
      mark.bottom <= before.bottom + 2) {
    return true;
  }
  return followsCodeSpan(words, k, panels) && mark.right > before.right &&
         mark.left - before.right <= gap && low && mark.midY() <= before.bottom;
}

// Whether `other` stands beside `box` on its row, apart from it.
inline bool besideOnItsRow(const PixelRect& box, const PixelRect& other) {
  return verticalOverlap(box, other) * 2 > std::min(box.height(), other.height()) &&
         (other.left >= box.right || other.right <= box.left);
}

// Whether another of `lines` stands beside `lines[i]` on its row, in type at
// least three quarters as high: cells of one table row (smaller text beside
// it is another column's).
inline bool besideAnotherOfItsSize(const std::vector<LayoutLine>& lines, size_t i) {
  const PixelRect& box = lines[i].box;
  for (size_t k = 0; k < lines.size(); ++k) {
    const PixelRect& other = lines[k].box;
    if (k != i && besideOnItsRow(box, other) && other.height() * 4 >= box.height() * 3) {
      return true;
    }
  }
  return false;
}

// Whether the line's first word is the recognizer's reading of the glyph:
// a mark of one or two characters where the glyph is.
inline bool wordIsGlyph(const LayoutWord& word, const Glyph& glyph, int lineHeight) {
  return codePoints(word.text).size() <= 2 && word.box.left <= glyph.box.right + lineHeight / 4 &&
         word.box.width() <= lineHeight * 6 / 5;
}

inline int median(std::vector<int> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Marks every free line whose centre lies in `area` as used.
inline void takeLinesIn(PageState* state, const PixelRect& area) {
  for (size_t i = 0; i < state->page.lines.size(); ++i) {
    const PixelRect& box = state->page.lines[i].box;
    if (containsPoint(area, box.midX(), box.midY())) state->used[i] = true;
  }
}

