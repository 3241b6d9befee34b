/*
 * Opens the file once and checks its type, size and status with fstat on that same descriptor
 * before reading it.
 */
#include "vdir/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool readRegularFile(const std::string& path, off_t largest, std::string* text,
                     struct stat* info) {
  // Non-blocking, so that a pipe put in a file's place cannot stall the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat own;
  if (!info) info = &own;
  // A non-regular or oversized file yields false with nothing read, yet `info` still holds its
  // status.
  const bool read = ::fstat(fd, info) == 0 && S_ISREG(info->st_mode) && info->st_size <= largest;
  if (read) {
    text->resize(static_cast<size_t>(info->st_size));
    size_t got = 0;
    while (got < text->size()) {
      const ssize_t n = ::read(fd, text->data() + got, text->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // Drops the unread tail when the file shrank, or when a read failed, after the size was taken.
    text->resize(got);
  }
  ::close(fd);
  return read;
}
