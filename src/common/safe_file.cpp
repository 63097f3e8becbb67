// How the game reaches and writes its files, in the order it is read: 1.
// places and the rules a directory and a link must meet; 2. the walk, and
// findPlace, the one way every writer reaches its place; 3. the writer's
// steps, from finding the file to syncing its place after the rename; 4. the
// three ways in: replaceFile, lockBeside and makeDirectory.
#include "common/safe_file.h"

#include "common/file_reader.h"
#include "common/ownership.h"
#include "common/paths.h"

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

// The time on a clock that only goes forward, in milliseconds.
int64_t millisecondsNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool isAbsolute(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

// ---- 1. Places and the rules

// A directory opened as a place (O_PATH: looked in, never read), and its
// path as the messages show it.
struct Place {
    FileDescriptor dir;
    std::string shown;

    // The path of an entry given relative to it; "" is the place itself.
    std::string pathOf(const std::string& name) const
    {
        if (name.empty()) return shown;
        if (shown == ".") return name;
        return shown == "/" ? "/" + name : shown + "/" + name;
    }
};

// Where the walk meets a directory: on the way to the place, where a name is
// only looked up, or as the place itself, where entries are made.
enum class Role { kOnTheWay, kThePlace };

// The directories above the player's home, from its parent up to "/", known
// by device and inode, wherever a link's way meets them. Whoever may write
// one of them may replace the home itself, so judging them protects nothing;
// it would only refuse every save where they belong to someone the player
// cannot see, as the host's root in a rootless container.
class AboveHome {
  public:
    AboveHome() = default;  // none known
    // Climbs from the home, opened as the kernel resolves it.
    explicit AboveHome(int home)
    {
        struct stat st {};
        if (fstat(home, &st) != 0) return;
        FileDescriptor here;
        for (int depth = 0; depth < kMaxDepth; ++depth) {
            FileDescriptor up(openat(here ? here.get() : home, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            struct stat upSt {};
            if (!up || fstat(up.get(), &upSt) != 0 || isSame(upSt, st)) return;  // "/" is its own parent
            dirs_.push_back(upSt);
            here = std::move(up);
            st = upSt;
        }
    }

    bool holds(const struct stat& dir) const
    {
        for (const struct stat& above : dirs_)
            if (isSame(above, dir)) return true;
        return false;
    }

  private:
    static constexpr int kMaxDepth = 4096;
    static bool isSame(const struct stat& a, const struct stat& b)
    {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }

    std::vector<struct stat> dirs_;
};

// Whether no one but the player and the system can replace the entries of
// the opened directory, so that a name looked up in it leads where they left
// it. The place must be the player's own: the system's place is shared.
bool safeToLookIn(const Place& dir, Role role, const AboveHome& aboveHome, std::string& why)
{
    struct stat st {};
    if (fstat(dir.dir.get(), &st) != 0) {
        why = "cannot look at the directory " + dir.shown + ": " + errnoText(errno);
        return false;
    }
    if (role == Role::kOnTheWay && aboveHome.holds(st)) return true;
    const Owner owner = ownerOf(st.st_uid);
    if (role == Role::kThePlace ? owner != Owner::kPlayer : owner == Owner::kSomeoneElse) {
        why = "the directory " + dir.shown + " belongs to someone else";
        return false;
    }
    if (othersMayReplaceEntries(dir.dir.get(), st)) {
        why = "the directory " + dir.shown + " may be written by others";
        return false;
    }
    return true;
}

// A link is followed only when it is the player's own or root's.
bool mayFollow(const struct stat& link)
{
    const Owner owner = ownerOf(link.st_uid);
    return owner == Owner::kPlayer || owner == Owner::kSystem;
}

// What a file the game replaces or locks must be: a regular file of the
// player's. Someone else's file is theirs to keep; replaced, it would also
// pass its bits and group on to the player's new file.
bool isOwnRegularFile(const struct stat& st, const std::string& subject, std::string& why)
{
    if (!S_ISREG(st.st_mode)) {
        why = subject + " is " + kindOf(st.st_mode);
        return false;
    }
    if (ownerOf(st.st_uid) != Owner::kPlayer) {
        why = subject + " belongs to someone else";
        return false;
    }
    return true;
}

// ---- 2. The walk

// The names of a path between its slashes, without the empty ones (of
// doubled or trailing slashes) and without ".", which stays where it is.
std::deque<std::string> stepsOf(const std::string& path)
{
    std::deque<std::string> steps;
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

// Whether a link at the last name of a path is followed to the file it
// points to, or kept as the entry the path names.
enum class LastLink { kFollow, kKeep };

// Where a path leads: the place its last name is in, and that name.
struct Found {
    Place place;
    std::string name;
    bool throughLink = false;  // a link at the path's own name led here
    // What the name holds, as the walk looked at it: only when a link there
    // is followed (LastLink::kFollow), and never a link then.
    bool there = false;
    struct stat st {};

    std::string shown() const { return place.pathOf(name); }
};

// The directory at the path, opened as a place to walk from; errno says why
// when it cannot be.
Place placeAt(const std::string& path)
{
    Place place{FileDescriptor(), path};
    place.dir = FileDescriptor(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return place;
}

// One way through the names of a path, and of every link it meets, the last
// name's included. A path in the home begins at the home, opened once as the
// kernel resolves HOME (the current directory without it), as the player's
// shell reaches it: nothing on the way there is judged, links included, nor
// the directories above the home where a link's way meets them. Any other
// path begins at "/", or in the current directory, and all its way is judged.
// Each directory is checked on its own descriptor before a name is looked up
// in it, so nothing can be swapped in between: as the place for the last
// name (and for a link there that is followed, as the game's files lie
// beside their links), else as a directory on the way. 16 links at most are
// followed across the whole way.
class Walk {
  public:
    // Finds the place of the path and its last name. A link at the last name
    // is followed for kFollow, to the place of its target, until the name
    // holds something else or nothing.
    bool find(const char* path, LastLink lastLink, Found& found, std::string& why);

  private:
    // Where the path begins, with errno set when it cannot be opened, and
    // the names of the path from there.
    Place start(const std::string& path, std::deque<std::string>& steps);
    // Reads where the opened link points, when it may be followed.
    bool readLink(const FileDescriptor& link, const struct stat& st, const std::string& shown,
                  std::string& target, std::string& why);

    AboveHome aboveHome_;  // known once the walk starts at the home
    int linksLeft_ = kMaxLinks;
};

Place Walk::start(const std::string& path, std::deque<std::string>& steps)
{
    const std::string home = homeDirectory();
    const bool fromHome = path.compare(0, home.size() + 1, home + "/") == 0;
    steps = stepsOf(fromHome ? path.substr(home.size() + 1) : path);
    Place place = placeAt(fromHome ? home : isAbsolute(path) ? "/" : ".");
    if (fromHome && place.dir) aboveHome_ = AboveHome(place.dir.get());
    return place;
}

bool Walk::readLink(const FileDescriptor& link, const struct stat& st, const std::string& shown,
                    std::string& target, std::string& why)
{
    if (linksLeft_ == 0) {
        why = "too many links lead to " + shown;
        return false;
    }
    --linksLeft_;
    if (!mayFollow(st)) {
        why = shown + " is a link that belongs to someone else";
        return false;
    }
    char text[4096];
    ssize_t length = readlinkat(link.get(), "", text, sizeof text);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof text) {
        why = "cannot read the link " + shown;
        return false;
    }
    target.assign(text, static_cast<size_t>(length));
    return true;
}

bool Walk::find(const char* path, LastLink lastLink, Found& found, std::string& why)
{
    auto cannotOpen = [&](const std::string& dir) {
        why = "cannot open the directory " + dir + ": " + errnoText(errno);
        return false;
    };
    std::deque<std::string> steps;
    Place here = start(path, steps);
    if (!here.dir) return cannotOpen(here.shown);
    std::string name;  // the last name, once reached
    while (!steps.empty()) {
        const std::string step = steps.front();
        steps.pop_front();
        const bool last = steps.empty();
        if (!safeToLookIn(here, last ? Role::kThePlace : Role::kOnTheWay, aboveHome_, why)) return false;
        const std::string shown = here.pathOf(step);
        if (last && lastLink == LastLink::kKeep) {
            name = step;
            break;
        }
        FileDescriptor entry;
        struct stat st {};
        if (!openEntry(here.dir.get(), step, entry, st)) {
            if (last && errno == ENOENT) {
                name = step;
                break;
            }
            if (!last) return cannotOpen(shown);
            why = "cannot look at " + shown + ": " + errnoText(errno);
            return false;
        }
        if (last && !S_ISLNK(st.st_mode)) {
            name = step;
            found.there = true;
            found.st = st;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            here = Place{std::move(entry), shown};
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            why = shown + " is not a directory";
            return false;
        }
        std::string target;
        if (!readLink(entry, st, shown, target, why)) return false;
        if (last) found.throughLink = true;
        const std::deque<std::string> more = stepsOf(target);
        steps.insert(steps.begin(), more.begin(), more.end());
        if (isAbsolute(target)) {
            here = placeAt("/");
            if (!here.dir) return cannotOpen("/");
        }
    }
    // Judged as the place already, unless the path (or a link at its last
    // name) ended in a directory of its own, as "/" does.
    if (name.empty() && !safeToLookIn(here, Role::kThePlace, aboveHome_, why)) return false;
    found.place = std::move(here);
    found.name = name;
    return true;
}

// Finds the place of the path; see Walk.
bool findPlace(const char* path, LastLink lastLink, Found& found, std::string& why)
{
    return Walk().find(path, lastLink, found, why);
}

// ---- 3. The writer's steps

// The file a save replaces: where it is, and what is there now.
struct OldFile {
    Found found;

    // How the messages name it.
    std::string subject() const
    {
        return found.throughLink ? "the file it links to, " + found.shown() + "," : std::string("it");
    }
};

// Finds the file, following links at its name, and looks at what is there:
// a regular file of the player's that the player may write, or nothing.
bool findTheFile(const char* path, OldFile& file, std::string& why)
{
    if (!findPlace(path, LastLink::kFollow, file.found, why)) return false;
    const Found& found = file.found;
    if (found.name.empty()) {
        why = file.subject() + " is a directory";
        return false;
    }
    if (!found.there) return true;
    if (!isOwnRegularFile(found.st, file.subject(), why)) return false;
    // A file the player may not write is not replaced behind its back.
    if (faccessat(found.place.dir.get(), found.name.c_str(), W_OK, AT_EACCESS) != 0) {
        why = file.subject() + " may not be written: " + errnoText(errno);
        return false;
    }
    return true;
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

// The new copy of a file, made beside it, until it has taken the old one's
// place: removed on every other way out.
class NewCopy {
  public:
    explicit NewCopy(const Place& place) : place_(place) {}
    ~NewCopy()
    {
        if (!name_.empty()) unlinkat(place_.dir.get(), name_.c_str(), 0);
    }
    NewCopy(const NewCopy&) = delete;
    NewCopy& operator=(const NewCopy&) = delete;

    int fd() const { return file_.get(); }

    // Makes it under a unique name beside the file of the name, with the
    // mode, exclusively: an entry already there, whatever it is, is never
    // followed, opened or reused.
    bool make(const std::string& base, mode_t mode, std::string& why)
    {
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string name = base + ".tmp-" + uniqueSuffix(attempt);
            file_ = FileDescriptor(openat(place_.dir.get(), name.c_str(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
            if (file_) {
                name_ = name;
                return true;
            }
            if (errno != EEXIST) {
                why = "cannot make a new file in " + place_.shown + ": " + errnoText(errno);
                return false;
            }
        }
        why = "no free name for a new file in " + place_.shown;
        return false;
    }

    // Writes the bytes whole and syncs them, so that the rename can never
    // put a file in place whose bytes a crash may still lose.
    bool write(const std::string& bytes, std::string& why)
    {
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n = ::write(file_.get(), bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                why = "cannot write the new file: " +
                      (n < 0 ? errnoText(errno) : std::string("nothing written"));
                return false;
            }
            done += static_cast<size_t>(n);
        }
        if (fsync(file_.get()) != 0 || close(file_.release()) != 0) {
            why = "cannot write the new file: " + errnoText(errno);
            return false;
        }
        return true;
    }

    // Renames it over the file of the name, in one step.
    bool takePlaceOf(const std::string& base, std::string& why)
    {
        if (renameat(place_.dir.get(), name_.c_str(), place_.dir.get(), base.c_str()) != 0) {
            why = "cannot move the new file into place: " + errnoText(errno);
            return false;
        }
        name_.clear();
        return true;
    }

  private:
    const Place& place_;
    FileDescriptor file_;
    std::string name_;  // empty once in place
};

// The new copy of a file that is there was made open to the player alone. It
// is given the old one's group and bits before any byte is in it, so no one
// the old file was closed to can open it meanwhile. It takes its group from
// the player or, in a setgid directory, from the directory; when it does not
// get the old group, the old group's permissions are not given to another,
// which `note` says where the old group could not be given back. A file with
// other names gives neither its group nor the write bits of its group and
// others: those names may be someone else's hard links, in a directory they
// may write, to a file of the player's, or the player's own backup; the new
// copy is never more open than the old file was.
bool giveGroupAndBits(const NewCopy& copy, const OldFile& old, std::string& note, std::string& why)
{
    const struct stat& was = old.found.st;
    const bool onlyName = was.st_nlink == 1;
    mode_t bits = was.st_mode & (onlyName ? 0777 : 0755);
    struct stat now {};
    if (fstat(copy.fd(), &now) != 0) {
        why = "cannot look at the new file: " + errnoText(errno);
        return false;
    }
    if (now.st_gid != was.st_gid &&
        (!onlyName || fchown(copy.fd(), static_cast<uid_t>(-1), was.st_gid) != 0)) {
        if (onlyName && (bits & 070) != 0)
            note = "Saved " + old.found.shown() +
                   " without the permissions of its group: cannot give it group " +
                   std::to_string(was.st_gid) + " again: " + errnoText(errno);
        bits &= static_cast<mode_t>(~070);
    }
    if (fchmod(copy.fd(), bits) != 0) {
        why = "cannot keep the file's permissions: " + errnoText(errno);
        return false;
    }
    return true;
}

// Syncs the place after the rename, opened to be read for that alone: "."
// cannot be swapped. The save is made by then: a place that cannot be
// synced, or read (0300), only makes it less lasting, which is said. Some
// file systems cannot sync a directory at all (EINVAL); on those the rename
// is as lasting as it gets.
void syncPlace(const Found& file)
{
    const FileDescriptor dir(openat(file.place.dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if ((dir && fsync(dir.get()) == 0) || errno == EINVAL) return;
    const int error = errno;
    std::cerr << "Saved " << file.shown() << ", but the directory " << file.place.shown
              << " could not be synced, so the save may not survive a crash: " << errnoText(error)
              << std::endl;
}

}  // namespace

// ---- 4. The ways in

bool replaceFile(const char* path, const std::string& bytes, std::string& why)
{
    OldFile old;
    if (!findTheFile(path, old, why)) return false;
    NewCopy copy(old.found.place);
    if (!copy.make(old.found.name, old.found.there ? 0600 : 0666, why)) return false;
    std::string note;  // said once the new copy is in place
    if (old.found.there && !giveGroupAndBits(copy, old, note, why)) return false;
    if (!copy.write(bytes, why) || !copy.takePlaceOf(old.found.name, why)) return false;
    if (!note.empty()) std::cerr << note << std::endl;
    syncPlace(old.found);
    return true;
}

bool lockBeside(const char* path, FileDescriptor& lock, std::string& why)
{
    // The lock is the game's own file beside the name it saves under, so a
    // link at that name is kept, not followed: every game on the account
    // reaches the one lock by that name whatever the link points to, and no
    // file of the game's appears in a directory the player linked a table
    // in from.
    Found found;
    if (!findPlace(path, LastLink::kKeep, found, why)) return false;
    const std::string name = found.name + ".lock";
    const std::string shown = found.place.pathOf(name);
    FileDescriptor file(openat(found.place.dir.get(), name.c_str(),
                               O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat st {};
    if (!file || fstat(file.get(), &st) != 0) {
        why = "cannot open the lock file " + shown + ": " + errnoText(errno);
        return false;
    }
    if (!isOwnRegularFile(st, "the lock file " + shown, why)) return false;
    const int64_t giveUpAt = millisecondsNow() + kLockWaitMs;
    while (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || millisecondsNow() >= giveUpAt) {
            why = "cannot lock " + shown + ": " +
                  (errno == EWOULDBLOCK ? std::string("another game holds it") : errnoText(errno));
            return false;
        }
        timespec pause{0, kLockPollMs * 1000000L};
        nanosleep(&pause, nullptr);
    }
    lock = std::move(file);
    return true;
}

bool makeDirectory(const char* path, std::string& why)
{
    // Made at the name itself, a link there kept, as mkdir makes it; a
    // directory another game made there since the caller looked is as good.
    Found found;
    if (!findPlace(path, LastLink::kKeep, found, why)) return false;
    if (mkdirat(found.place.dir.get(), found.name.c_str(), 0700) == 0) return true;
    const int error = errno;
    struct stat st {};
    if (error == EEXIST &&
        fstatat(found.place.dir.get(), found.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode))
        return true;
    why = errnoText(error);
    return false;
}

}  // namespace corrivane
