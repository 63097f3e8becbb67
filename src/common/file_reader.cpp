/*
 * Opens the game's files without blocking and reads them line by line. openForReading opens an
 * entry and keeps it only once fstat shows it is a regular file, and failedLook sorts a failed
 * stat or open into missing or unreadable. LineReader fills a 4096-byte buffer through peek and
 * cuts it into lines in next. The reader holds only the number of the descriptor, so the
 * FileDescriptor that openForReading filled stays its owner and has to outlive it.
 */
#include "common/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <cstring>

namespace corrivane {

namespace {

// A failed look or open: nothing there, or something there that cannot be read.
FileState failedLook(int error, std::string& why)
{
    // ENOTDIR is a path that runs through something other than a directory, so it is treated as
    // nothing there.
    if (error == ENOENT || error == ENOTDIR) return FileState::kMissing;
    why = std::strerror(error);
    return FileState::kUnreadable;
}

}  // namespace

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISLNK(mode)) return "a link";
    if (S_ISREG(mode)) return "a regular file";
    return "neither a regular file nor a directory";
}

FileState lookAt(const char* path, std::string& why)
{
    struct stat st {};
    if (stat(path, &st) == 0) return FileState::kThere;
    return failedLook(errno, why);
}

FileState openForReading(const char* path, FileDescriptor& file, std::string& why)
{
    // O_NONBLOCK keeps the open of a FIFO that has no writer from waiting. The type is then
    // checked with fstat on the very descriptor that was opened.
    FileDescriptor opened(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened) return failedLook(errno, why);
    struct stat st {};
    if (fstat(opened.get(), &st) != 0) {
        why = std::strerror(errno);
        return FileState::kUnreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        why = std::string("it is ") + kindOf(st.st_mode);
        return FileState::kUnreadable;
    }
    // The caller's descriptor is replaced only on success, and is left as it was on every failure.
    file = std::move(opened);
    return FileState::kThere;
}

int LineReader::peek()
{
    while (start_ == end_) {
        if (atEnd_) return kEndOfFile;
        ssize_t n = read(fd_, buffer_, sizeof buffer_);
        // A read interrupted by a signal is tried again rather than reported.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = std::strerror(errno);
            return kReadError;
        }
        if (n == 0) {
            // atEnd_ stays set, so no later call reads from the descriptor again.
            atEnd_ = true;
            return kEndOfFile;
        }
        start_ = 0;
        end_ = static_cast<size_t>(n);
    }
    return static_cast<unsigned char>(buffer_[start_]);
}

bool LineReader::next(char* line, size_t size)
{
    // Once the reader has stopped, every later call returns false without reading.
    if (stop_ != Stop::kNotYet || size == 0) return false;
    size_t length = 0;
    bool taken = false;
    for (;;) {
        int c = peek();
        if (c == kReadError) {
            stop_ = Stop::kError;
            break;
        }
        if (c == kEndOfFile) {
            // A last line without a line feed is still returned. For "a\nb", the second call gives
            // "b" and the third stops with kEnd.
            if (!taken) stop_ = Stop::kEnd;
            break;
        }
        ++start_;
        taken = true;
        if (c == '\n') break;
        // The line feed is taken before this check, so with size 4 "abc\n" still fits, while a
        // fourth character stops the reading as kLongLine.
        if (length + 1 == size) {
            stop_ = Stop::kLongLine;
            break;
        }
        line[length++] = static_cast<char>(c);
    }
    line[length] = '\0';
    if (stop_ != Stop::kNotYet) return false;
    ++linesRead_;
    return true;
}

}  // namespace corrivane
