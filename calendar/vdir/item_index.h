#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ical/ics_file.h"
#include "ical/occurrence_window.h"
#include "store.h"

#include "vdir/extent_cache.h"
#include "vdir/folder_places.h"

// A calendar folder whose items are listed: `*.ics` files, or `*.vcf`
// contacts for a birthday calendar (`owner.birthdays`).
struct ItemFolder {
  std::string path;
  ItemOwner owner;  // its item id is filled in per file
};

// One item file, and whose it is (its item id filled in).
struct ItemFile {
  std::string path;
  ItemOwner owner;
};

// The items of calendar folders, each file read once: after markStale, a
// query re-reads only the files whose size, time or inode changed; without
// it a query reads no file at all (the owner keeps it told of changes).
//
// With a cache file, where each file's occurrences lay is kept from one run
// to the next: the first query reads only the files that may have an
// occurrence in its range, and the rest are read after its answer, on a
// thread of their own, before the next query is answered.
class ItemIndex {
 public:
  // No cache when `cachePath` is empty.
  explicit ItemIndex(std::string cachePath = {});
  ~ItemIndex();

  // The next query checks every file again. Callable from any thread.
  void markStale() { stale_ = true; }

  // The occurrences in [start, end) of the items in `folders`, by start, then
  // end; ties keep the order of folders and file names. Called on one thread
  // at a time.
  std::vector<EventRecord> events(const std::vector<ItemFolder>& folders, Instant start,
                                  Instant end);

  // The same occurrences handed to `visit` uncopied (see CalendarStore::visitEvents).
  void visitEvents(const std::vector<ItemFolder>& folders, Instant start, Instant end,
                   const CalendarStore::EventVisit& visit);

 private:
  struct Entry {
    FileStamp stamp;
    std::shared_ptr<const IcsItem> item;  // none while its file waits to be read
  };
  struct Completion;

  void refresh(const std::vector<ItemFolder>& folders, Instant start, Instant end);
  void refreshIfStale(const std::vector<ItemFolder>& folders, Instant start, Instant end);
  void complete(std::vector<ItemFile> files, std::vector<size_t> slots, Instant from);
  void finishCompletion();

  std::string cachePath_;
  bool cacheRead_ = false;  // the cache file is read by the first refresh only
  std::atomic<bool> stale_{true};
  std::string folderKey_;  // the folders the entries were read for
  std::map<std::string, std::string> owners_;  // each folder's owner, as read
  std::vector<std::pair<std::string, Entry>> entries_;  // in listing order
  std::vector<std::shared_ptr<const IcsItem>> items_;   // the same, for the window
  OccurrenceWindow window_;
  std::unique_ptr<Completion> completion_;  // files still being read
};
