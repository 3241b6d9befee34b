#include "vdir/item_index.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "vdir/regular_file.h"
#include "vdir/vcard_birthdays.h"
#include "vdir/vdir_folder.h"

namespace {

// An item is one event with its overrides: far below this. A larger file is
// not read, so one stray export cannot exhaust memory.
constexpr off_t kLargestItem = 64 << 20;

// The item file names in `folder`, sorted.
std::vector<std::string> itemNames(const std::string& folder, bool contacts) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name[0] != '.' && (contacts ? isContactName(name) : isItemName(name))) {
      names.push_back(name);
    }
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Beyond this many threads the disk and the allocator, not parsing, set the pace.
constexpr unsigned kMostReaders = 4;
// Fewer files than this are read on the calling thread alone.
constexpr size_t kFilesWorthAThread = 64;

// The items of `files`, in their order; none for a file that cannot be read.
// Parsed on every core (up to a few): reading a large store is nearly all of
// the first answer's time. `stamps`, where given, gets each file's stamp as
// it was read.
// Stops early, its items unread, when `cancel` is set.
std::vector<std::shared_ptr<const IcsItem>> readItemFiles(const std::vector<ItemFile>& files,
                                                          const std::atomic<bool>& cancel,
                                                          std::vector<FileStamp>* stamps = nullptr) {
  std::vector<std::shared_ptr<const IcsItem>> items(files.size());
  if (stamps) stamps->assign(files.size(), FileStamp{});
  std::atomic<size_t> next{0};
  std::mutex failureMutex;
  std::exception_ptr failure;
  auto readSome = [&] {
    std::string text;
    try {
      for (size_t i; (i = next++) < files.size() && !cancel;) {
        struct stat info;
        if (!readRegularFile(files[i].path, kLargestItem, &text, &info)) continue;
        if (stamps) (*stamps)[i] = stampOf(info);
        const ItemOwner& owner = files[i].owner;
        items[i] = readIcsItem(owner.birthdays ? birthdayCalendar(text) : text, owner);
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(failureMutex);
      failure = std::current_exception();
      next = files.size();
    }
  };
  std::vector<std::thread> helpers;
  const unsigned cores = std::min(std::max(1u, std::thread::hardware_concurrency()), kMostReaders);
  for (unsigned n = 1; n < cores && files.size() >= kFilesWorthAThread; ++n) {
    try {
      helpers.emplace_back(readSome);
    } catch (const std::system_error&) {
      break;  // no thread to be had: the calling thread reads the rest
    }
  }
  readSome();
  for (std::thread& helper : helpers) helper.join();
  // Failed as a read on this thread would have: the command goes unanswered.
  if (failure) std::rethrow_exception(failure);
  return items;
}

}  // namespace

// The files a refresh left unread, read on a thread of their own; with all
// items, their window is expanded and the cache written there too.
struct ItemIndex::Completion {
  std::atomic<bool> cancel{false};
  std::vector<size_t> slots;  // the entry of each file read
  std::vector<std::shared_ptr<const IcsItem>> read;
  std::vector<std::shared_ptr<const IcsItem>> items;  // every item, in listing order
  OccurrenceWindow window;
  std::exception_ptr failure;
  std::function<void()> work;
  std::thread thread;
};

namespace {

// What the cache keeps of `entries`, every item read.
std::vector<std::pair<std::string, CachedExtent>> extentsOf(
    const std::vector<std::pair<std::string, FileStamp>>& stamps,
    const std::vector<std::shared_ptr<const IcsItem>>& items) {
  std::vector<std::pair<std::string, CachedExtent>> extents;
  extents.reserve(stamps.size());
  for (size_t i = 0; i < stamps.size(); ++i) {
    if (items[i]) extents.push_back({stamps[i].first, {stamps[i].second, itemExtent(*items[i])}});
  }
  return extents;
}

}  // namespace

ItemIndex::ItemIndex(std::string cachePath) : cachePath_(std::move(cachePath)) {}

ItemIndex::~ItemIndex() {
  if (!completion_) return;
  completion_->cancel = true;
  if (completion_->thread.joinable()) completion_->thread.join();
}

void ItemIndex::refresh(const std::vector<ItemFolder>& folders, Instant start, Instant end) {
  std::unordered_map<std::string, Entry> previous;
  for (auto& [path, entry] : entries_) previous.emplace(path, std::move(entry));
  entries_.clear();
  items_.clear();
  ExtentCache cached;
  if (!cacheRead_ && !cachePath_.empty()) cached = readExtentCache(cachePath_);
  cacheRead_ = true;
  std::map<std::string, std::string> owners;
  std::vector<ItemFile> toRead, later;
  std::vector<size_t> readInto, laterInto;  // the entry of each file to read
  size_t kept = 0;
  for (const ItemFolder& folder : folders) {
    // Items carry their owner's values: a folder whose owner changed is read again.
    const std::string key = ownerKey(folder.owner);
    const bool sameOwner = owners_[folder.path] == key;
    owners[folder.path] = key;
    for (const std::string& name : itemNames(folder.path, folder.owner.birthdays)) {
      const std::string path = folder.path + "/" + name;
      auto old = previous.find(path);
      auto known = cached.find(path);
      // A file met for the first time is stamped as it is read, on the
      // reading threads: stamping a large store first took a tenth of the
      // first answer, on one core.
      const bool met = old != previous.end() || known != cached.end();
      struct stat info;
      // A file that cannot be read is skipped; it never hides the other events.
      if (met && (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))) continue;
      Entry entry{met ? stampOf(info) : FileStamp{}, nullptr};
      if (sameOwner && old != previous.end() && old->second.stamp == entry.stamp &&
          old->second.item) {
        entry.item = std::move(old->second.item);
        ++kept;
      } else {
        ItemOwner owner = folder.owner;
        // Names are bytes; the id is the uid of events without one, and must be text.
        owner.itemId = owner.calendarId + "/" + nameText(name);
        const bool waits = known != cached.end() && known->second.stamp == entry.stamp &&
                           !mayOccurIn(known->second.extent, start, end);
        (waits ? later : toRead).push_back({path, std::move(owner)});
        (waits ? laterInto : readInto).push_back(entries_.size());
      }
      entries_.emplace_back(path, std::move(entry));
    }
  }
  owners_ = std::move(owners);
  const std::atomic<bool> never{false};
  std::vector<FileStamp> stamps;
  std::vector<std::shared_ptr<const IcsItem>> read = readItemFiles(toRead, never, &stamps);
  for (size_t i = 0; i < read.size(); ++i) {
    Entry& entry = entries_[readInto[i]].second;
    entry.item = std::move(read[i]);
    entry.stamp = stamps[i];
  }
  for (const auto& entry : entries_) {
    if (entry.second.item) items_.push_back(entry.second.item);
  }
  const bool changed = !toRead.empty() || !later.empty() || kept != previous.size();
  // Entries of files still to be read keep their places until they are.
  if (later.empty()) {
    std::erase_if(entries_, [](const auto& entry) { return !entry.second.item; });
  }
  if (!cachePath_.empty() && changed) complete(std::move(later), std::move(laterInto), start);
}

void ItemIndex::complete(std::vector<ItemFile> files, std::vector<size_t> slots, Instant from) {
  auto completion = std::make_unique<Completion>();
  completion->slots = std::move(slots);
  std::vector<std::pair<std::string, FileStamp>> stamps;
  std::vector<std::shared_ptr<const IcsItem>> items;
  stamps.reserve(entries_.size());
  items.reserve(entries_.size());
  for (const auto& [path, entry] : entries_) {
    stamps.emplace_back(path, entry.stamp);
    items.push_back(entry.item);
  }
  completion->work = [c = completion.get(), files = std::move(files), stamps = std::move(stamps),
                      items = std::move(items), from, cachePath = cachePath_]() mutable {
    try {
      c->read = readItemFiles(files, c->cancel);
      if (c->cancel) return;
      for (size_t i = 0; i < c->slots.size(); ++i) items[c->slots[i]] = c->read[i];
      for (const auto& item : items) {
        if (item) c->items.push_back(item);
      }
      if (!files.empty()) c->window.expand(c->items, from);
      // A cache that cannot be written costs the next start time, nothing else.
      writeExtentCache(cachePath, extentsOf(stamps, items));
    } catch (...) {
      c->failure = std::current_exception();
    }
  };
  completion_ = std::move(completion);
  try {
    completion_->thread = std::thread([c = completion_.get()] { c->work(); });
  } catch (const std::system_error&) {
    // No thread to be had: done before the answer instead.
    completion_->work();
    finishCompletion();
  }
}

void ItemIndex::finishCompletion() {
  std::unique_ptr<Completion> done = std::move(completion_);
  if (done->thread.joinable()) done->thread.join();
  if (done->failure) {
    // The files it was to read are read again by the next query.
    stale_ = true;
    std::rethrow_exception(done->failure);
  }
  if (done->slots.empty()) return;  // it wrote the cache only
  for (size_t i = 0; i < done->slots.size(); ++i) {
    entries_[done->slots[i]].second.item = std::move(done->read[i]);
  }
  std::erase_if(entries_, [](const auto& entry) { return !entry.second.item; });
  items_ = std::move(done->items);
  window_ = std::move(done->window);
}

void ItemIndex::refreshIfStale(const std::vector<ItemFolder>& folders, Instant start,
                               Instant end) {
  if (completion_) finishCompletion();
  std::string key;
  for (const ItemFolder& folder : folders) key += folder.path + '\n' + ownerKey(folder.owner);
  // Cleared before reading, so a change during the refresh is read next time.
  if (stale_.exchange(false) || key != folderKey_) {
    window_.clear();
    refresh(folders, start, end);
    folderKey_ = key;
  }
}

std::vector<EventRecord> ItemIndex::events(const std::vector<ItemFolder>& folders, Instant start,
                                           Instant end) {
  refreshIfStale(folders, start, end);
  return window_.events(items_, start, end);
}

void ItemIndex::visitEvents(const std::vector<ItemFolder>& folders, Instant start, Instant end,
                            const CalendarStore::EventVisit& visit) {
  refreshIfStale(folders, start, end);
  window_.visit(items_, start, end, visit);
}
