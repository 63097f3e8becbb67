// Reading the files the game keeps (the settings file and the high-score
// tables): without ever blocking, only when they are regular files, and line
// by line the way getline reads them.
#pragma once

#include "common/file_descriptor.h"

#include <sys/types.h>
#include <cstddef>
#include <string>

namespace corrivane {

// What looking for a file, or opening it for reading, came to.
enum class FileState {
    kThere,      // looked at: something is there; opened: a regular file, open
    kMissing,    // nothing is there (no such entry, or a path through a non-directory)
    kUnreadable  // anything else: the reason says why
};

// Looks whether something is at the path (following a link) without opening
// it, so that nothing there can block.
FileState lookAt(const char* path, std::string& why);

// Opens whatever is at the path for reading, following a link, without
// blocking (O_NONBLOCK), and keeps it only when it is a regular file: a FIFO,
// a directory or a device is unreadable. The file is in `file` for kThere.
FileState openForReading(const char* path, FileDescriptor& file, std::string& why);

// What an entry is, as the messages say it: "a FIFO", "a directory", ...
const char* kindOf(mode_t mode);

// Reads the lines of an open file the way std::istream::getline reads them
// into a buffer of the given size: at most size - 1 characters and a NUL; the
// line feed is taken and not stored; a last line without one is read too.
// next() is false when no line could be read: at the end of the file, at a
// line too long for the buffer (that line and the rest are not read), or at
// a read error; stop() tells which.
class LineReader {
  public:
    enum class Stop { kNotYet, kEnd, kLongLine, kError };

    explicit LineReader(int fd) : fd_(fd) {}
    bool next(char* line, size_t size);
    Stop stop() const { return stop_; }
    // Lines read whole so far; the line that stopped the reading is the next.
    int linesRead() const { return linesRead_; }
    // The reason of a read error.
    const std::string& error() const { return error_; }

  private:
    static constexpr int kEndOfFile = -1;
    static constexpr int kReadError = -2;
    // The next byte without taking it, kEndOfFile or kReadError.
    int peek();

    int fd_;
    char buffer_[4096];
    size_t start_ = 0;
    size_t end_ = 0;
    bool atEnd_ = false;
    Stop stop_ = Stop::kNotYet;
    int linesRead_ = 0;
    std::string error_;
};

}  // namespace corrivane
