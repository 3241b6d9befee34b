/*
 * Serializes calendar occurrences as one JSON line. eventsLine opens an events array and asks the
 * store to visit each occurrence in a range. For each one, appendEventRecord has a RecordWriter
 * append an object whose members follow name order; the line then gets the request id and a
 * newline. If appendJsonString refuses any text, that record fails, its partial text is cut off,
 * and the whole line becomes nullopt. An event without a calendar id writes nothing and does not
 * fail.
 */
#include "events_line.h"

#include <atomic>
#include <charconv>

#include "events_answer.h"
#include "json_line.h"
#include "text.h"

namespace {

// Members are written in the order of their names, the order in which the
// tree's objects hold them, so that the text is the one jsonLine writes.
class RecordWriter {
 public:
  explicit RecordWriter(std::string* out) : out_(*out) {}

  // Resets first_ so the nested object's first member gets no comma; name() has already left the
  // enclosing object's flag false, so the member after close() still gets its comma.
  void open() { out_ += '{'; first_ = true; }
  void close() { out_ += '}'; }

  void name(const char* key) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += key;  // member names need no escaping
    out_ += "\":";
  }

  bool text(const char* key, const std::string& value) {
    name(key);
    return appendJsonString(value, &out_);
  }

  void number(const char* key, std::int64_t value) {
    name(key);
    char digits[24];
    // 24 characters hold any int64: the widest, -9223372036854775808, has 20.
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }

  // Instants are digits and marks: nothing to escape.
  void instant(const char* key, Instant value, const InstantFormatter& iso) {
    name(key);
    out_ += '"';
    iso.append(value, &out_);
    out_ += '"';
  }

  void flag(const char* key, bool value) {
    name(key);
    out_ += value ? "true" : "false";
  }

  std::string& out_;
  bool first_ = true;
};

bool nonEmpty(const std::optional<std::string>& text) { return text && !text->empty(); }

// `prefix` in lower case.
bool startsWithAsciiCaseless(const std::string& text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i];
    // Only the text is folded, so "MAILTO:x" matches the prefix "mailto:", but a prefix given as
    // "MAILTO:" would never match.
    if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != prefix[i]) return false;
  }
  return true;
}

void writeRepeats(const RecurrenceRule& rule, const InstantFormatter& iso, RecordWriter& w) {
  w.name("repeats");
  w.open();
  // The count is written only when positive.
  if (rule.end && rule.end->occurrenceCount > 0) w.number("count", rule.end->occurrenceCount);
  w.number("frequency", rule.frequency);
  w.number("interval", rule.interval);
  if (rule.end && rule.end->endDate) w.instant("until", *rule.end->endDate, iso);
  w.close();
}

bool writeParticipant(const Participant& p, const std::optional<std::string>& organizerUrl,
                      RecordWriter& w) {
  // Members in name order: email, kind, me, name, organizer, role, status. The email is the url
  // without its seven-character "mailto:" prefix, so "mailto:a@b" gives "a@b".
  w.open();
  // Compared in place: a month's answer holds thousands of participants.
  if (startsWithAsciiCaseless(p.url, "mailto:") &&
      !w.text("email", p.url.substr(7))) {
    return false;
  }
  w.number("kind", p.type);
  w.flag("me", p.isCurrentUser);
  if (nonEmpty(p.name) && !w.text("name", *p.name)) return false;
  w.flag("organizer", organizerUrl && p.url == *organizerUrl);
  w.number("role", p.role);
  w.number("status", p.status);
  w.close();
  return true;
}

bool writeAttendees(const EventRecord& event, RecordWriter& w) {
  std::optional<std::string> organizerUrl;
  // With no organizer, the organizer counts as listed and the || below short-circuits, so
  // *organizerUrl is never read while empty.
  bool organizerListed = !event.organizer;
  if (event.organizer) organizerUrl = event.organizer->url;
  for (const Participant& a : event.attendees) {
    organizerListed = organizerListed || a.url == *organizerUrl;
  }
  w.name("attendees");
  w.out_ += '[';
  bool first = true;
  // Array elements need their own comma flag, because each participant's open() resets the
  // writer's first_.
  auto one = [&](const Participant& p) {
    if (!first) w.out_ += ',';
    first = false;
    return writeParticipant(p, organizerUrl, w);
  };
  // An organizer missing from the attendees is written first, and the url match flags it as
  // organizer.
  if (!organizerListed && !one(*event.organizer)) return false;
  for (const Participant& a : event.attendees) {
    if (!one(a)) return false;
  }
  w.out_ += ']';
  // Leaves the enclosing object expecting a comma before its next member, whatever the
  // participants left in first_.
  w.first_ = false;
  return true;
}

bool writeRecord(const EventRecord& event, Instant start, Instant end, const InstantFormatter& iso,
                 RecordWriter& w) {
  w.open();
  if (!event.alarms.empty()) {
    w.name("alarms");
    w.out_ += '[';
    for (size_t i = 0; i < event.alarms.size(); ++i) {
      if (i > 0) w.out_ += ',';
      char digits[24];
      // Computed against the start passed in, which for a visited occurrence is that occurrence's
      // own start.
      const std::int64_t minutes = alarmMinutes(event.alarms[i], start);
      w.out_.append(digits, std::to_chars(digits, digits + sizeof digits, minutes).ptr);
    }
    w.out_ += ']';
  }
  w.flag("allDay", event.allDay);
  if (!event.attendees.empty() && !writeAttendees(event, w)) return false;
  // A negative availability is left out.
  if (event.availability >= 0) w.number("availability", event.availability);
  // appendEventRecord returns before writing when calendarId is absent, so it is present here.
  if (!w.text("calendarId", *event.calendarId)) return false;
  w.instant("end", end, iso);
  if (nonEmpty(event.location) && !w.text("location", *event.location)) return false;
  if (nonEmpty(event.notes) && !w.text("notes", *event.notes)) return false;
  // Only the first recurrence rule is written.
  if (!event.recurrenceRules.empty()) writeRepeats(event.recurrenceRules.front(), iso, w);
  w.instant("start", start, iso);
  if (event.timeZone && !w.text("timeZone", *event.timeZone)) return false;
  // A missing title is written as an empty string, so every record has a title and a uid.
  if (!w.text("title", event.title.value_or("")) || !w.text("uid", eventUid(event))) return false;
  if (event.url && !w.text("url", *event.url)) return false;
  w.close();
  return true;
}

}  // namespace

bool appendEventRecord(const EventRecord& event, Instant start, Instant end,
                       const InstantFormatter& iso, std::string* out) {
  // Writes nothing and counts as success; eventsLine then drops the comma it put before this
  // event.
  if (!event.calendarId) return true;
  const size_t size = out->size();
  RecordWriter writer(out);
  if (writeRecord(event, start, end, iso, writer)) return true;
  // On failure, everything this record wrote is cut, leaving out as it was before the call.
  out->resize(size);
  return false;
}

bool appendEventRecord(const EventRecord& event, const InstantFormatter& iso, std::string* out) {
  // Without a start or an end, nothing is written and the call succeeds.
  if (!event.start || !event.end) return true;
  return appendEventRecord(event, *event.start, *event.end, iso, out);
}

std::optional<std::string> eventsLine(const nlohmann::json& id, CalendarStore& store,
                                      Instant start, Instant end, const InstantFormatter& iso) {
  // As large as the last answer: growing a line of megabytes step by step
  // copies it over and over.
  static std::atomic<size_t> lastSize{0};
  std::string line;
  line.reserve(lastSize.load(std::memory_order_relaxed) + 4096);
  line = "{\"events\":[";
  const size_t empty = line.size();
  bool written = true;
  store.visitEvents(start, end, [&](const EventRecord& event, Instant from, Instant to) {
    const size_t before = line.size();
    // visitEvents cannot be stopped from here, so after one failure the remaining events are
    // passed over.
    if (!written) return;
    if (before > empty) line += ',';
    written = appendEventRecord(event, from, to, iso, &line);
    // Only the comma was added when the record wrote nothing: with before 500, the comma makes 501
    // and the empty record leaves 501, so the line is cut back to 500. The first event gets no
    // comma, so nothing needs cutting there.
    if (line.size() == before + 1) line.resize(before);  // an event without a record
  });
  // One refused record discards the whole line.
  if (!written) return std::nullopt;
  line += "],\"id\":";
  if (!appendJson(id, &line)) return std::nullopt;
  // The newline ends the answer, so each answer is exactly one line.
  line += "}\n";
  lastSize.store(line.size(), std::memory_order_relaxed);
  return line;
}
