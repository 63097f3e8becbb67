#include "common/safe_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <deque>
#include <iostream>
#include <vector>

namespace corrivane {

namespace {

constexpr int kMaxLinks = 16;       // links followed on the way to one file, directories' included
constexpr int kNameAttempts = 100;  // unique names tried for the new file
constexpr int kLockPollMs = 5;
constexpr int kLockWaitMs = 5000;  // another game holds the lock only while it saves

std::string errnoText(int error)
{
    return std::strerror(error);
}

// A failed look or open: nothing there, or something there that cannot be read.
FileState failedLook(int error, std::string& why)
{
    if (error == ENOENT || error == ENOTDIR) return FileState::kMissing;
    why = errnoText(error);
    return FileState::kUnreadable;
}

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

std::string isKind(mode_t mode)
{
    return std::string("is ") + kindOf(mode);
}

// "dir/base" split at the last "/": "name" lies in ".", "/name" in "/".
void splitPath(const std::string& path, std::string& dir, std::string& base)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        dir = ".";
        base = path;
    } else {
        dir = slash == 0 ? "/" : path.substr(0, slash);
        base = path.substr(slash + 1);
    }
}

// The path of an entry given relative to a directory shown as `from`.
std::string joined(const std::string& from, const std::string& path)
{
    if (path.empty() || path[0] == '/' || from == ".") return path;
    return from == "/" ? "/" + path : from + "/" + path;
}

bool ownedByThePlayerOrTheSystem(const struct stat& st)
{
    return st.st_uid == geteuid() || st.st_uid == 0;
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// The names of a path between its slashes, without the empty ones (of
// doubled or trailing slashes) and without ".", which stays where it is.
std::vector<std::string> stepsOf(const std::string& path)
{
    std::vector<std::string> steps;
    for (size_t start = 0; start <= path.size();) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string name = path.substr(start, slash - start);
        if (!name.empty() && name != ".") steps.push_back(std::move(name));
        start = slash + 1;
    }
    return steps;
}

// The entry at the name in the directory, opened as itself (O_PATH: nothing
// is read, so nothing blocks) and looked at. A directory is opened as one,
// so that an automounted one is mounted; anything else, a link included, is
// opened without being followed.
bool openEntry(int at, const std::string& name, FileDescriptor& entry, struct stat& st)
{
    entry = FileDescriptor(openat(at, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!entry && errno == ENOTDIR)
        entry = FileDescriptor(openat(at, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    return entry && fstat(entry.get(), &st) == 0;
}

// Reads where the opened link points, when the link belongs to the player or
// the system: no one else's link is followed. The owner checked is the owner
// of the text read. Each link taken counts against the links left.
bool readOwnLink(int link, const struct stat& st, const std::string& shown, int& linksLeft,
                 std::string& target, std::string& why)
{
    if (linksLeft == 0) {
        why = "too many links lead to " + shown;
        return false;
    }
    --linksLeft;
    if (!ownedByThePlayerOrTheSystem(st)) {
        why = shown + " is a link that belongs to someone else";
        return false;
    }
    char text[4096];
    ssize_t length = readlinkat(link, "", text, sizeof text);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof text) {
        why = "cannot read the link " + shown;
        return false;
    }
    target.assign(text, static_cast<size_t>(length));
    return true;
}

// Whether no one but the player and the system can replace the entries of
// the opened directory, so that a name looked up in it leads where they
// left it: it belongs to one of them, and no one else may write it unless
// its sticky bit keeps them from removing or renaming what is not theirs.
// The place itself, where the new file is made, must be the player's own.
bool safeToLookIn(int dir, const std::string& shown, bool isThePlace, std::string& why)
{
    struct stat st {};
    if (fstat(dir, &st) != 0) {
        why = "cannot look at the directory " + shown + ": " + errnoText(errno);
        return false;
    }
    if (isThePlace ? st.st_uid != geteuid() : !ownedByThePlayerOrTheSystem(st)) {
        why = "the directory " + shown + " belongs to someone else";
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
        why = "the directory " + shown + " may be written by others";
        return false;
    }
    return true;
}

// Opens "/", or for a relative path the directory `from`, to start a walk.
FileDescriptor startOf(int from, const std::string& path)
{
    if (isAbsolute(path)) return FileDescriptor(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    return FileDescriptor(openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Opens the directory at the path as a place to write in. The path is walked
// one name at a time from "/" or, when relative, from the directory `from`
// (shown as fromShown), and each directory is checked before a name is looked
// up in it (safeToLookIn), on the directory opened itself, so nothing can be
// swapped in between. A link on the way, the last name's included, is
// followed only when it is the player's own or the system's. The place and
// the path it was reached by, as shown, are given back.
bool openPlace(int from, const std::string& fromShown, const std::string& dir, int& linksLeft,
               FileDescriptor& place, std::string& placeShown, std::string& why)
{
    const std::string whole = joined(fromShown, dir);
    auto cannotOpen = [&] {
        why = "cannot open the directory " + whole + ": " + errnoText(errno);
        return false;
    };
    FileDescriptor here = startOf(from, dir);
    if (!here) return cannotOpen();
    std::string shown = isAbsolute(dir) ? "/" : fromShown;
    const std::vector<std::string> given = stepsOf(dir);
    std::deque<std::string> steps(given.begin(), given.end());
    while (!steps.empty()) {
        const std::string name = steps.front();
        steps.pop_front();
        if (!safeToLookIn(here.get(), shown, false, why)) return false;
        const std::string stepShown = joined(shown, name);
        FileDescriptor entry;
        struct stat st {};
        if (!openEntry(here.get(), name, entry, st)) return cannotOpen();
        if (S_ISDIR(st.st_mode)) {
            here = std::move(entry);
            shown = stepShown;
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            why = steps.empty() ? stepShown + " is not a directory"
                                : "cannot look at " + whole + ": " + errnoText(ENOTDIR);
            return false;
        }
        std::string target;
        if (!readOwnLink(entry.get(), st, stepShown, linksLeft, target, why)) return false;
        const std::vector<std::string> more = stepsOf(target);
        steps.insert(steps.begin(), more.begin(), more.end());
        if (isAbsolute(target)) {
            here = startOf(AT_FDCWD, target);
            if (!here) return cannotOpen();
            shown = "/";
        }
    }
    // Opened again to be read, which syncing it needs: "." cannot be swapped.
    FileDescriptor opened(openat(here.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!opened) return cannotOpen();
    if (!safeToLookIn(opened.get(), shown, true, why)) return false;
    place = std::move(opened);
    placeShown = shown;
    return true;
}

// Opens the place of the file at the path (openPlace, from the current
// directory) and gives back the file's own name in it.
bool openPlaceOf(const char* path, std::string& base, int& linksLeft, FileDescriptor& place,
                 std::string& placeShown, std::string& why)
{
    std::string dir;
    splitPath(path, dir, base);
    return openPlace(AT_FDCWD, ".", dir, linksLeft, place, placeShown, why);
}

// Eight bytes from the kernel's random source, or, where it has none to
// give, from the clock, the process and the attempt.
std::string uniqueSuffix(int attempt)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[8] = {};
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                     (static_cast<uint64_t>(getpid()) << 44) ^ static_cast<uint64_t>(attempt);
        for (unsigned char& b : bytes) {
            x = (x ^ (x >> 31)) * 0x9e3779b97f4a7c15ULL;
            b = static_cast<unsigned char>(x >> 56);
        }
    }
    std::string suffix;
    for (unsigned char b : bytes) suffix += kLetters[b % (sizeof kLetters - 1)];
    return suffix;
}

bool writeAll(int fd, const std::string& bytes, std::string& why)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = "cannot write the new file: " + (n < 0 ? errnoText(errno) : std::string("nothing written"));
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// The new file until it has taken the old one's place: removed on every
// other way out.
class NewFile {
  public:
    NewFile(int place, std::string name) : place_(place), name_(std::move(name)) {}
    ~NewFile()
    {
        if (!name_.empty()) unlinkat(place_, name_.c_str(), 0);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    const char* name() const { return name_.c_str(); }
    void inPlace() { name_.clear(); }

  private:
    int place_;
    std::string name_;
};

}  // namespace

FileDescriptor::~FileDescriptor()
{
    if (fd_ >= 0) close(fd_);
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release()
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

FileState lookAt(const char* path, std::string& why)
{
    struct stat st {};
    if (stat(path, &st) == 0) return FileState::kThere;
    return failedLook(errno, why);
}

FileState openForReading(const char* path, FileDescriptor& file, std::string& why)
{
    FileDescriptor opened(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened) return failedLook(errno, why);
    struct stat st {};
    if (fstat(opened.get(), &st) != 0) {
        why = errnoText(errno);
        return FileState::kUnreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "it " + isKind(st.st_mode);
        return FileState::kUnreadable;
    }
    file = std::move(opened);
    return FileState::kThere;
}

int LineReader::peek()
{
    while (start_ == end_) {
        if (atEnd_) return kEndOfFile;
        ssize_t n = read(fd_, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = errnoText(errno);
            return kReadError;
        }
        if (n == 0) {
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
            if (!taken) stop_ = Stop::kEnd;
            break;
        }
        ++start_;
        taken = true;
        if (c == '\n') break;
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

bool replaceFile(const char* path, const std::string& bytes, std::string& why)
{
    std::string base;
    int linksLeft = kMaxLinks;
    FileDescriptor place;
    std::string shownDir;
    if (!openPlaceOf(path, base, linksLeft, place, shownDir, why)) return false;

    // From the file's name to the file: each link leads to a place of its own,
    // reached and checked like the first.
    std::string subject = "it";
    struct stat st {};
    bool exists = false;
    for (;;) {
        const std::string shown = joined(shownDir, base);
        if (base.empty()) {
            why = subject + " is not a regular file";
            return false;
        }
        FileDescriptor entry;
        if (!openEntry(place.get(), base, entry, st)) {
            if (errno == ENOENT) break;
            why = "cannot look at " + shown + ": " + errnoText(errno);
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            exists = true;
            break;
        }
        if (!S_ISLNK(st.st_mode)) {
            why = subject + " " + isKind(st.st_mode);
            return false;
        }
        std::string target;
        if (!readOwnLink(entry.get(), st, shown, linksLeft, target, why)) return false;
        std::string targetDir;
        splitPath(target, targetDir, base);
        FileDescriptor next;
        std::string nextShown;
        if (!openPlace(place.get(), shownDir, targetDir, linksLeft, next, nextShown, why)) return false;
        place = std::move(next);
        shownDir = nextShown;
        subject = "the file it links to, " + joined(shownDir, base) + ",";
    }
    const std::string file = joined(shownDir, base);
    // A file the player may not write is not replaced behind its back.
    if (exists && faccessat(place.get(), base.c_str(), W_OK, AT_EACCESS) != 0) {
        why = subject + " may not be written: " + errnoText(errno);
        return false;
    }

    // The new copy of a file that is there is made open to the player alone,
    // and is given the old one's group and bits before any byte is in it, so
    // no one it was closed to can open it meanwhile.
    const mode_t made = exists ? 0600 : 0666;
    FileDescriptor out;
    std::string name;
    for (int attempt = 0; attempt < kNameAttempts && !out; ++attempt) {
        name = base + ".tmp-" + uniqueSuffix(attempt);
        out = FileDescriptor(
            openat(place.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, made));
        if (!out && errno != EEXIST) {
            why = "cannot make a new file in " + shownDir + ": " + errnoText(errno);
            return false;
        }
    }
    if (!out) {
        why = "no free name for a new file in " + shownDir;
        return false;
    }
    NewFile newFile(place.get(), name);

    std::string note;  // said once the new file is in place
    if (exists) {
        mode_t bits = st.st_mode & 0777;
        struct stat now {};
        if (fstat(out.get(), &now) != 0) {
            why = "cannot look at the new file: " + errnoText(errno);
            return false;
        }
        // The new file takes its group from the player or, in a setgid
        // directory, from the directory. When the old group cannot be given
        // back, the old group's permissions are not given to another group.
        if (now.st_gid != st.st_gid && fchown(out.get(), static_cast<uid_t>(-1), st.st_gid) != 0 &&
            (bits & 070) != 0) {
            note = "Saved " + file + " without the permissions of its group: cannot give it group " +
                   std::to_string(st.st_gid) + " again: " + errnoText(errno);
            bits &= static_cast<mode_t>(~070);
        }
        if (fchmod(out.get(), bits) != 0) {
            why = "cannot keep the file's permissions: " + errnoText(errno);
            return false;
        }
    }
    if (!writeAll(out.get(), bytes, why)) return false;
    if (fsync(out.get()) != 0 || close(out.release()) != 0) {
        why = "cannot write the new file: " + errnoText(errno);
        return false;
    }
    if (renameat(place.get(), newFile.name(), place.get(), base.c_str()) != 0) {
        why = "cannot move the new file into place: " + errnoText(errno);
        return false;
    }
    newFile.inPlace();
    if (!note.empty()) std::cerr << note << std::endl;
    // The save is made: a directory that cannot be synced only makes it less
    // lasting, which is said. Some file systems cannot sync a directory at
    // all (EINVAL); on those the rename is as lasting as it gets.
    if (fsync(place.get()) != 0 && errno != EINVAL) {
        const int error = errno;
        std::cerr << "Saved " << file << ", but the directory " << shownDir
                  << " could not be synced, so the save may not survive a crash: " << errnoText(error)
                  << std::endl;
    }
    return true;
}

bool lockBeside(const char* path, FileDescriptor& lock, std::string& why)
{
    std::string base;
    int linksLeft = kMaxLinks;
    FileDescriptor place;
    std::string shownDir;
    if (!openPlaceOf(path, base, linksLeft, place, shownDir, why)) return false;
    const std::string name = base + ".lock";
    const std::string shown = joined(shownDir, name);
    FileDescriptor file(
        openat(place.get(), name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat st {};
    if (!file || fstat(file.get(), &st) != 0) {
        why = "cannot open the lock file " + shown + ": " + errnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        why = "the lock file " + shown +
              (S_ISREG(st.st_mode) ? " belongs to someone else" : " " + isKind(st.st_mode));
        return false;
    }
    for (int waited = 0; flock(file.get(), LOCK_EX | LOCK_NB) != 0;) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || waited >= kLockWaitMs) {
            why = "cannot lock " + shown + ": " +
                  (errno == EWOULDBLOCK ? std::string("another game holds it") : errnoText(errno));
            return false;
        }
        timespec pause{0, kLockPollMs * 1000000L};
        nanosleep(&pause, nullptr);
        waited += kLockPollMs;
    }
    lock = std::move(file);
    return true;
}

}  // namespace corrivane
