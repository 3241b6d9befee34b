#include "list_finder.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include <unicode/uchar.h>

#include "body_type.h"
#include "list_markers.h"
#include "scripts.h"

namespace {

struct Item {
  ListItem item;
  PixelRect box;
  int markerLeft = 0;
  int textLeft = 0;
  bool drawn = false;     // the marker is a drawn bullet
  std::string marker;     // the marker word as read, for text markers
  std::vector<size_t> lines;
};

MarkerType markerOfShape(GlyphShape shape) {
  switch (shape) {
    case GlyphShape::disc: return MarkerType::bullet;
    case GlyphShape::circle: return MarkerType::hollowBullet;
    case GlyphShape::square:
    case GlyphShape::hollowSquare:
    case GlyphShape::checkbox:
    case GlyphShape::checkedBox: return MarkerType::squareBullet;
    case GlyphShape::dash: return MarkerType::hyphen;
    case GlyphShape::triangle:
    case GlyphShape::triangleDown: return MarkerType::triangleBullet;
  }
  return MarkerType::bullet;
}

const char* characterOfShape(GlyphShape shape) {
  switch (shape) {
    case GlyphShape::disc: return "•";
    case GlyphShape::circle: return "◦";
    case GlyphShape::square: return "▪";
    case GlyphShape::hollowSquare: return "□";
    case GlyphShape::dash: return "–";
    case GlyphShape::triangle: return "‣";
    case GlyphShape::triangleDown: return "▾";
    case GlyphShape::checkbox: return "☐";
    case GlyphShape::checkedBox: return "☑";
  }
  return "•";
}

// `text` without a leading reading of the bullet ("。 官方文档" read whole).
std::string withoutMisreadBullet(const std::string& text) {
  const size_t space = text.find(' ');
  if (space == std::string::npos || !isMisreadBullet(text.substr(0, space))) return text;
  return text.substr(text.find_first_not_of(' ', space) == std::string::npos
                         ? text.size()
                         : text.find_first_not_of(' ', space));
}

// `text` without the marks a Chinese model reads a bullet as and glues to
// the text after it ("=”贴合网格的排版", "。支持vue3"): no item starts with them.
std::string withoutGluedBullet(const std::string& text) {
  static const std::vector<std::string> kMarks = {"”", "=", "■", "▪", "•", "·", "・", "°", "©", "。"};
  std::string rest = text;
  for (int taken = 0; taken < 2; ++taken) {
    auto mark = std::find_if(kMarks.begin(), kMarks.end(),
                             [&](const std::string& m) { return rest.starts_with(m); });
    if (mark == kMarks.end() || rest.size() == mark->size()) break;
    rest.erase(0, mark->size());
  }
  return rest.substr(std::min(rest.size(), rest.find_first_not_of(' ')));
}

std::optional<Item> drawnItem(const LayoutLine& line, size_t index) {
  const Glyph& glyph = *line.glyph;
  const int h = line.box.height();
  size_t first = 0;
  if (!line.words.empty() && wordIsGlyph(line.words.front(), glyph, h)) first = 1;
  // A box read as brackets ("[ ]") is two words that start over it.
  while (first > 0 && first < line.words.size() && line.words[first].box.left < glyph.box.right &&
         codePoints(line.words[first].text).size() <= 2) {
    ++first;
  }
  std::string text;
  if (line.words.size() > 1 || first == 0) {
    for (size_t w = first; w < line.words.size(); ++w) text += (text.empty() ? "" : " ") + line.words[w].text;
  }
  text = withoutMisreadBullet(text);
  if (first == 0) text = withoutGluedBullet(text);
  if (text.empty()) return std::nullopt;
  Item item;
  item.item = {std::string(characterOfShape(glyph.shape)) + " " + text, markerOfShape(glyph.shape)};
  item.box = unite(line.box, glyph.box);
  item.markerLeft = glyph.box.left;
  item.textLeft = first < line.words.size() ? line.words[first].box.left : line.box.left;
  item.drawn = glyph.shape != GlyphShape::dash;
  item.lines = {index};
  return item;
}

// The number that starts `word` with its full stop where text follows with
// no space ("2.UTF-8に変換", as East Asian lines are read), and the mark it
// was read with (a small full stop is read as "，" too): empty otherwise,
// and for a number that goes on ("3.5mm").
std::pair<std::string, std::string> gluedNumber(const std::string& word) {
  size_t digits = 0;
  while (digits < word.size() && digits < 3 && std::isdigit(static_cast<unsigned char>(word[digits]))) {
    ++digits;
  }
  if (digits == 0) return {};
  const std::string_view rest = std::string_view(word).substr(digits);
  for (std::string_view stop : {".，", "，", "."}) {
    if (!rest.starts_with(stop)) continue;
    if (rest.size() == stop.size()) return {};
    // "5.，2027" is a number and a year; "3.5mm" and "1，000" go on.
    const unsigned char next = static_cast<unsigned char>(rest[stop.size()]);
    if ((std::isdigit(next) && stop != ".，") || next == '.' || next == ' ') return {};
    return {word.substr(0, digits) + ".", word.substr(0, digits + stop.size())};
  }
  return {};
}

// Where the text after `prefix` starts in `word`'s box: East Asian
// characters are set twice as wide as the others.
int leftAfter(const LayoutWord& word, const std::string& prefix) {
  auto width = [](const std::string& text) {
    int units = 0;
    for (char32_t c : codePoints(text)) units += isEastAsianCharacter(c) ? 2 : 1;
    return units;
  };
  const int all = std::max(1, width(word.text));
  return word.box.left + word.box.width() * width(prefix) / all;
}

std::optional<Item> textItem(const LayoutLine& line, size_t index) {
  if (const auto [number, read] = line.words.empty() ? std::pair<std::string, std::string>{}
                                                      : gluedNumber(line.words[0].text);
      !number.empty()) {
    Item item;
    std::string text = number + " " + line.words[0].text.substr(read.size());
    for (size_t w = 1; w < line.words.size(); ++w) text += " " + line.words[w].text;
    item.item = {text, MarkerType::decimal};
    item.box = line.box;
    item.markerLeft = line.box.left;
    item.textLeft = leftAfter(line.words[0], read);
    item.marker = number;
    item.lines = {index};
    return item;
  }
  if (line.words.size() < 2) return std::nullopt;
  // A number whose full stop the recognizer split off: "1 ." is "1.".
  const bool split = line.words.size() >= 3 &&
                     (line.words[1].text == "." || line.words[1].text == ")") &&
                     line.words[1].box.left - line.words[0].box.right < line.box.height() / 2;
  std::string marker = split ? line.words[0].text + line.words[1].text : line.words[0].text;
  auto type = markerTypeOf(marker);
  if (!type) return std::nullopt;
  // A number read with a comma ("4," or "4，") was drawn with a full stop.
  const bool comma = marker.ends_with(",") || marker.ends_with("，");
  if (comma) marker = marker.substr(0, marker.find_first_not_of("0123456789")) + ".";
  Item item;
  item.item = {line.text, type};
  if (split || comma) {
    item.item.itemString = marker;
    for (size_t w = split ? 2 : 1; w < line.words.size(); ++w) {
      item.item.itemString += " " + line.words[w].text;
    }
  }
  item.box = line.box;
  item.markerLeft = line.box.left;
  item.textLeft = line.words[split ? 2 : 1].box.left;
  item.marker = marker;
  item.lines = {index};
  return item;
}

// A number or letter that was read where the pixels seemed to show a bullet
// is the marker ("a" can look like a dot); a bullet drawn before a numbered
// text ("• 1. Intro") is the bullet.
std::optional<Item> itemStart(const LayoutLine& line, size_t index, const BodyType& body,
                              int lineHeight) {
  // A numbered line in larger type, or bold and a little larger, is a
  // heading ("1. Features"), not an item.
  const bool bolderAndTaller = bolderThanBody(body, line) && line.box.height() * 20 >= lineHeight * 23;
  if (!line.glyph && (largerThanBody(body, line) || bolderAndTaller)) return std::nullopt;
  std::optional<Item> text = textItem(line, index);
  if (!line.glyph) return text;
  const bool enumerated = text && isOrdered(*text->item.markerType);
  const PixelRect& first = line.words.front().box;
  if (enumerated && line.glyph->box.midX() >= first.left && line.glyph->box.midX() < first.right) {
    return text;
  }
  return drawnItem(line, index);
}

class ListFinder {
 public:
  explicit ListFinder(PageState* state)
      : state_(*state), tolerance_(std::max(4, state->lineHeight / 2)),
        body_(bodyTypeOf(state->page)) {}

  // Top to bottom: the recognizer often gives nested items or their bullets
  // blocks of their own, read after the rest. Lines left of a list (a side
  // bar, another column) neither end nor join it.
  std::vector<ListElement> run() {
    std::vector<size_t> order(state_.page.lines.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return state_.line(a).box.top < state_.line(b).box.top;
    });
    std::vector<Item> items;
    for (size_t k = 0; k < order.size(); ++k) {
      const size_t i = order[k];
      const LayoutLine& line = state_.line(i);
      if (!items.empty() && line.box.right < items.front().markerLeft - tolerance_) continue;
      if (state_.used[i]) {
        flush(&items);
        continue;
      }
      std::optional<Item> start = itemStart(line, i, body_, state_.lineHeight);
      if (!start && k + 1 < order.size()) start = titledItem(line, i, order[k + 1]);
      if (!start && !items.empty()) start = unreadNumber(items.back(), line, i);
      if (!start && !items.empty()) start = misreadStop(items.back(), line, i);
      if (start && items.empty() && k > 0) {
        if (auto first = misreadFirstNumber(*start, order[k - 1])) items.push_back(std::move(*first));
      }
      if (start) {
        items.push_back(std::move(*start));
      } else if (!items.empty() && continues(items.back(), line)) {
        Item& item = items.back();
        item.item.itemString += " " + line.text;
        item.box = unite(item.box, line.box);
        item.lines.push_back(i);
      } else {
        flush(&items);
      }
    }
    flush(&items);
    return std::move(lists_);
  }

 private:
  // The next item of a numbered list whose number went unread, its full
  // stop read alone in the marker column ("." before "Node.jsお馴染み" after
  // "4."): it takes the next number.
  std::optional<Item> unreadNumber(const Item& previous, const LayoutLine& line,
                                   size_t index) const {
    if (previous.item.markerType != MarkerType::decimal || line.words.size() < 2 ||
        line.words[0].text != "." || line.words[0].box.left < previous.markerLeft - tolerance_ ||
        std::abs(line.words[1].box.left - previous.textLeft) > tolerance_) {
      return std::nullopt;
    }
    const std::string next = nextNumber(previous);
    if (next.empty()) return std::nullopt;
    return numbered(next + ".", line, index, previous.markerLeft);
  }

  // A numbered line in larger or bolder type over lines in body type that
  // hang at its text, just below it: an entry's title (an episode's over
  // its date and notes), not a heading, whose text runs on from its left.
  std::optional<Item> titledItem(const LayoutLine& line, size_t index, size_t next) const {
    if (line.glyph || state_.used[next]) return std::nullopt;
    std::optional<Item> item = textItem(line, index);
    const LayoutLine& below = state_.line(next);
    const int gap = below.box.top - line.box.bottom;
    if (!item || gap < -tolerance_ || gap * 2 > state_.lineHeight || largerThanBody(body_, below) ||
        bolderThanBody(body_, below) || !hangsAt(*item, below) ||
        below.box.left > item->textLeft + tolerance_) {
      return std::nullopt;
    }
    return item;
  }

  // The number after a numbered item's; empty where it has none.
  static std::string nextNumber(const Item& previous) {
    const std::string digits = previous.marker.substr(0, previous.marker.find_first_not_of("0123456789"));
    if (previous.item.markerType != MarkerType::decimal || digits.empty() || digits.size() > 3) {
      return {};
    }
    return std::to_string(std::stoi(digits) + 1);
  }

  // The next item of a numbered list whose full stop was misread ("26，丰富"
  // after "25."): the next number in the marker column and a mark after it.
  std::optional<Item> misreadStop(const Item& previous, const LayoutLine& line,
                                  size_t index) const {
    const std::string next = nextNumber(previous);
    if (next.empty() || line.words.empty() ||
        std::abs(line.words[0].box.left - previous.markerLeft) > tolerance_) {
      return std::nullopt;
    }
    const std::string& first = line.words[0].text;
    const std::vector<char32_t> after = codePoints(first.substr(std::min(first.size(), next.size())));
    if (!first.starts_with(next) || after.empty() || after[0] == '.' ||
        u_isalnum(static_cast<UChar32>(after[0]))) {
      return std::nullopt;
    }
    const unsigned char lead = static_cast<unsigned char>(first[next.size()]);
    const std::string mark = first.substr(next.size(), lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4);
    const std::string rest = first.substr(next.size() + mark.size());
    if (rest.empty() && line.words.size() < 2) return std::nullopt;
    // The recognizer boxes an item's first word loosely: the number need
    // only end before the previous item's text starts.
    const int textLeft = rest.empty() ? line.words[1].box.left : leftAfter(line.words[0], next + mark);
    if (textLeft > previous.textLeft + tolerance_) return std::nullopt;
    Item item;
    item.marker = next + ".";
    std::string text = item.marker + (rest.empty() ? "" : " " + rest);
    for (size_t w = 1; w < line.words.size(); ++w) text += " " + line.words[w].text;
    item.item = {text, MarkerType::decimal};
    item.box = line.box;
    item.markerLeft = previous.markerLeft;
    item.textLeft = textLeft;
    item.lines = {index};
    return item;
  }

  // The item before a list that starts at "2." whose number the models
  // misread ("工 兼容 PC 和 Mobile"): the line right above, its first word no
  // wider than a number in the marker column and its text at the item's.
  std::optional<Item> misreadFirstNumber(const Item& second, size_t above) const {
    if (second.item.markerType != MarkerType::decimal || second.marker != "2." ||
        state_.used[above]) {
      return std::nullopt;
    }
    const LayoutLine& line = state_.line(above);
    const int gap = second.box.top - line.box.bottom;
    if (line.words.size() < 2 || gap < -tolerance_ || gap > state_.lineHeight ||
        std::abs(line.box.left - second.markerLeft) > tolerance_ ||
        line.words[0].box.right > second.textLeft ||
        std::abs(line.words[1].box.left - second.textLeft) > tolerance_) {
      return std::nullopt;
    }
    return numbered("1.", line, above, line.box.left);
  }

  // The item numbered `marker` whose text is `line`'s words after the first,
  // which stands where its number was misread.
  static Item numbered(const std::string& marker, const LayoutLine& line, size_t index,
                       int markerLeft) {
    Item item;
    item.marker = marker;
    std::string text = marker;
    for (size_t w = 1; w < line.words.size(); ++w) text += " " + line.words[w].text;
    item.item = {text, MarkerType::decimal};
    item.box = line.box;
    item.markerLeft = markerLeft;
    item.textLeft = line.words[1].box.left;
    item.lines = {index};
    return item;
  }

  // Whether `line` starts at the item's text, or nearer it than its
  // marker: the ink of a kana or a round letter starts a little right of
  // where its line does.
  bool hangsAt(const Item& item, const LayoutLine& line) const {
    return line.box.left >= std::min(item.textLeft - tolerance_, (item.markerLeft + item.textLeft) / 2);
  }

  // A wrapped line of the item: close below it, hanging at or right of the
  // item's text.
  bool continues(const Item& item, const LayoutLine& line) const {
    const int gap = line.box.top - item.box.bottom;
    return (gap <= state_.lineHeight && gap > -state_.lineHeight / 2 && hangsAt(item, line)) ||
           restOfRow(state_.line(item.lines.back()).box, line.box);
  }

  // The recognizer may part a line at a wide space ("==>  A.P.I.가"): the
  // part beside it on its right, not a column away, is the same line.
  bool restOfRow(const PixelRect& last, const PixelRect& part) const {
    const int space = part.left - last.right;
    return verticalOverlap(last, part) * 2 >= std::min(last.height(), part.height()) &&
           space >= -tolerance_ &&
           space <= 4 * state_.lineHeight;
  }

  // Consecutive items close to each other make one list.
  void flush(std::vector<Item>* items) {
    size_t start = 0;
    while (start < items->size()) {
      size_t end = start + 1;
      while (end < items->size() &&
             belongsTogether((*items)[start], (*items)[end - 1], (*items)[end])) {
        ++end;
      }
      if (end - start >= 2 || (*items)[start].drawn) add(*items, start, end);
      start = end;
    }
    items->clear();
  }

  bool belongsTogether(const Item& first, const Item& previous, const Item& next) const {
    const int gap = next.box.top - previous.box.bottom;
    // Numbers are set flush right: "10." starts left of "9.", its text does
    // not, and every later number where "10." does (its text's box may stand
    // off, as a Chinese model boxes a Latin first word).
    const int markers = std::min(first.markerLeft, previous.markerLeft);
    // Entries of several lines (a title over its date and notes) stand
    // further apart than items of one.
    const int apart = (previous.lines.size() >= 3 ? 3 : 2) * state_.lineHeight;
    return gap >= -tolerance_ && gap <= apart &&
           (next.markerLeft >= markers - tolerance_ ||
            std::abs(next.textLeft - previous.textLeft) <= tolerance_);
  }

  void add(std::vector<Item>& items, size_t start, size_t end) {
    lettersNotNumerals(items, start, end);
    ListElement list;
    PixelRect area = items[start].box;
    for (size_t k = start; k < end; ++k) {
      list.items.push_back(items[k].item);
      area = unite(area, items[k].box);
      for (size_t i : items[k].lines) state_.used[i] = true;
    }
    list.region = state_.normalized(area);
    lists_.push_back(std::move(list));
  }

  // "i." after "h." in the same column is a letter, not a Roman one; so are
  // "v." and "x." in their places.
  void lettersNotNumerals(std::vector<Item>& items, size_t start, size_t end) const {
    for (size_t k = start + 1; k < end; ++k) {
      Item& item = items[k];
      const auto type = item.item.markerType;
      if (codePoints(item.marker).size() > 3 ||
          (type != MarkerType::lowercaseRoman && type != MarkerType::uppercaseRoman)) {
        continue;
      }
      const MarkerType letter = type == MarkerType::lowercaseRoman ? MarkerType::lowercaseLatin
                                                                   : MarkerType::uppercaseLatin;
      for (size_t j = k; j-- > start;) {
        if (std::abs(items[j].markerLeft - item.markerLeft) > tolerance_) continue;
        if (items[j].item.markerType == letter) item.item.markerType = letter;
        break;
      }
    }
  }

  PageState& state_;
  const int tolerance_;
  const BodyType body_;
  std::vector<ListElement> lists_;
};

}  // namespace

std::vector<ListElement> findLists(PageState* state) { return ListFinder(state).run(); }
