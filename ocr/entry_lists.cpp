#include "entry_lists.h"

#include <algorithm>

#include "body_type.h"
#include "list_markers.h"

namespace {

constexpr size_t kFewestEntries = 3;
constexpr size_t kMostLines = 3;  // a name, a status and a date at most
constexpr int kFarthest = 5;      // entries apart, in lines

// Whether `line` is set smaller than `head`: a name's status, a file's size
// and date. A message under its sender's bold name is in the sender's size.
bool setUnder(const LayoutLine& head, const LayoutLine& line) {
  return (head.xHeight > 0 && line.xHeight > 0 && line.xHeight * 10 <= head.xHeight * 9) ||
         line.box.height() * 10 <= head.box.height() * 9;
}

class EntryLists {
 public:
  explicit EntryLists(PageState* state)
      : state_(*state), body_(bodyTypeOf(state->page)),
        tolerance_(std::max(3, state->lineHeight / 3)) {}

  std::vector<ListElement> run() {
    std::vector<size_t> order;
    for (size_t i = 0; i < state_.page.lines.size(); ++i) {
      if (!state_.used[i] && !state_.line(i).words.empty()) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return state_.line(a).box.top < state_.line(b).box.top;
    });
    for (size_t k = 0; k < order.size(); ++k) {
      if (!state_.used[order[k]]) take(entriesOf(columnFrom(order, k)));
    }
    return std::move(lists_);
  }

 private:
  using Entry = std::vector<size_t>;

  // The free lines that start where `order[k]` does, top down from it,
  // until a line that starts elsewhere stands between them in their
  // column, or a gap of several lines (cards' padding makes a few).
  std::vector<size_t> columnFrom(const std::vector<size_t>& order, size_t k) const {
    std::vector<size_t> column = {order[k]};
    const int left = state_.line(order[k]).box.left;
    int right = state_.line(order[k]).box.right;
    for (size_t n = k + 1; n < order.size(); ++n) {
      const PixelRect& box = state_.line(order[n]).box;
      if (state_.used[order[n]]) continue;
      if (box.top - state_.line(column.back()).box.bottom > kFarthest * state_.lineHeight) break;
      if (std::abs(box.left - left) <= tolerance_) {
        column.push_back(order[n]);
        right = std::max(right, box.right);
      } else if (box.left < right && box.right > left &&
                 box.top >= state_.line(column.back()).box.bottom - tolerance_) {
        break;
      }
    }
    return column;
  }

  // The column cut into entries: a line joins the one above when it stands
  // close under it (a line's height at most) in type set under the entry's
  // head.
  std::vector<Entry> entriesOf(const std::vector<size_t>& column) const {
    std::vector<Entry> entries;
    for (size_t i : column) {
      if (!entries.empty()) {
        Entry& last = entries.back();
        const int gap = state_.line(i).box.top - state_.line(last.back()).box.bottom;
        if (last.size() < kMostLines && gap <= state_.lineHeight &&
            setUnder(state_.line(last.front()), state_.line(i))) {
          last.push_back(i);
          continue;
        }
      }
      entries.push_back({i});
    }
    return entries;
  }

  // Whether an entry holds a head in body type or a little larger, and one
  // or two lines under it: a heading's lines are set far larger. A head
  // with a time beside it on its row is a message's or a mail's sender,
  // and messages are paragraphs; one after a bullet or a number starts an
  // item of a marked list.
  bool isEntry(const Entry& entry) const {
    const LayoutLine& first = state_.line(entry.front());
    if (first.glyph || first.words.empty() || markerTypeOf(first.words.front().text)) return false;
    const PixelRect& head = first.box;
    const bool beside = std::any_of(state_.page.lines.begin(), state_.page.lines.end(),
                                    [&](const LayoutLine& other) {
                                      return other.box.left > head.right &&
                                             verticalOverlap(other.box, head) * 2 >
                                                 std::min(other.box.height(), head.height());
                                    });
    return entry.size() >= 2 && !beside && !largerThanBody(body_, first);
  }

  // Runs of entries, evenly spaced and further apart than their lines.
  void take(const std::vector<Entry>& entries) {
    size_t start = 0;
    while (start < entries.size()) {
      size_t end = start;
      while (end < entries.size() && isEntry(entries[end]) &&
             (end == start || evenlySpaced(entries, start, end))) {
        ++end;
      }
      if (end - start >= kFewestEntries) {
        add(entries, start, end);
        start = end;
      } else {
        start = std::max(start + 1, end);
      }
    }
  }

  // Whether entry `next` comes at the pitch of those from `start` on, and
  // as far below the one before as they are apart at least.
  bool evenlySpaced(const std::vector<Entry>& entries, size_t start, size_t next) const {
    auto top = [&](size_t e) { return state_.line(entries[e].front()).box.top; };
    auto bottom = [&](size_t e) { return state_.line(entries[e].back()).box.bottom; };
    const int pitch = top(next) - top(next - 1);
    if (next - start >= 2) {
      const int first = top(start + 1) - top(start);
      if (pitch * 2 > first * 3 || first * 2 > pitch * 3) return false;
    }
    int inner = 0;
    for (size_t e = start; e <= next; ++e) {
      for (size_t k = 1; k < entries[e].size(); ++k) {
        inner = std::max(inner, state_.line(entries[e][k]).box.top -
                                    state_.line(entries[e][k - 1]).box.bottom);
      }
    }
    return top(next) - bottom(next - 1) > inner;
  }

  void add(const std::vector<Entry>& entries, size_t start, size_t end) {
    ListElement list;
    PixelRect area = state_.line(entries[start].front()).box;
    for (size_t e = start; e < end; ++e) {
      std::string text;
      for (size_t i : entries[e]) {
        text += (text.empty() ? "" : " ") + state_.line(i).text;
        area = unite(area, state_.line(i).box);
        state_.used[i] = true;
      }
      list.items.push_back({text, std::nullopt});
    }
    list.region = state_.normalized(area);
    lists_.push_back(std::move(list));
  }

  PageState& state_;
  const BodyType body_;
  const int tolerance_;
  std::vector<ListElement> lists_;
};

}  // namespace

std::vector<ListElement> findEntryLists(PageState* state) { return EntryLists(state).run(); }
