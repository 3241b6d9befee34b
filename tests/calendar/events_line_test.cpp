/*
 * Checks that eventsLine, which writes an events answer straight to text, gives byte for byte what
 * jsonLine gives for the same answer built as a tree by eventsAnswer. everyKindOfRecord feeds both
 * paths records that set each member in its several forms. SeriesStore hands back the same record
 * on three days, to check that each occurrence gets its own instants and alarm offsets. The last
 * tests expect no line when any text is not UTF-8, and expect appendEventRecord to leave its
 * output as it was when it fails or skips a record.
 */
#include "events_line.h"

#include <gtest/gtest.h>

#include "events_answer.h"
#include "fake_store.h"
#include "json_line.h"

namespace {

using namespace std::chrono;
using nlohmann::json;

const InstantFormatter iso{kInternetDateTime};
// Every record from event() starts here and ends an hour later, and each query spans the 24 hours
// from it.
const Instant kStart = sys_days{2024y / March / 5} + 14h + 30min;

EventRecord event(const std::string& uid) {
  EventRecord e;
  e.start = kStart;
  e.end = kStart + 1h;
  e.calendarId = "cal/" + uid;
  e.externalId = uid;
  return e;
}

Participant person(std::string url, int status, std::optional<std::string> name = {}) {
  return Participant{status, 1, 1, std::move(name), std::move(url), false};
}

// Records that between them set every member, in each of its forms.
std::vector<EventRecord> everyKindOfRecord() {
  std::vector<EventRecord> events{event("plain")};
  EventRecord full = event("full");
  // Quotes, backslash, slash, control characters, non-ASCII letters and a character outside the
  // basic plane, so both writers must escape each of them the same way.
  full.title = "Quote \" back \\ slash / nl \n tab \t bell \x07 ä 日本 😀";
  full.allDay = true;
  full.location = "Room </script>";
  full.notes = "Notes\r\nover lines";
  full.url = "https://example.org/a?b=c&d=e";
  full.timeZone = "America/Argentina/Buenos_Aires";
  full.availability = 0;
  // One rule ends by both a date and a count; the other has no end at all.
  full.recurrenceRules = {{1, 2, RecurrenceEnd{kStart + 24h * 30, 5}}, {0, 1, std::nullopt}};
  // A relative alarm, an absolute one, and an offset far beyond any integer range, which both
  // writers must format identically.
  full.alarms = {{std::nullopt, -900}, {kStart + 10min, 0}, {std::nullopt, -1e300}};
  full.organizer = person("mailto:boss@x", 0, "The \"Boss\"");
  // The second attendee has an empty name rather than none, and the third shares the organizer's
  // url.
  full.attendees = {person("MAILTO:Ann@Example.org?subject=x", 2, "Ann"),
                    person("urn:uuid:room-1", 4, ""), person("mailto:boss@x", 3)};
  full.attendees[0].isCurrentUser = true;
  events.push_back(full);
  EventRecord outsider = full;  // the organizer not among the attendees
  outsider.externalId = "outsider";
  outsider.attendees.pop_back();
  outsider.recurrenceRules = {{3, 1, RecurrenceEnd{std::nullopt, 0}}};
  outsider.availability = 3;
  events.push_back(outsider);
  EventRecord untitled = event("");
  untitled.title.reset();
  untitled.location = "";
  untitled.organizer = person("mailto:alone@x", 1);
  untitled.recurrenceRules = {{2, 1, RecurrenceEnd{kStart + 24h * 365, 0}}};
  events.push_back(untitled);
  EventRecord byEventId = event("x");
  byEventId.externalId.reset();
  byEventId.eventId = "event-id";
  events.push_back(byEventId);
  EventRecord noCalendar = event("none");
  noCalendar.calendarId.reset();
  events.push_back(noCalendar);
  return events;
}

// The line of the same answer built as a tree, as every other answer is.
std::optional<std::string> treeLine(const json& id, CalendarStore& store) {
  // nlohmann::json objects keep their keys sorted, so the tree puts "events" before "id", as the
  // expected text below shows.
  json line = json::object();
  line["id"] = id;
  line["events"] = eventsAnswer(store, kStart, kStart + 24h, iso);
  return jsonLine(line);
}

TEST(EventsLine, TheTextTheTreeOfTheSameAnswerGives) {
  FakeStore store;
  store.state()->events = everyKindOfRecord();
  // One id of each JSON kind: a number, a string with a quote and a slash, null, and a nested
  // object holding a fractional number.
  for (const json& id : {json(7), json("a/\"b\""), json(nullptr), json::parse(R"({"k":[1.5]})")}) {
    const auto line = eventsLine(id, store, kStart, kStart + 24h, iso);
    ASSERT_TRUE(line);
    EXPECT_EQ(treeLine(id, store).value(), *line);
  }
  store.state()->events.clear();
  EXPECT_EQ("{\"events\":[],\"id\":1}\n", eventsLine(1, store, kStart, kStart + 24h, iso));
  // The last record has no calendar id; such records are left out, as the empty array shows.
  store.state()->events = {everyKindOfRecord().back()};  // only an event without calendar
  EXPECT_EQ("{\"events\":[],\"id\":1}\n", eventsLine(1, store, kStart, kStart + 24h, iso));
}

// A store whose series occur several times in the range, sharing their record.
class SeriesStore : public FakeStore {
 public:
  // Ignores the range and visits every record once per day for three days, shifting start and end
  // by whole days while passing the same record each time.
  void visitEvents(Instant, Instant, const EventVisit& visit) override {
    const std::vector<EventRecord>& events = state()->events;
    for (int day = 0; day < 3; ++day) {
      for (const EventRecord& event : events) {
        visit(event, *event.start + 24h * day, *event.end + 24h * day);
      }
    }
  }
};

TEST(EventsLine, OccurrencesOfASeriesEachWithTheirOwnInstantsAndAlarms) {
  SeriesStore store;
  store.state()->events = everyKindOfRecord();
  std::string expected = "{\"events\":[";
  bool first = true;
  for (int day = 0; day < 3; ++day) {
    for (const EventRecord& event : store.state()->events) {
      // Records without a calendar id are skipped, to match eventsLine.
      if (!event.calendarId) continue;
      if (!first) expected += ',';
      first = false;
      ASSERT_TRUE(appendEventRecord(event, *event.start + 24h * day, *event.end + 24h * day, iso,
                                    &expected));
    }
  }
  expected += "],\"id\":1}\n";
  EXPECT_EQ(expected, eventsLine(1, store, kStart, kStart + 72h, iso).value());
  // The alarm set at a fixed time comes ten minutes after the first start,
  // then 1430 minutes before the next.
  EXPECT_NE(std::string::npos, expected.find("\"alarms\":[15,-10,"));
  EXPECT_NE(std::string::npos, expected.find("\"alarms\":[15,1430,"));
}

TEST(EventsLine, TextThatIsNotUtf8GivesNoLineAtAll) {
  FakeStore store;
  // The unary plus turns each captureless lambda into a function pointer, so all three share one
  // type in the list; each one puts bytes that are not UTF-8 into a different member.
  for (auto spoil : {+[](EventRecord& e) { e.title = "bad \xff"; },
                     +[](EventRecord& e) { e.attendees = {person("mailto:\xc3", 1)}; },
                     +[](EventRecord& e) { e.timeZone = "cut \xe6\x97"; }}) {
    store.state()->events = everyKindOfRecord();
    spoil(store.state()->events[1]);
    EXPECT_FALSE(eventsLine(1, store, kStart, kStart + 24h, iso));
    EXPECT_FALSE(treeLine(1, store));
  }
  store.state()->events = {event("ok")};
  EXPECT_FALSE(eventsLine("bad \xff id", store, kStart, kStart + 24h, iso));
}

TEST(EventsLine, AppendingLeavesTheTextAsItWasOnFailure) {
  std::string out = "prefix";
  EventRecord bad = event("x");
  bad.notes = "bad \xff";
  EXPECT_FALSE(appendEventRecord(bad, iso, &out));
  EXPECT_EQ("prefix", out);
  EventRecord noEnd = event("x");
  noEnd.end.reset();
  // A record without an end is accepted but writes nothing.
  EXPECT_TRUE(appendEventRecord(noEnd, iso, &out));
  EXPECT_EQ("prefix", out);
}

}  // namespace
