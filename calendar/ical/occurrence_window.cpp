/*
 * Answers range queries over a list of parsed items from one cached expansion. expand() visits
 * every item's occurrences over a fixed window around a start and sorts them into a short list and
 * a long list. visit() serves each clamped query inside that window by searching those lists, and
 * expands again only when a query falls outside it. events() copies each visited record and sets
 * its start and end. The stored records point into the items, which must outlive the expansion.
 */
#include "ical/occurrence_window.h"

#include "ical/occurrence_range.h"

#include <algorithm>

namespace {

// Queries are answered from occurrences expanded once for a window around the
// first one's start: any range of the longest length starting up to two years
// later, or two years earlier, needs no new expansion.
constexpr auto kWindowBefore = std::chrono::days(2 * 365);
// A window for `from` spans from minus 730 days to from plus 2192 days.
constexpr auto kWindowAfter = std::chrono::days(6 * 365 + 2);
// Occurrences at most this long are found by a search on their start.
constexpr auto kShortest = std::chrono::days(2);

template <typename T>
bool byTime(const T& a, const T& b) {
  // Orders by start, then by end; equal pairs keep their insertion order under stable_sort.
  return a.start != b.start ? a.start < b.start : a.end < b.end;
}

}  // namespace

void OccurrenceWindow::clear() {
  // Equal bounds mean nothing is expanded, and visit() takes that as a reason to expand.
  windowStart_ = windowEnd_ = Instant{};
  short_.clear();
  long_.clear();
}

void OccurrenceWindow::expand(const std::vector<std::shared_ptr<const IcsItem>>& items,
                            Instant from) {
  clear();
  windowStart_ = from - kWindowBefore;
  windowEnd_ = from + kWindowAfter;
  for (const auto& item : items) {
    visitOccurrences(*item, windowStart_, windowEnd_,
                     [this](Instant start, Instant end, const EventRecord& record) {
                       // Occurrences longer than two days go to long_; one of exactly two days
                       // stays in short_.
                       auto& list = end - start > kShortest ? long_ : short_;
                       list.push_back({start, end, &record});
                     });
  }
  // Items are visited in order, so stable sorts keep item order among ties.
  std::stable_sort(short_.begin(), short_.end(), byTime<Occurrence>);
  std::stable_sort(long_.begin(), long_.end(), byTime<Occurrence>);
}

void OccurrenceWindow::visit(const std::vector<std::shared_ptr<const IcsItem>>& items,
                             Instant start, Instant end,
                             const std::function<void(const EventRecord&, Instant, Instant)>& visit) {
  end = std::min(end, start + kLongestRange);
  // Expands again around this query's start when the query leaves the window or nothing is
  // expanded yet.
  if (start < windowStart_ || end > windowEnd_ || windowStart_ == windowEnd_) expand(items, start);
  std::vector<Occurrence> found;
  // A short occurrence that ends after start began at most two days before it. For a query
  // starting on day 10, the search begins at day 8, so an occurrence from day 8.5 to day 10.5 is
  // found.
  auto first = std::lower_bound(short_.begin(), short_.end(), start - kShortest,
                                [](const Occurrence& o, Instant t) { return o.start < t; });
  for (auto it = first; it != short_.end() && it->start < end; ++it) {
    if (occursIn(it->start, it->end, start, end)) found.push_back(*it);
  }
  // long_ is scanned from its beginning, since its occurrences may start any time before the
  // query.
  for (const Occurrence& o : long_) {
    if (o.start >= end) break;
    if (occursIn(o.start, o.end, start, end)) found.push_back(o);
  }
  // found holds the short matches in order, followed by the long ones; it is re-sorted only when
  // long ones may need interleaving.
  if (!long_.empty()) std::stable_sort(found.begin(), found.end(), byTime<Occurrence>);
  for (const Occurrence& o : found) visit(*o.record, o.start, o.end);
}

std::vector<EventRecord> OccurrenceWindow::events(
    const std::vector<std::shared_ptr<const IcsItem>>& items, Instant start, Instant end) {
  std::vector<EventRecord> events;
  visit(items, start, end, [&events](const EventRecord& record, Instant from, Instant to) {
    events.push_back(record);
    events.back().start = from;
    events.back().end = to;
  });
  return events;
}
