#include "vdir/extent_cache.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <libical/ical.h>

#include "vdir/regular_file.h"

namespace {

// Raised whenever what an extent means or how it is written changes: a file
// of another version is not read.
constexpr int kFormat = 1;
// A store's cache is a few megabytes; anything near this is not one.
constexpr off_t kLargestCache = 512 << 20;
// The local zone and the zone rules may have changed since the extents were
// found: no zone is more than a day off UTC, and no rule moves a time by more.
constexpr auto kSlack = std::chrono::days(2);

std::string header() {
  return "zuna-calendar item extents " + std::to_string(kFormat) + " libical " + ICAL_VERSION +
         "\n";
}

// FNV-1a: enough to tell a damaged file, which is all it is for.
uint64_t checksumOf(std::string_view text) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string trailer(size_t count, uint64_t checksum) {
  char buffer[64];
  const int n = std::snprintf(buffer, sizeof buffer, "end %zu %016llx\n", count,
                              static_cast<unsigned long long>(checksum));
  return std::string(buffer, static_cast<size_t>(n));
}

// Reads the records of a cache file's body; false at the first fault.
class RecordReader {
 public:
  explicit RecordReader(std::string_view body) : rest_(body) {}

  bool done() const { return rest_.empty(); }

  bool next(std::string* path, CachedExtent* entry) {
    int64_t device, inode, size, seconds, nanoseconds, first, last = 0, length;
    const bool bounded = !take('*');
    if (!number(&device) || !number(&inode) || !number(&size) || !number(&seconds) ||
        !number(&nanoseconds) || !number(&first) || (bounded && !number(&last)) ||
        !number(&length) || length < 0 || static_cast<uint64_t>(length) >= rest_.size()) {
      return false;
    }
    path->assign(rest_.substr(0, static_cast<size_t>(length)));
    rest_.remove_prefix(static_cast<size_t>(length));
    if (!take('\n')) return false;
    entry->stamp = {static_cast<dev_t>(device), static_cast<ino_t>(inode),
                    static_cast<off_t>(size), {seconds, nanoseconds}};
    entry->extent.first = Instant(std::chrono::microseconds(first));
    entry->extent.last = bounded ? std::optional(Instant(std::chrono::microseconds(last)))
                                 : std::nullopt;
    return true;
  }

 private:
  bool take(char c) {
    if (rest_.empty() || rest_.front() != c) return false;
    rest_.remove_prefix(1);
    return true;
  }

  // A decimal number and the space after it.
  bool number(int64_t* value) {
    const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + rest_.size(), *value);
    if (error != std::errc()) return false;
    rest_.remove_prefix(static_cast<size_t>(end - rest_.data()));
    return take(' ');
  }

  std::string_view rest_;
};

void appendRecord(const std::string& path, const CachedExtent& entry, std::string* out) {
  char buffer[192];
  const FileStamp& s = entry.stamp;
  const ItemExtent& e = entry.extent;
  const long long first = e.first.time_since_epoch().count();
  int n = e.last ? std::snprintf(buffer, sizeof buffer, "%lld %lld %lld %lld %ld %lld %lld %zu ",
                                 static_cast<long long>(s.device), static_cast<long long>(s.inode),
                                 static_cast<long long>(s.size),
                                 static_cast<long long>(s.modified.tv_sec), s.modified.tv_nsec,
                                 first, static_cast<long long>(e.last->time_since_epoch().count()),
                                 path.size())
                 : std::snprintf(buffer, sizeof buffer, "*%lld %lld %lld %lld %ld %lld %zu ",
                                 static_cast<long long>(s.device), static_cast<long long>(s.inode),
                                 static_cast<long long>(s.size),
                                 static_cast<long long>(s.modified.tv_sec), s.modified.tv_nsec,
                                 first, path.size());
  out->append(buffer, static_cast<size_t>(n));
  out->append(path);
  out->push_back('\n');
}

// The file a writer with process id `pid` writes before it takes `path`'s place.
std::string temporaryOf(const std::string& path, pid_t pid) {
  return path + "." + std::to_string(pid) + ".new";
}

// Removes the files that writers which no longer run left half written: a
// bridge ends at once at the end of its input, whatever it is writing.
void removeLeftovers(const std::string& path) {
  const std::filesystem::path target(path);
  const std::string prefix = target.filename().string() + ".";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(".new")) continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    pid_t pid = 0;
    const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (failed != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
    if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink(entry.path().c_str());
  }
}

bool writeAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FileStamp stampOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

std::string extentCachePath(const EnvLookup& env) {
  return xdgFolder(env, "XDG_CACHE_HOME", ".cache") + "/zuna/calendar-items";
}

ExtentCache readExtentCache(const std::string& path) {
  std::string text;
  const std::string head = header();
  if (!readRegularFile(path, kLargestCache, &text) || !text.starts_with(head) || !text.ends_with('\n')) return {};
  const size_t end = text.rfind('\n', text.size() - 2);
  if (end == std::string::npos || end + 1 < head.size()) return {};
  const std::string_view body = std::string_view(text).substr(head.size(), end + 1 - head.size());
  ExtentCache cache;
  RecordReader reader(body);
  std::string file;
  CachedExtent entry;
  while (!reader.done()) {
    if (!reader.next(&file, &entry)) return {};
    cache[file] = entry;
  }
  const std::string_view last = std::string_view(text).substr(end + 1);
  if (last != trailer(cache.size(), checksumOf(std::string_view(text).substr(0, end + 1)))) {
    return {};
  }
  return cache;
}

bool writeExtentCache(const std::string& path,
                      const std::vector<std::pair<std::string, CachedExtent>>& entries) {
  std::string text = header();
  for (const auto& [file, entry] : entries) appendRecord(file, entry, &text);
  text += trailer(entries.size(), checksumOf(text));
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  removeLeftovers(path);
  // Each writer its own file: two bridges may write at once, and a reader
  // must never see half of one.
  const std::string temporary = temporaryOf(path, ::getpid());
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = writeAll(fd, text);
  ::close(fd);
  if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool mayOccurIn(const ItemExtent& extent, Instant from, Instant to) {
  // The slack goes on the range's side: a stored time may be any instant.
  return extent.first < to + kSlack && (!extent.last || *extent.last > from - kSlack);
}
