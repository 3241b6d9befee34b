#include "vdir/item_index.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "temp_folder.h"

namespace {

using namespace std::chrono;

const InstantFormatter iso{kInternetDateTime};

std::string item(const std::string& title, const std::string& start = "20240305T090000Z") {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" +
         title + "\r\nDTSTART:" + start + "\r\nDURATION:PT1H\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

class ItemIndexTest : public ::testing::Test {
 protected:
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const EventRecord& e : index_.events(folders_, *iso.read("2024-03-01T00:00:00Z"),
                                              *iso.read("2024-04-01T00:00:00Z"))) {
      out.push_back(e.title.value_or("?"));
    }
    return out;
  }

  TempFolder root_{"zuna-index"};
  std::vector<ItemFolder> folders_{{root_ / "a", ItemOwner{"a", "", {}, false}},
                                   {root_ / "b", ItemOwner{"b", "", {}, false}}};
  ItemIndex index_;
};

TEST_F(ItemIndexTest, ManyFilesReadTogetherKeepTheirFolderAndNameOrder) {
  std::vector<std::string> expected;
  for (const char* folder : {"a", "b"}) {
    for (int i = 0; i < 300; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%s%03d", folder, i);
      root_.write(std::string(folder) + "/" + name + ".ics", item(name));
      expected.push_back(name);
      if (i % 50 == 7) {  // neither hides the others
        root_.write(std::string(folder) + "/" + name + "-broken.ics", "BEGIN:VCALENDAR\r\nno");
        ::mkfifo((root_ / (std::string(folder) + "/" + name + "-fifo.ics")).c_str(), 0600);
      }
    }
  }
  EXPECT_EQ(expected, titles());
}

TEST_F(ItemIndexTest, AfterAChangeOnlyFilesWithAnotherSizeTimeOrInodeAreReadAgain) {
  root_.write("a/same.ics", item("same"));
  root_.write("a/timed.ics", item("timed"));
  root_.write("a/moved.ics", item("moved"));
  root_.write("a/kept.ics", item("kept"));
  ASSERT_EQ(std::vector<std::string>({"kept", "moved", "same", "timed"}), titles());
  const auto stampOf = [this](const std::string& name) {
    struct stat info;
    ::stat((root_ / name).c_str(), &info);
    return info;
  };
  // Each rewritten with the same size; one keeps its time too, as a copy
  // tool that keeps times does, but gets a new inode by a rename.
  const struct stat moved = stampOf("a/moved.ics");
  root_.write("a/same.ics.new", item("SAME"));
  std::filesystem::rename(root_.path() / "a/same.ics.new", root_.path() / "a/same.ics");
  root_.write("a/timed.ics", item("TIMED"));
  root_.write("a/moved.ics.new", item("MOVED"));
  const timespec times[2] = {moved.st_atim, moved.st_mtim};
  ::utimensat(AT_FDCWD, (root_ / "a/moved.ics.new").c_str(), times, 0);
  std::filesystem::rename(root_.path() / "a/moved.ics.new", root_.path() / "a/moved.ics");
  // Rewritten in place, its size, inode and times kept: as first read, the
  // stamp is unchanged and the file is not read again.
  const struct stat kept = stampOf("a/kept.ics");
  { std::ofstream(root_ / "a/kept.ics", std::ios::binary | std::ios::in | std::ios::out) << item("KEPT"); }
  const timespec keptTimes[2] = {kept.st_atim, kept.st_mtim};
  ::utimensat(AT_FDCWD, (root_ / "a/kept.ics").c_str(), keptTimes, 0);
  EXPECT_EQ(std::vector<std::string>({"kept", "moved", "same", "timed"}), titles());  // not told yet
  index_.markStale();
  EXPECT_EQ(std::vector<std::string>({"kept", "MOVED", "SAME", "TIMED"}), titles());
}

// What a query finds, as "start title" lines.
std::vector<std::string> found(ItemIndex& index, const std::vector<ItemFolder>& folders,
                               const char* from, const char* to) {
  std::vector<std::string> out;
  for (const EventRecord& e : index.events(folders, *iso.read(from), *iso.read(to))) {
    out.push_back(iso.write(*e.start) + " " + e.title.value_or("?"));
  }
  return out;
}

std::string series(const std::string& title, const std::string& rule) {
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:" + title + "\r\nSUMMARY:" +
         title + "\r\nDTSTART;TZID=Europe/Berlin:20230102T090000\r\nDURATION:PT1H\r\nRRULE:" +
         rule + "\r\nEXDATE;TZID=Europe/Berlin:20240304T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// A later run reads first only the files that may have an occurrence in its
// first query's range, the rest before its next answer; what it finds is what
// a run without the cache finds, however the files changed in between.
class CachedItemIndexTest : public ItemIndexTest {
 protected:
  void SetUp() override {
    // Enough files to be read on several threads, in several months and years.
    for (int i = 0; i < 200; ++i) {
      char name[32], start[32];
      std::snprintf(name, sizeof name, "a/e%03d.ics", i);
      std::snprintf(start, sizeof start, "%04d%02d%02dT1%d0000", 2022 + i / 60, 1 + i % 12,
                    1 + i % 28, i % 10);
      root_.write(name, item("e" + std::to_string(i), start));  // floating: the local zone
    }
    root_.write("b/weekly.ics", series("weekly", "FREQ=WEEKLY;UNTIL=20240401T000000Z"));
    root_.write("b/daily.ics", series("daily", "FREQ=DAILY;INTERVAL=3"));
    root_.write("b/broken.ics", "BEGIN:VCALENDAR\r\nno");
  }

  // Each range asked of a fresh index without the cache and of `index`.
  void expectSameAsWithout(ItemIndex& index) {
    for (const auto& [from, to] : kRanges) {
      ItemIndex fresh;
      EXPECT_EQ(found(fresh, folders_, from, to), found(index, folders_, from, to)) << from;
    }
  }

  static constexpr std::pair<const char*, const char*> kRanges[] = {
      {"2024-03-01T00:00:00Z", "2024-04-01T00:00:00Z"},
      {"2022-05-01T00:00:00Z", "2022-06-01T00:00:00Z"},
      {"2025-01-01T00:00:00Z", "2026-01-01T00:00:00Z"},
      {"2019-01-01T00:00:00Z", "2023-01-01T00:00:00Z"}};
  const std::string cache_ = root_ / "cache/calendar-items";
};

TEST_F(CachedItemIndexTest, ALaterRunFindsWhatARunWithoutTheCacheFinds) {
  {
    ItemIndex first(cache_);
    expectSameAsWithout(first);
  }
  ASSERT_FALSE(readExtentCache(cache_).empty());
  ItemIndex again(cache_);
  expectSameAsWithout(again);

  // Changed, removed and added files while no bridge ran.
  root_.write("a/e010.ics", item("moved", "20240310T120000Z"));
  std::filesystem::remove(root_.path() / "a/e011.ics");
  root_.write("b/added.ics", item("added", "20220510T120000Z"));
  ItemIndex later(cache_);
  expectSameAsWithout(later);

  // A damaged cache is not read.
  std::ofstream(cache_, std::ios::binary | std::ios::app) << "x";
  ItemIndex damaged(cache_);
  expectSameAsWithout(damaged);
}

TEST_F(CachedItemIndexTest, AFileFarFromTheFirstRangeIsReadOnlyAfterItsAnswer) {
  {
    ItemIndex first(cache_);
    found(first, folders_, "2024-03-01T00:00:00Z", "2024-04-01T00:00:00Z");
    found(first, folders_, "2024-03-01T00:00:00Z", "2024-04-01T00:00:00Z");  // the cache is written
  }
  // A file whose cached extent lies in 2022 takes an event in March 2024 in
  // place, keeping its size, inode and time: only a read of it can tell.
  const std::string path = root_ / "a/e000.ics";
  struct stat before;
  ASSERT_EQ(0, ::stat(path.c_str(), &before));
  std::string text = item("e0", "20220101T100000");
  ASSERT_NE(std::string::npos, text.find("20220101T100000"));
  text.replace(text.find("20220101T100000"), 15, "20240309T100000");
  { std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << text; }
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, 0));

  ItemIndex index(cache_);
  const auto march = found(index, folders_, "2024-03-01T00:00:00Z", "2024-04-01T00:00:00Z");
  const auto isE0 = [](const std::string& line) { return line.ends_with(" e0"); };
  EXPECT_EQ(0, std::count_if(march.begin(), march.end(), isE0));
  const auto again = found(index, folders_, "2024-03-01T00:00:00Z", "2024-04-01T00:00:00Z");
  EXPECT_EQ(1, std::count_if(again.begin(), again.end(), isE0));
}

}  // namespace
