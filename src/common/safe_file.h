// The files the game keeps (the settings file and the high-score tables):
// read without ever blocking and only when they are regular files, and
// written through one writer that never follows, opens or reuses an entry
// someone else may have planted, and never leaves a cut file behind.
#pragma once

#include <cstddef>
#include <string>

namespace corrivane {

// An open file descriptor, closed when its owner goes.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives the descriptor up to the caller, who then closes it.
    int release();

  private:
    int fd_ = -1;
};

// What looking for a file, or opening it for reading, came to.
enum class FileState {
    kThere,      // looked at: something is there; opened: a regular file, open
    kMissing,    // nothing is there (no such entry, or a path through a non-directory)
    kUnreadable  // anything else: the reason says why
};

// Looks whether something is at the path (following a link) without opening
// it, so that nothing there can block.
FileState lookAt(const char* path, std::string& why);

// Opens the file at the path for reading, following a link as before, but
// without blocking (O_NONBLOCK) and only when it is a regular file: a FIFO,
// a directory or a device is unreadable. The file is in `file` for kThere.
FileState openForReading(const char* path, FileDescriptor& file, std::string& why);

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

// Replaces the file at the path with the bytes, or leaves it as it was.
//
// The bytes go to a new file with a unique name beside the file, created
// exclusively (never following, opening or reusing an entry), written whole,
// synced, and renamed over the file; the directory is synced after. The new
// copy of a file that is there is made 0600 and given the replaced file's
// group (where the player may give it) and permission bits before anything
// is written to it; a group that cannot be given back does not take the old
// group's bits, which is said on stderr. A new file gets mode 0666 less the
// umask, as fopen gives it. A file that is a link stays one: the file it
// points to is replaced, the new file made beside it.
//
// Only a place no one else can plant entries in is written to. The path is
// walked one name at a time from "/" (or, when relative, from the current
// directory); every directory a name is looked up in must belong to the
// player or the system and be writable by no one else unless its sticky bit
// is set, and the directory the file is replaced in must be the player's own.
// A link, on the way or at the file's name, is followed only when it is the
// player's own (or the system's), 16 at most in all. What is there must be a
// regular file the player may write, or nothing.
//
// False, with the reason in why, on any failure; then the new file is gone
// and the old one's bytes are untouched. Once the new file has taken the old
// one's place the save is made: a directory that cannot be synced after the
// rename is only said on stderr, as the new bytes may not survive a crash.
bool replaceFile(const char* path, const std::string& bytes, std::string& why);

// Takes the exclusive advisory lock (flock) on "<path>.lock" beside the file,
// made when missing (mode 0600), and holds it in `lock` until that is closed.
// Waits a few seconds at most for another holder. Only in a place that
// replaceFile would write to, reached the same way, and only on a regular
// file of the player's. False, with the
// reason in why, when the lock cannot be had.
bool lockBeside(const char* path, FileDescriptor& lock, std::string& why);

}  // namespace corrivane
