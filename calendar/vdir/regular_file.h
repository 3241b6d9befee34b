#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// Reads the regular file at `path` whole into `text`: what could be read of
// it when it shrinks meanwhile. False for anything else (a folder, a pipe, a
// device) and for a file larger than `largest`, which is not read at all.
// With plain calls: opening a stream cost a tenth of reading a large store.
// `info`, where given, is the status of the file as it was read.
bool readRegularFile(const std::string& path, off_t largest, std::string* text,
                     struct stat* info = nullptr);
