/*
 * Tests the on-disk extent cache: what `writeExtentCache` writes, `readExtentCache` must read back
 * entry for entry. A cut-short, altered, doubled or non-file cache must read as empty rather than
 * partly. Leftover `<path>.<pid>.new` files of processes that no longer exist must be removed,
 * while those of a living process are kept. `mayOccurIn` must count a range as a possible match
 * within a two-day margin of an item's extent.
 */
#include "vdir/extent_cache.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

using namespace std::chrono;

// Converts seconds since the epoch to an instant with microsecond precision; negative seconds give
// instants before 1970.
Instant at(int64_t seconds) {
  return Instant(duration_cast<microseconds>(std::chrono::seconds(seconds)));
}


std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void overwrite(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class ExtentCacheTest : public ::testing::Test {
 protected:
  // The three entries cover an extent with both ends, one with no last instant and an empty
  // extent. The paths hold spaces, a line break and non-UTF-8 bytes, so the format cannot rely on
  // text separators.
  void SetUp() override {
    // Paths are bytes: spaces, a line break and bytes that are no UTF-8.
    entries_ = {
        {"/cal/a b/one.ics",
         {{1, 2, 300, {1700000000, 123456789}}, {at(1709629200), at(1709632800)}}},
        {"/cal/new\nline.ics", {{1, 3, 0, {0, 0}}, {at(-86400), std::nullopt}}},  // endless
        {std::string("/cal/\xff\xfe.ics"), {{9, 4, 7, {5, 6}}, ItemExtent{}}},  // no events
    };
  }

  TempFolder folder_{"zuna-extents"};
  const std::string path_ = folder_ / "sub/folder/calendar-items";
  std::vector<std::pair<std::string, CachedExtent>> entries_;
};

TEST_F(ExtentCacheTest, WhatIsWrittenIsReadBackForEveryPath) {
  ASSERT_TRUE(writeExtentCache(path_, entries_));
  const ExtentCache read = readExtentCache(path_);
  ASSERT_EQ(entries_.size(), read.size());
  for (const auto& [file, entry] : entries_) {
    ASSERT_EQ(1u, read.count(file)) << file;
    const CachedExtent& back = read.at(file);
    EXPECT_TRUE(back.stamp == entry.stamp) << file;
    EXPECT_EQ(entry.extent.first, back.extent.first) << file;
    EXPECT_EQ(entry.extent.last, back.extent.last) << file;
  }
  // Written again over the old one, as a later run does.
  entries_.pop_back();
  // The file is replaced, not merged: after dropping one entry, two entries read back, not three.
  ASSERT_TRUE(writeExtentCache(path_, entries_));
  EXPECT_EQ(2u, readExtentCache(path_).size());
}

TEST_F(ExtentCacheTest, AFileCutShortOrDamagedAnywhereGivesNothing) {
  ASSERT_TRUE(writeExtentCache(path_, entries_));
  const std::string whole = contents(path_);
  // Every prefix, from the empty file up to one byte short, must be refused as a whole.
  for (size_t length = 0; length < whole.size(); ++length) {
    overwrite(path_, whole.substr(0, length));
    ASSERT_TRUE(readExtentCache(path_).empty()) << "cut at " << length;
  }
  for (size_t at = 0; at < whole.size(); ++at) {
    std::string damaged = whole;
    // Flipping one bit in each byte in turn must be detected wherever it falls, in a header, a
    // path or a stamp.
    damaged[at] ^= 0x04;
    overwrite(path_, damaged);
    ASSERT_TRUE(readExtentCache(path_).empty()) << "byte " << at;
  }
  // Data past a complete cache is also refused.
  overwrite(path_, whole + whole);
  EXPECT_TRUE(readExtentCache(path_).empty());
  EXPECT_TRUE(readExtentCache(folder_ / "missing").empty());
  EXPECT_TRUE(readExtentCache(folder_.path().string()).empty());  // a folder
}

TEST_F(ExtentCacheTest, AWritersLeftoverIsRemovedAnotherRunningWritersIsNot) {
  ASSERT_TRUE(writeExtentCache(path_, entries_));
  // A bridge that ended while writing left its file; one still running (this
  // process) is writing its own.
  pid_t gone = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> gone;  // no process has this id
  // Leftover names follow the pattern of the cache path, a process id and `.new`.
  const std::string left = path_ + "." + std::to_string(gone) + ".new";
  // The parent process is alive while the test runs, so its file must survive the write.
  const std::string running = path_ + "." + std::to_string(::getppid()) + ".new";
  overwrite(left, "half");
  overwrite(running, "half");
  ASSERT_TRUE(writeExtentCache(path_, entries_));
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(running));
  // The leftover files do not disturb the new write: all entries still read back.
  EXPECT_EQ(entries_.size(), readExtentCache(path_).size());
}

TEST(ItemExtent, AnItemMayOccurInARangeItsExtentComesWithinTwoDaysOf) {
  const ItemExtent march{at(1709629200), at(1709632800)};  // 2024-03-05 09:00-10:00Z
  const Instant last = *march.last;
  EXPECT_TRUE(mayOccurIn(march, march.first, last));
  // Another local zone or new zone rules move it by hours: near it still counts.
  EXPECT_TRUE(mayOccurIn(march, last + 47h, last + 700h));
  EXPECT_FALSE(mayOccurIn(march, last + 49h, last + 700h));
  // The same margin holds before the first instant.
  EXPECT_TRUE(mayOccurIn(march, march.first - 700h, march.first - 47h));
  EXPECT_FALSE(mayOccurIn(march, march.first - 700h, march.first - 49h));
  // With no last instant, a range any distance after the first may hold an occurrence.
  EXPECT_TRUE(mayOccurIn({march.first, std::nullopt}, last + 9000h, last + 9700h));  // endless
  // An empty extent matches no range, even one starting at the epoch and spanning decades.
  EXPECT_FALSE(mayOccurIn(ItemExtent{}, at(0), at(4105123200)));  // no events
}

}  // namespace
