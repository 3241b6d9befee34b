/*
 * Turns a calendar file's zone name into an IANA zone name that ICU knows, or nothing. zoneNameOf
 * strips a known vendor prefix, then takes a slashed name or UTC as it stands if ICU lists it as a
 * system zone, else maps it as a Windows zone name, else accepts any other system zone.
 * ianaZoneName keeps the answers, misses included, per thread.
 */
#include "ical/zone_names.h"

#include <unordered_map>

#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

// Zone names are the writers' own text: a bound keeps memory flat.
constexpr size_t kRememberedNames = 256;

bool knownToIcu(const std::string& name) {
  icu::UnicodeString canonical;
  UBool isSystem = false;
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone::getCanonicalID(icu::UnicodeString::fromUTF8(name), canonical, isSystem, status);
  return U_SUCCESS(status) && isSystem;
}

std::string withoutPrefix(std::string tzid) {
  for (const char* prefix : {"/freeassociation.sourceforge.net/Tzfile/",
                             "/freeassociation.sourceforge.net/", "/softwarestudio.org/Tzfile/",
                             "/softwarestudio.org/Olson_20011030_5/"}) {
    const std::string p = prefix;
    if (tzid.rfind(p, 0) == 0) return tzid.substr(p.size());
  }
  return tzid;
}

std::optional<std::string> zoneNameOf(const std::string& tzid) {
  const std::string name = withoutPrefix(tzid);
  if (name.empty()) return std::nullopt;
  // Only slashed names and UTC are taken as IANA names before the Windows lookup; any other name
  // that ICU lists is tried as a Windows name first.
  if (name.find('/') != std::string::npos || name == "UTC") {
    if (knownToIcu(name)) return name;
  }
  icu::UnicodeString iana;
  UErrorCode status = U_ZERO_ERROR;
  icu::TimeZone::getIDForWindowsID(icu::UnicodeString::fromUTF8(name), nullptr, iana, status);
  if (U_SUCCESS(status) && !iana.isEmpty()) {
    std::string result;
    iana.toUTF8String(result);
    return result;
  }
  if (knownToIcu(name)) return name;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ianaZoneName(const std::string& tzid) {
  // Asked once per zoned time of every item, with a store's few names.
  thread_local std::unordered_map<std::string, std::optional<std::string>> known;
  if (auto found = known.find(tzid); found != known.end()) return found->second;
  // Emptied whole when full, so a thread never holds more than kRememberedNames answers.
  if (known.size() >= kRememberedNames) known.clear();
  return known.emplace(tzid, zoneNameOf(tzid)).first->second;
}
