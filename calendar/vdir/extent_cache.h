#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include "env.h"
#include "ical/ics_file.h"

// What tells a file from its former self: a file with the same stamp is taken
// to hold the same text.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileStamp& other) const;
};

FileStamp stampOf(const struct stat& info);

// Where an item file's occurrences lay when it was last read, kept from one
// run to the next so that a new bridge answers its first query without
// reading the files that cannot have an occurrence in it.
struct CachedExtent {
  FileStamp stamp;
  ItemExtent extent;
};

using ExtentCache = std::unordered_map<std::string, CachedExtent>;

// $XDG_CACHE_HOME/zuna/calendar-items.
std::string extentCachePath(const EnvLookup& env);

// The extents kept at `path` by file path; none when the file is missing,
// written by another version, cut short or damaged in any way.
ExtentCache readExtentCache(const std::string& path);

// Replaces the file at `path` whole (a reader sees the old one or the new
// one), making its folder if need be. False when it could not be written.
bool writeExtentCache(const std::string& path,
                      const std::vector<std::pair<std::string, CachedExtent>>& entries);

// Whether an item with `extent`, read in another run, may have an occurrence
// in [from, to): with slack for a change of the local zone or zone rules since.
bool mayOccurIn(const ItemExtent& extent, Instant from, Instant to);
