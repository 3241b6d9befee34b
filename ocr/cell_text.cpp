#include "cell_text.h"

#include <algorithm>

#include "scripts.h"

namespace {

bool isLower(char32_t c) { return c >= 'a' && c <= 'z'; }
bool isAsciiLetter(char32_t c) { return isLower(c) || (c >= 'A' && c <= 'Z'); }

// Whether `row` is one Hangul syllable, perhaps with a stop after it.
bool oneSyllable(const std::vector<char32_t>& row) {
  return !row.empty() && isHangulSyllable(row.front()) &&
         std::all_of(row.begin() + 1, row.end(),
                     [](char32_t c) { return c == '.' || c == ',' || c == '!' || c == '?'; });
}

// Whether row `above` ends a word that row `below` goes on with.
bool wordGoesOn(const LayoutWord& above, const LayoutWord& below, int fill) {
  const std::vector<char32_t> upper = codePoints(above.text);
  const std::vector<char32_t> lower = codePoints(below.text);
  // Chinese and Japanese lines break between any two characters (the
  // prolonged sound mark and the middle dot among them).
  auto unspaced = [](char32_t c) {
    return isHan(c) || isKana(c) || isWidePunctuation(c) || c == 0x30FB || c == 0x30FC;
  };
  if (!upper.empty() && !lower.empty() && unspaced(upper.back()) && unspaced(lower.front())) {
    return true;
  }
  // Korean lines break between syllables too, word or not: a syllable left
  // alone on a row is a piece of a word ("필" "수", "입니" "다.").
  if (!upper.empty() && !lower.empty() && isHangulSyllable(upper.back()) &&
      isHangulSyllable(lower.front())) {
    return oneSyllable(upper) || oneSyllable(lower);
  }
  if (upper.size() < 2 || lower.empty() || !isAsciiLetter(lower.front())) return false;
  if (upper.back() == '-') return isAsciiLetter(upper[upper.size() - 2]);
  // A column as narrow as its widest word wraps at spaces with that word
  // filling it: what goes on in a capital is another word ("BREAKING"
  // "CHANGE"), seldom the rest of one.
  if (!isAsciiLetter(upper.back()) || !isLower(lower.front()) ||
      std::find(upper.begin(), upper.end(), ' ') != upper.end()) {
    return false;
  }
  const int character = above.box.width() / static_cast<int>(upper.size());
  return above.box.right + character >= fill;
}

}  // namespace

std::string linesInOrder(std::vector<LayoutWord> parts, int fill) {
  std::stable_sort(parts.begin(), parts.end(), [](const LayoutWord& a, const LayoutWord& b) {
    return a.box.midY() < b.box.midY();
  });
  std::vector<LayoutWord> rows;
  for (size_t k = 0; k < parts.size();) {
    size_t end = k + 1;
    while (end < parts.size() &&
           (parts[end].box.midY() - parts[k].box.midY()) * 2 <
               std::min(parts[k].box.height(), parts[end].box.height())) {
      ++end;
    }
    std::stable_sort(parts.begin() + k, parts.begin() + end,
                     [](const LayoutWord& a, const LayoutWord& b) { return a.box.left < b.box.left; });
    LayoutWord& row = rows.emplace_back(std::move(parts[k]));
    for (size_t j = k + 1; j < end; ++j) {
      row.text += " " + parts[j].text;
      row.box = unite(row.box, parts[j].box);
    }
    k = end;
  }
  std::string text;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (r > 0 && !wordGoesOn(rows[r - 1], rows[r], fill)) text += "\n";
    text += rows[r].text;
  }
  return text;
}
