// The game's own files against what a careless user, a second game on the
// same account or a hostile local user leaves in their place or beside them:
// whatever is there, nothing blocks, nothing is written through someone
// else's entry, a file that may not be saved keeps its bytes, and one that
// may keeps its link and its mode. Two games saving at once lose no score,
// and a settings save killed at any moment leaves a whole file.
//
// The saves run as an ordinary player. When the suite runs as root, a save
// runs in a child that has dropped to an unused uid and gid, in a home handed
// over to that player: root plants what a case needs, and what is meant to
// be someone else's goes to a second unused uid. When the suite runs as a
// user, the saves run as that user, and the cases that need someone else's
// entries are not run.
//
// Calls that a case steers or watches are wrapped at link time
// (tests/CMakeLists.txt, FILE_WRAPPED): the bytes of the next temporary
// names, so that a case can plant at the very name the save will try; a
// file's or a directory's sync, the rename, a group change, a directory's
// ACL read, the lookup of a name or a read of one file part-way that fails;
// the first time a save finds a lock held by someone else, which the test
// hears through a pipe; a directory another game makes just before the
// game's own mkdirat; the writer's steps in order; and the account and group
// database, which a case may replace with a small one of its own.
#include "file_calls.h"
#include "harness.h"
#include "test_support.h"

#include "common/config.h"
#include "common/file_descriptor.h"
#include "common/safe_file.h"
#include "highscore/file.h"
#include "highscore/store.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace harness;
using namespace highscore;
using support::kTableHeader;

namespace {

// An account and group database of a case's own, served by the wrapped
// lookups instead of the system's while `on`.
struct Accounts {
    struct Account {
        std::string name;
        uid_t uid;
        gid_t gid;  // its primary group
    };
    struct Group {
        gid_t gid;
        std::vector<std::string> members;  // the names it lists
    };
    bool on = false;
    std::vector<Account> accounts;
    std::vector<Group> groups;
    int listingError = 0;  // what getpwent_r gives after the last account instead of its end (ENOENT)
    int groupError = 0;    // what getgrgid_r gives instead of the group

    size_t next = 0;  // where getpwent_r reads
    // What the lookups hand out points into these.
    std::string groupName;
    std::vector<char*> memberNames;
};

// What the wrapped calls do: all pass through to the real ones unless a
// case asks otherwise.
struct FileCalls {
    int chosenNames = 0;  // getrandom calls that give kChosenBytes (-1: every one)
    bool failDirectorySync = false;
    bool failFileSync = false;  // the sync of a regular file, as the new copy's
    bool failRename = false;
    bool failChown = false;
    bool failAclRead = false;  // getxattr fails with EIO
    std::string failLookup;    // the name whose lookup, an O_PATH openat, fails with EIO
    // The writer's steps, each followed by ", ": "fchmod 0600 -> 0640" (the
    // file's mode then, and the new one), "fsync file", "fsync directory",
    // "rename".
    std::string steps;
    Accounts accounts;
    // The file whose reads fail with EIO once `readable` of its bytes are
    // read (-1: none), by its device and inode.
    struct FailingRead {
        dev_t dev = 0;
        ino_t ino = 0;
        off_t readable = -1;
    } failingRead;
    // A pipe the wrapped flock writes one byte to when it first finds a lock
    // held by someone else (-1: none).
    int lockBusy = -1;
    bool madeFirst = false;  // the next mkdirat's directory is made just before it
};

FileCalls& fileCalls()
{
    static FileCalls calls;
    return calls;
}

// The random bytes of a chosen temporary name, and the name's end they make.
constexpr unsigned char kChosenBytes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
const std::string kChosenEnd = ".tmp-abcdefgh";

void fillAccount(const Accounts::Account& account, passwd* entry)
{
    static char kNone[] = "";
    static char kRootDir[] = "/";
    *entry = passwd{};
    entry->pw_name = const_cast<char*>(account.name.c_str());
    entry->pw_passwd = kNone;
    entry->pw_uid = account.uid;
    entry->pw_gid = account.gid;
    entry->pw_gecos = kNone;
    entry->pw_dir = kRootDir;
    entry->pw_shell = kNone;
}

}  // namespace

extern "C" {

ssize_t __real_getrandom(void* buffer, size_t length, unsigned int flags);
int __real_fsync(int fd);
int __real_fchown(int fd, uid_t owner, gid_t group);
int __real_fchmod(int fd, mode_t mode);
int __real_renameat(int fromDir, const char* from, int toDir, const char* to);
ssize_t __real_getxattr(const char* path, const char* name, void* value, size_t size);
int __real_getgrgid_r(gid_t gid, struct group* entry, char* buffer, size_t size, struct group** found);
int __real_getpwnam_r(const char* name, passwd* entry, char* buffer, size_t size, passwd** found);
int __real_getpwent_r(passwd* entry, char* buffer, size_t size, passwd** found);
void __real_setpwent();
void __real_endpwent();
ssize_t __real_read(int fd, void* buffer, size_t count);
int __real_flock(int fd, int operation);
int __real_openat(int dir, const char* path, int flags, ...);
int __real_mkdirat(int dir, const char* path, mode_t mode);

ssize_t __wrap_getrandom(void* buffer, size_t length, unsigned int flags)
{
    FileCalls& calls = fileCalls();
    if (calls.chosenNames == 0) return __real_getrandom(buffer, length, flags);
    if (calls.chosenNames > 0) --calls.chosenNames;
    const size_t given = std::min(length, sizeof kChosenBytes);
    std::memcpy(buffer, kChosenBytes, given);
    return static_cast<ssize_t>(given);
}

int __wrap_fsync(int fd)
{
    struct stat st {};
    const bool known = fstat(fd, &st) == 0;
    const bool directory = known && S_ISDIR(st.st_mode);
    fileCalls().steps += directory ? "fsync directory, " : "fsync file, ";
    if ((fileCalls().failDirectorySync && directory) ||
        (fileCalls().failFileSync && known && S_ISREG(st.st_mode))) {
        errno = EIO;
        return -1;
    }
    return __real_fsync(fd);
}

int __wrap_fchown(int fd, uid_t owner, gid_t group)
{
    if (fileCalls().failChown) {
        errno = EPERM;
        return -1;
    }
    return __real_fchown(fd, owner, group);
}

int __wrap_fchmod(int fd, mode_t mode)
{
    struct stat st {};
    if (fstat(fd, &st) == 0) {
        char text[40];
        std::snprintf(text, sizeof text, "fchmod %04o -> %04o, ", static_cast<unsigned>(st.st_mode & 07777),
                      static_cast<unsigned>(mode));
        fileCalls().steps += text;
    }
    return __real_fchmod(fd, mode);
}

int __wrap_renameat(int fromDir, const char* from, int toDir, const char* to)
{
    fileCalls().steps += "rename, ";
    if (fileCalls().failRename) {
        errno = EIO;
        return -1;
    }
    return __real_renameat(fromDir, from, toDir, to);
}

ssize_t __wrap_getxattr(const char* path, const char* name, void* value, size_t size)
{
    if (fileCalls().failAclRead) {
        errno = EIO;
        return -1;
    }
    return __real_getxattr(path, name, value, size);
}

int __wrap_getgrgid_r(gid_t gid, struct group* entry, char* buffer, size_t size, struct group** found)
{
    Accounts& db = fileCalls().accounts;
    if (!db.on) return __real_getgrgid_r(gid, entry, buffer, size, found);
    *found = nullptr;
    if (db.groupError != 0) return db.groupError;
    for (Accounts::Group& group : db.groups) {
        if (group.gid != gid) continue;
        db.groupName = "group" + std::to_string(gid);
        db.memberNames.clear();
        for (std::string& name : group.members) db.memberNames.push_back(name.data());
        db.memberNames.push_back(nullptr);
        *entry = {};
        entry->gr_name = db.groupName.data();
        entry->gr_gid = gid;
        entry->gr_mem = db.memberNames.data();
        *found = entry;
    }
    return 0;
}

int __wrap_getpwnam_r(const char* name, passwd* entry, char* buffer, size_t size, passwd** found)
{
    Accounts& db = fileCalls().accounts;
    if (!db.on) return __real_getpwnam_r(name, entry, buffer, size, found);
    *found = nullptr;
    for (const Accounts::Account& account : db.accounts) {
        if (account.name != name) continue;
        fillAccount(account, entry);
        *found = entry;
    }
    return 0;
}

void __wrap_setpwent()
{
    if (!fileCalls().accounts.on) return __real_setpwent();
    fileCalls().accounts.next = 0;
}

void __wrap_endpwent()
{
    if (!fileCalls().accounts.on) return __real_endpwent();
    fileCalls().accounts.next = 0;
}

int __wrap_getpwent_r(passwd* entry, char* buffer, size_t size, passwd** found)
{
    Accounts& db = fileCalls().accounts;
    if (!db.on) return __real_getpwent_r(entry, buffer, size, found);
    *found = nullptr;
    if (db.next >= db.accounts.size()) return db.listingError != 0 ? db.listingError : ENOENT;
    fillAccount(db.accounts[db.next++], entry);
    *found = entry;
    return 0;
}

int __wrap_openat(int dir, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    if ((flags & O_PATH) != 0 && fileCalls().failLookup == path) {
        errno = EIO;
        return -1;
    }
    return __real_openat(dir, path, flags, mode);
}

// The file chosen gives its first bytes, then fails as a disk that fails
// part-way; every other read passes through.
ssize_t __wrap_read(int fd, void* buffer, size_t count)
{
    const FileCalls::FailingRead& failing = fileCalls().failingRead;
    struct stat st {};
    if (failing.readable < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != failing.dev ||
        st.st_ino != failing.ino)
        return __real_read(fd, buffer, count);
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0 || at >= failing.readable) {
        errno = EIO;
        return -1;
    }
    return __real_read(fd, buffer, std::min(count, static_cast<size_t>(failing.readable - at)));
}

int __wrap_flock(int fd, int operation)
{
    const int result = __real_flock(fd, operation);
    FileCalls& calls = fileCalls();
    if (result != 0 && errno == EWOULDBLOCK && calls.lockBusy >= 0) {
        const int error = errno;
        if (write(calls.lockBusy, "b", 1) != 1) std::perror("telling that the lock is busy");
        calls.lockBusy = -1;
        errno = error;
    }
    return result;
}

int __wrap_mkdirat(int dir, const char* path, mode_t mode)
{
    if (fileCalls().madeFirst) {
        fileCalls().madeFirst = false;
        if (__real_mkdirat(dir, path, mode) != 0) std::perror("making the directory first");
    }
    return __real_mkdirat(dir, path, mode);
}

}  // extern "C"

namespace filecalls {

ReadFailsAfter::ReadFailsAfter(const std::string& path, off_t bytes)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        ADD_FAILURE() << "no file whose reads could fail: " << path;
        return;
    }
    fileCalls().failingRead = {st.st_dev, st.st_ino, bytes};
}

ReadFailsAfter::~ReadFailsAfter()
{
    fileCalls().failingRead = {};
}

AnotherGameMakesItFirst::AnotherGameMakesItFirst()
{
    fileCalls().madeFirst = true;
}

AnotherGameMakesItFirst::~AnotherGameMakesItFirst()
{
    fileCalls().madeFirst = false;
}

}  // namespace filecalls

namespace {

constexpr int kLimitSeconds = 60;  // a hang fails the case instead of blocking, however busy the machine
const std::string kVictimBytes = "the player's own file, not the game's\n";
constexpr uid_t kNobody = 65534;
constexpr int kNoNamespace = 77;  // the exit status of a child the kernel gave no user namespace

// A uid and gid to run or plant as.
struct Ids {
    uid_t uid;
    gid_t gid;
};

// Who the saves run as, and whom a case's entries of someone else's belong to.
struct People {
    Ids player;
    Ids other;
    bool rootPlants;  // the suite runs as root: the saves run in a child dropped to `player`
};

// Whether the suite's own user namespace maps the id (a uid, or a gid with
// the gid map), as a system that maps every id does.
bool mapsId(unsigned id, const char* map)
{
    std::istringstream lines(readFile(map));
    unsigned long long inside = 0;
    unsigned long long outside = 0;
    unsigned long long count = 0;
    while (lines >> inside >> outside >> count)
        if (inside <= id && id - inside < count) return true;
    return false;
}

People peopleOfThisRun()
{
    if (geteuid() != 0) return {{geteuid(), getegid()}, {geteuid(), getegid()}, false};
    // Ids that no account or group of this system has, and that its user
    // namespace maps, so that root can give them entries; 0 when none is
    // found near the first.
    auto freeId = [](unsigned from, bool taken(unsigned), const char* map) {
        for (unsigned id = from; id < from + 1000; ++id)
            if (!taken(id) && mapsId(id, map)) return id;
        return 0u;
    };
    auto freeUid = [&](unsigned from) {
        return freeId(
            from, [](unsigned id) { return getpwuid(id) != nullptr; }, "/proc/self/uid_map");
    };
    auto freeGid = [&](unsigned from) {
        return freeId(
            from, [](unsigned id) { return getgrgid(id) != nullptr; }, "/proc/self/gid_map");
    };
    const Ids player{freeUid(47100), freeGid(47100)};
    const Ids other{freeUid(player.uid + 1), freeGid(player.gid + 1)};
    const bool found = player.uid != 0 && player.gid != 0 && other.uid != 0 && other.gid != 0;
    EXPECT_TRUE(found) << "no unused uid and gid to run the saves as";
    return {player, other, found};
}

// In a child: becomes the player, with no other group.
void becomeThePlayer(const People& people)
{
    if (!people.rootPlants) return;
    if (setgroups(0, nullptr) != 0 || setgid(people.player.gid) != 0 || setuid(people.player.uid) != 0)
        std::_Exit(96);
    // Its /proc files stay its own, as they are for a program a user starts,
    // so that it can write its user namespace's maps.
    prctl(PR_SET_DUMPABLE, 1);
}

bool writeProcFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) close(fd);
    return written;
}

// In a child, as `unshare --user --map-current-user` does: a user namespace
// of its own that maps the player to itself and no one else, so that root's
// entries show as the kernel's overflow uid. False, with the reason on
// stderr, when the kernel does not allow it.
bool enterOwnNamespace()
{
    const std::string uid = std::to_string(geteuid());
    const std::string gid = std::to_string(getegid());
    if (unshare(CLONE_NEWUSER) != 0) {
        std::fprintf(stderr, "unshare(CLONE_NEWUSER): %s", std::strerror(errno));
        return false;
    }
    if (!writeProcFile("/proc/self/uid_map", uid + " " + uid + " 1\n") ||
        !writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/gid_map", gid + " " + gid + " 1\n")) {
        std::fprintf(stderr, "cannot map the player into the namespace: %s", std::strerror(errno));
        return false;
    }
    return true;
}

// The first of the ids outside that a keep-id namespace maps the ids inside
// other than the player's to, as /etc/subuid gives a user.
constexpr unsigned kSubordinate = 200000;
constexpr unsigned kNamespaceIds = 65536;

// The map of a keep-id namespace for the id (a uid or a gid) as "inside
// outside count" lines: the id to itself, every other id below 65536 to the
// subordinate ids. Whoever is not mapped, root outside included, shows as
// 65534, which is mapped: a real id inside.
std::string keepIdMap(unsigned id)
{
    return "0 " + std::to_string(kSubordinate) + " " + std::to_string(id) + "\n" + std::to_string(id) + " " +
           std::to_string(id) + " 1\n" + std::to_string(id + 1) + " " + std::to_string(kSubordinate + id) +
           " " + std::to_string(kNamespaceIds - id - 1) + "\n";
}

// In a child that is still root, as rootless podman's --userns=keep-id does
// for toolbox and distrobox: a grandchild enters a user namespace of its own,
// which the child maps from outside (keepIdMap), and becomes the player in
// it; only the grandchild returns. The child ends as the grandchild ends,
// with kNoNamespace and the reason on stderr when there is no namespace.
void enterKeepIdNamespace(const People& people)
{
    auto noNamespace = [](const char* what) {
        std::fprintf(stderr, "%s: %s", what, std::strerror(errno));
        std::_Exit(kNoNamespace);
    };
    if (people.player.uid >= kNamespaceIds || people.player.gid >= kNamespaceIds) {
        errno = ERANGE;
        noNamespace("the player's ids");
    }
    int ready[2];
    int go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) noNamespace("pipe");
    const pid_t inside = fork();
    if (inside < 0) noNamespace("fork");
    char byte = 0;
    if (inside == 0) {
        alarm(kLimitSeconds);
        if (unshare(CLONE_NEWUSER) != 0) noNamespace("unshare(CLONE_NEWUSER)");
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) std::_Exit(kNoNamespace);
        if (setgroups(0, nullptr) != 0 || setgid(people.player.gid) != 0 || setuid(people.player.uid) != 0)
            noNamespace("becoming the player in the namespace");
        return;
    }
    const std::string proc = "/proc/" + std::to_string(inside);
    if (read(ready[0], &byte, 1) != 1) noNamespace("the namespace's child");
    if (!writeProcFile((proc + "/uid_map").c_str(), keepIdMap(people.player.uid)) ||
        !writeProcFile((proc + "/gid_map").c_str(), keepIdMap(people.player.gid))) {
        kill(inside, SIGKILL);
        noNamespace("cannot write the namespace's maps");
    }
    if (write(go[1], &byte, 1) != 1) noNamespace("the namespace's child");
    int status = 0;
    waitpid(inside, &status, 0);
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 99);
}

// Every entry of a directory by name: its kind, permission bits and
// contents (a link's target, a file's bytes); a directory that cannot be
// listed, as by a loop of links, by why under the empty name.
std::map<std::string, std::string> entriesOf(const std::string& dir)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    std::filesystem::directory_iterator listing(dir, error);
    if (error) entries[""] = error.message();
    for (const auto& entry : listing) {
        const std::string path = entry.path().string();
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        std::string what;
        if (S_ISLNK(st.st_mode))
            what = "link to " + std::filesystem::read_symlink(path).string();
        else if (S_ISREG(st.st_mode))
            what = std::string("file ") + mode + " " + readFile(path);
        else if (S_ISDIR(st.st_mode))
            what = std::string("directory ") + mode;
        else
            what = std::string("other ") + mode;
        entries[entry.path().filename().string()] = what;
    }
    return entries;
}

mode_t currentUmask()
{
    mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Takes the lock beside the file as another game takes it while it saves.
bool lockTakenBeside(const std::string& file, corrivane::FileDescriptor& lock)
{
    std::string why;
    return corrivane::lockBeside(file.c_str(), lock, why);
}

// The process's open descriptors but the listing's own, each as "number ->
// what it is"; none when they cannot be listed.
std::set<std::string> openDescriptors()
{
    const std::string listing = "/proc/" + std::to_string(getpid()) + "/fd";
    std::set<std::string> open;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code gone;
        const std::string what = std::filesystem::read_symlink(entry.path(), gone).string();
        if (what != listing) open.insert(entry.path().filename().string() + " -> " + what);
    }
    return open;
}

// The cases plant through this, so it is open to them.
enum class Saving { kSettings, kTable };

// The user namespace a save runs in: the suite's own; one that maps the
// player alone, as `unshare --user --map-current-user` makes it; or one
// mapped as rootless containers map it (enterKeepIdNamespace).
enum class Namespace { kNone, kOwnUid, kKeepId };

class FileSafety : public PlainTest {
  public:
    using PlainTest::home;

    void SetUp() override
    {
        PlainTest::SetUp();
        // New files get 0666 less this, whatever the umask the suite runs
        // with: a mode that keeps no bit from being taken tells nothing.
        umaskBefore = umask(022);
        fileCalls() = FileCalls{};
        people = peopleOfThisRun();
        ours = {home};
        systems.clear();
        settingsHome = home;
        dir = home + "/.corrivane";
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
        elsewhere = tempDir();
        victim = tempDir() + "/victim";
        victimBytes = kVictimBytes;
        writeFile(victim, victimBytes);
    }

    void TearDown() override
    {
        heldLock = corrivane::FileDescriptor();
        umask(umaskBefore);
        PlainTest::TearDown();
    }

    std::string settings() const { return settingsHome + "/.corrivanerc"; }
    std::string table() const { return dir + "/highscore.4"; }

    // A fresh directory of the player's, once handed over.
    std::string tempDir()
    {
        const std::string made = makeTempDir();
        ours.push_back(made);
        return made;
    }

    // The entry (a link not followed) is someone else's.
    void giveAway(const std::string& path, uid_t to = 0) const
    {
        const Ids other = to == 0 ? people.other : Ids{to, to};
        ASSERT_EQ(lchown(path.c_str(), other.uid, other.gid), 0) << path;
    }

    // The entry that root made stays root's when the rest is handed over.
    void keepTheSystems(const std::string& path) { systems.insert(path); }

    // The case's account database: the player and whoever else, and groups.
    void useAccounts(std::vector<Accounts::Account> accounts, std::vector<Accounts::Group> groups) const
    {
        fileCalls().accounts.on = true;
        fileCalls().accounts.accounts = std::move(accounts);
        fileCalls().accounts.groups = std::move(groups);
    }

    // What root made for the case becomes the player's, as if the player
    // had made it: the owner, and root's group for the player's. What a case
    // gave someone else or keeps as the system's stays theirs.
    void handOver() const
    {
        if (!people.rootPlants) return;
        auto take = [&](const std::string& path) {
            struct stat st {};
            if (systems.count(path) != 0 || lstat(path.c_str(), &st) != 0 || st.st_uid != geteuid()) return;
            const gid_t group = st.st_gid == getegid() ? people.player.gid : st.st_gid;
            EXPECT_EQ(lchown(path.c_str(), people.player.uid, group), 0) << path;
        };
        for (const std::string& top : ours) {
            take(top);
            std::error_code error;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(top, error))
                take(entry.path().string());
        }
    }

    // Runs the save in a child as the player, under a time limit, in a user
    // namespace when asked: the exit status is 0 when it was made, 1 when
    // not, kNoNamespace when the kernel gave no namespace.
    ChildResult asThePlayer(const std::function<bool()>& save, Namespace ns = Namespace::kNone) const
    {
        return runInChild([&] {
            alarm(kLimitSeconds);
            if (ns == Namespace::kKeepId && people.rootPlants) {
                enterKeepIdNamespace(people);
            } else {
                becomeThePlayer(people);
                if (ns == Namespace::kOwnUid && !enterOwnNamespace()) std::_Exit(kNoNamespace);
            }
            std::exit(save() ? 0 : 1);
        });
    }

    // Why this machine gives the player no such user namespace, or "".
    std::string namespaceRefusal(Namespace ns) const
    {
        ChildResult r = asThePlayer([] { return true; }, ns);
        return r.status == 0 ? "" : r.err.empty() ? "status " + std::to_string(r.status) : r.err;
    }

    // One save as the game makes it: the settings record written back with a
    // change, or the high-score run's own steps for a total of 5000, from the
    // making of the directory on. True when it was made.
    bool saveAsTheGame(Saving saving) const
    {
        setenv("HOME", settingsHome.c_str(), 1);
        if (saving == Saving::kSettings) {
            Config config(nullptr);
            config.nrOfBalls = 5;
            return config.save() == 0;
        }
        makeHighscoreDirectory(dir.c_str());
        HighscoreSlots slots;
        fillDefaults(slots, 4);
        prepareTable(table().c_str(), slots);
        setName(slots[kPlaces], "planted");
        slots[kPlaces].score = 5000;
        return saveNewEntry(table().c_str(), 4, 5000, slots);
    }

    // The name of the new file that the next save of the file makes first;
    // the next `times` names tried are that one (-1: every name).
    static std::string nextTemporary(const std::string& file, int times = 1)
    {
        fileCalls().chosenNames = times;
        return file + kChosenEnd;
    }

    // The victim becomes a well-formed table, which a high-score save would
    // take in and write over when it got to it.
    void victimIsATable()
    {
        victimBytes = oldTable();
        writeFile(victim, victimBytes);
    }

    // A table of ten records of the given names and scores.
    static std::string tableOf(const std::vector<std::pair<std::string, int>>& rows)
    {
        std::string text = kTableHeader;
        for (const auto& [name, score] : rows) text += name + ";" + std::to_string(score) + ";\n";
        return text;
    }

    static std::string oldTable()
    {
        std::vector<std::pair<std::string, int>> rows;
        for (int i = 0; i < 10; ++i) rows.emplace_back("old" + std::to_string(i), 1000 - 50 * i);
        return tableOf(rows);
    }

    // The test holds the lock beside the file until the case ends, as
    // another game that never finishes its save would.
    void holdTheLockOf(const std::string& file)
    {
        ASSERT_TRUE(lockTakenBeside(file, heldLock)) << "cannot take the lock beside " << file;
    }

    People people{};
    std::string settingsHome;  // HOME for the settings file
    std::string dir;           // the high-score directory
    std::string elsewhere;     // a private directory of the player's, for files kept behind a link
    std::string victim;        // a file of the player's that a planted link points at
    std::string victimBytes;   // and what it holds

  private:
    std::vector<std::string> ours;       // the directories handed over to the player
    std::set<std::string> systems;       // entries that stay root's
    corrivane::FileDescriptor heldLock;  // a lock the case holds
    mode_t umaskBefore = 022;
};

// What a case needs that not every run has.
enum Needs : unsigned {
    kAnyRun = 0,
    kRoot = 1,             // plants an entry of someone else's or root's
    kUid65534Real = 2,     // uid 65534 is an account of the suite's system: every uid is mapped
    kOwnNamespace = 4,     // saves in a user namespace that maps the player alone
    kKeepIdNamespace = 8,  // saves in a user namespace mapped as rootless containers map it
    kAcl = 16,             // gives a directory an access ACL
};

// The namespace a case's needs ask for.
Namespace namespaceOf(unsigned needs)
{
    if ((needs & kKeepIdNamespace) != 0) return Namespace::kKeepId;
    return (needs & kOwnNamespace) != 0 ? Namespace::kOwnUid : Namespace::kNone;
}

// The access ACL of a directory as the kernel takes it (a version, then a
// tag, permissions and id for each entry): rwx for its owner, r-x for its
// group and others, the named entries given, and a mask of rwx, so that its
// group-write bit shows. Named entries are {tag, id}: 0x02 a user, 0x08 a
// group.
std::string aclWith(const std::vector<std::pair<uint16_t, uint32_t>>& named)
{
    std::string acl;
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xff);
    };
    auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
        put(tag, 2);
        put(perm, 2);
        put(id, 4);
    };
    constexpr uint32_t kNoId = 0xffffffff;
    put(2, 4);
    entry(0x01, 7, kNoId);  // the owner
    for (const auto& [tag, id] : named)
        if (tag == 0x02) entry(tag, 7, id);
    entry(0x04, 5, kNoId);  // the group
    for (const auto& [tag, id] : named)
        if (tag == 0x08) entry(tag, 7, id);
    entry(0x10, 7, kNoId);  // the mask
    entry(0x20, 5, kNoId);  // others
    return acl;
}

bool giveAcl(const std::string& path, const std::string& acl)
{
    return setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
}

struct Planted {
    const char* what;
    Saving saving;
    std::function<void(FileSafety&)> plant;
    bool saved;          // the save must succeed; else nothing may be written
    const char* reason;  // what stderr must say when nothing is saved
    unsigned needs = kAnyRun;
};

class PlantedEntries : public FileSafety {
  protected:
    // Why this run cannot run the case, or "".
    std::string cannotRun(unsigned needs)
    {
        if ((needs & kKeepIdNamespace) != 0 && !people.rootPlants)
            return "only root can map a user namespace as rootless containers map it";
        if ((needs & kRoot) != 0 && !people.rootPlants) return "only root can plant someone else's entries";
        if ((needs & kUid65534Real) != 0 && !mapsId(kNobody, "/proc/self/uid_map"))
            return "uid 65534 is not mapped here";
        if ((needs & kAcl) != 0 && !giveAcl(tempDir(), aclWith({})))
            return std::string("the file system keeps no ACLs: ") + std::strerror(errno);
        const Namespace ns = namespaceOf(needs);
        if (ns != Namespace::kNone) {
            if (refusals.count(ns) == 0) refusals[ns] = namespaceRefusal(ns);
            if (!refusals[ns].empty()) return "no user namespace: " + refusals[ns];
        }
        return "";
    }

    // Plants, hands the rest over to the player and saves as the game would,
    // as the player, under a time limit. Then checks what must hold.
    void check(const Planted& c)
    {
        SCOPED_TRACE(c.what);
        c.plant(*this);
        handOver();
        const std::string file = c.saving == Saving::kSettings ? settings() : table();
        const std::string place = c.saving == Saving::kSettings ? settingsHome : dir;
        auto placeBefore = entriesOf(place);
        auto elsewhereBefore = entriesOf(elsewhere);
        struct stat before {};
        const bool existed = stat(file.c_str(), &before) == 0;
        const std::string target = existed ? std::filesystem::canonical(file).string() : file;

        // Every descriptor the save opens is closed by its end, whether it
        // was made or not: a save left open says which, and ends the child
        // with its own status.
        constexpr int kDescriptorsLeft = 3;
        ChildResult r = asThePlayer(
            [&] {
                const std::set<std::string> openBefore = openDescriptors();
                const bool saved = saveAsTheGame(c.saving);
                const std::set<std::string> openAfter = openDescriptors();
                if (openBefore.empty() || openAfter.size() != openBefore.size()) {
                    std::cerr << openBefore.size() << " descriptors open before the save, "
                              << openAfter.size() << " after:";
                    for (const std::string& fd : openAfter)
                        if (openBefore.count(fd) == 0) std::cerr << " " << fd;
                    std::cerr << std::endl;
                    std::_Exit(kDescriptorsLeft);
                }
                return saved;
            },
            namespaceOf(c.needs));
        ASSERT_EQ(r.signal, 0) << "the save hung or crashed";
        ASSERT_NE(r.status, kDescriptorsLeft) << r.err;
        EXPECT_EQ(r.status, c.saved ? 0 : 1) << r.out << r.err;
        EXPECT_EQ(readFile(victim), victimBytes) << "the victim was written";

        auto placeAfter = entriesOf(place);
        auto elsewhereAfter = entriesOf(elsewhere);
        // Taking the lock may make the lock file, and nothing else is new.
        if (placeBefore.count("highscore.4.lock") == 0) placeAfter.erase("highscore.4.lock");
        if (!c.saved) {
            // A reason may name the directory the file is saved in as
            // "{place}", and the home as "{home}".
            std::string reason = c.reason;
            auto put = [&](const std::string& name, const std::string& path) {
                const size_t at = reason.find(name);
                if (at != std::string::npos) reason.replace(at, name.size(), path);
            };
            put("{place}", place);
            put("{home}", settingsHome);
            EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(file), std::string::npos) << "stderr names the file: " << r.err;
            EXPECT_EQ(placeAfter, placeBefore) << "nothing may be written";
            EXPECT_EQ(elsewhereAfter, elsewhereBefore) << "nothing may be written";
            return;
        }
        EXPECT_EQ(r.err, "");
        // The file, or the file its link leads to, is the player's and holds
        // the new bytes with the mode it had (less the write bits of group and
        // others for a file with other names; a new one gets that of a new
        // file); everything else is as it was, the link included.
        struct stat after {};
        ASSERT_EQ(lstat(target.c_str(), &after), 0);
        EXPECT_TRUE(S_ISREG(after.st_mode));
        EXPECT_EQ(after.st_uid, people.player.uid);
        EXPECT_EQ(after.st_mode & 07777, !existed               ? 0666 & ~currentUmask()
                                         : before.st_nlink == 1 ? before.st_mode & 07777
                                                                : before.st_mode & 0755);
        const std::string bytes = readFile(target);
        EXPECT_NE(bytes.find(c.saving == Saving::kSettings ? "NrOfBalls = 5" : "planted;5000;"),
                  std::string::npos)
            << bytes;
        for (auto* entries : {&placeBefore, &placeAfter, &elsewhereBefore, &elsewhereAfter}) {
            entries->erase(std::filesystem::path(target).filename().string());
        }
        EXPECT_EQ(placeAfter, placeBefore);
        EXPECT_EQ(elsewhereAfter, elsewhereBefore);
    }

  private:
    std::map<Namespace, std::string> refusals;  // why each namespace cannot be had here, or ""
};

void makeFifo(const std::string& path)
{
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
}

void makeLink(const std::string& target, const std::string& path)
{
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
}

void makeFile(const std::string& path, const std::string& bytes, mode_t mode)
{
    writeFile(path, bytes);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

void makeDir(const std::string& path, mode_t mode)
{
    ASSERT_EQ(mkdir(path.c_str(), mode), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);  // whatever the umask
}

// The high-score directory becomes the player's own link to the target.
void dirIsALinkTo(FileSafety& f, const std::string& target)
{
    ASSERT_EQ(rmdir(f.dir.c_str()), 0);
    makeLink(target, f.dir);
}

// The table is the first of a chain of the player's links, `links` in all,
// that ends at a table kept elsewhere.
void tableAtTheEndOfLinks(FileSafety& f, int links)
{
    std::string next = f.elsewhere + "/scores";
    makeFile(next, FileSafety::oldTable(), 0644);
    for (int i = links - 1; i > 0; --i) {
        const std::string link = f.elsewhere + "/link" + std::to_string(i);
        makeLink(next, link);
        next = link;
    }
    makeLink(next, f.table());
}

// The high-score directory, with a table in it, moves into a directory of
// its own in the home, on the way to it; that directory, which the case
// gives away, is returned.
std::string wayThrough(FileSafety& f)
{
    const std::string way = f.home + "/theirs";
    makeDir(way, 0755);
    makeDir(way + "/.corrivane", 0700);
    f.dir = way + "/.corrivane";
    makeFile(f.table(), FileSafety::oldTable(), 0644);
    return way;
}

// Who holds the player's group, in the case's own account database.
enum class GroupHolds {
    kThePlayerByPrimaryGroup,   // the player's own group, no one listed: a private group
    kThePlayerByList,           // the player's primary group is another; this one lists the player alone
    kAnotherAccountToo,         // it is someone else's primary group as well
    kAnotherListedMember,       // it lists someone else
    kNoOne,                     // no account has it, and it lists no one
    kUnknownGroup,              // the system does not know it
    kUnknownAfterListingFails,  // a private group, but the account list ends in an error
    kUnknownAfterLookupFails    // a private group, but looking it up fails
};

// The home and the high-score directory may be written by the player's
// group (0775, as with user private groups and umask 002, or the mode
// given), and the group holds whom the case says.
void groupMayWrite(FileSafety& f, GroupHolds holds, mode_t mode = 0775)
{
    const Ids player = f.people.player;
    const uid_t someone = player.uid + 100;
    const gid_t elsewhereGroup = player.gid + 100;
    std::vector<Accounts::Account> accounts = {{"player", player.uid, player.gid}};
    std::vector<Accounts::Group> groups = {{player.gid, {}}};
    switch (holds) {
        case GroupHolds::kThePlayerByPrimaryGroup: break;
        case GroupHolds::kThePlayerByList:
            accounts[0].gid = elsewhereGroup;
            groups[0].members = {"player"};
            break;
        case GroupHolds::kAnotherAccountToo: accounts.push_back({"someone", someone, player.gid}); break;
        case GroupHolds::kAnotherListedMember:
            accounts.push_back({"someone", someone, elsewhereGroup});
            groups[0].members = {"someone"};
            break;
        case GroupHolds::kNoOne: accounts[0].gid = elsewhereGroup; break;
        case GroupHolds::kUnknownGroup: groups.clear(); break;
        case GroupHolds::kUnknownAfterListingFails: break;
        case GroupHolds::kUnknownAfterLookupFails: break;
    }
    f.useAccounts(accounts, groups);
    if (holds == GroupHolds::kUnknownAfterListingFails) fileCalls().accounts.listingError = EIO;
    if (holds == GroupHolds::kUnknownAfterLookupFails) fileCalls().accounts.groupError = EIO;
    makeFile(f.table(), FileSafety::oldTable(), 0644);
    ASSERT_EQ(chmod(f.home.c_str(), mode), 0);
    ASSERT_EQ(chmod(f.dir.c_str(), mode), 0);
}

// A directory of root's that anyone may write, with the sticky bit, as /tmp.
std::string sharedDirOfTheSystems(FileSafety& f)
{
    const std::string shared = f.tempDir();
    EXPECT_EQ(chmod(shared.c_str(), 01777), 0);
    f.keepTheSystems(shared);
    return shared;
}

// The home (HOME) becomes "<above>/player" in the fixture's home, with the
// high-score directory in it; the directory above it is returned.
std::string homeBelow(FileSafety& f, const std::string& above)
{
    const std::string aboveHome = f.home + "/" + above;
    makeDir(aboveHome, 0755);
    f.settingsHome = aboveHome + "/player";
    makeDir(f.settingsHome, 0755);
    f.dir = f.settingsHome + "/.corrivane";
    makeDir(f.dir, 0700);
    return aboveHome;
}

// A table, and beside it a lock file that anyone may write, whose path is
// returned.
std::string lockOpenToAll(FileSafety& f)
{
    makeFile(f.table(), FileSafety::oldTable(), 0644);
    makeFile(f.table() + ".lock", "", 0666);
    return f.table() + ".lock";
}

// The home is reached through a link of root's, as "/home -> var/home" is on
// image-based desktops: HOME is "homes/player", through the link "homes" to
// "var", or, when `homeIsTheLink`, the link "player" to "var/player" itself.
void homeThroughALinkOfRoots(FileSafety& f, bool homeIsTheLink)
{
    const std::string real = homeBelow(f, "var") + "/player";
    const std::string link = f.home + (homeIsTheLink ? "/player" : "/homes");
    makeLink(homeIsTheLink ? real : f.home + "/var", link);
    f.keepTheSystems(link);
    f.settingsHome = homeIsTheLink ? link : link + "/player";
    f.dir = f.settingsHome + "/.corrivane";
}

// Someone else's link to a private directory of the player's, in a directory
// of root's above the home that anyone may write, with the sticky bit (as
// /tmp); the table is the player's link through it.
void theirLinkAboveTheHome(FileSafety& f)
{
    const std::string above = homeBelow(f, "shared");
    ASSERT_EQ(chmod(above.c_str(), 01777), 0);
    f.keepTheSystems(above);
    f.victim = f.elsewhere + "/highscore.4";
    f.victimIsATable();
    makeLink(f.elsewhere, above + "/theirs");
    f.giveAway(above + "/theirs");
    makeLink(above + "/theirs/highscore.4", f.table());
}

// The table is the player's link to a table of the player's kept outside
// the home, in a directory of its own in a directory of someone else's, who
// could swap that directory for another.
void theirWayToATarget(FileSafety& f)
{
    const std::string theirs = f.tempDir() + "/theirs";
    makeDir(theirs, 0755);
    makeDir(theirs + "/kept", 0700);
    f.victim = theirs + "/kept/highscore.4";
    f.victimIsATable();
    makeLink(f.victim, f.table());
    f.giveAway(theirs);
}

TEST_F(PlantedEntries, WhateverIsPlantedNothingBlocksAndNothingElseIsWritten)
{
    const std::string oldSettings = "# kept\nNrOfBalls = 3\n";
    const std::string longLine =
        kTableHeader + std::string(200, 'x') + "\n" + oldTable().substr(kTableHeader.size());
    const Planted cases[] = {
        // The settings file, in the home directory.
        {"a link to a victim at the settings file's next temporary name", Saving::kSettings,
         [](FileSafety& f) { makeLink(f.victim, FileSafety::nextTemporary(f.settings())); }, true, ""},
        {"a stale read-only file at the settings file's next temporary name", Saving::kSettings,
         [](FileSafety& f) { makeFile(FileSafety::nextTemporary(f.settings()), "stale", 0444); }, true, ""},
        {"a FIFO as the settings file", Saving::kSettings, [](FileSafety& f) { makeFifo(f.settings()); },
         false, "is a FIFO"},
        {"a directory as the settings file", Saving::kSettings,
         [](FileSafety& f) { ASSERT_EQ(mkdir(f.settings().c_str(), 0700), 0); }, false, "is a directory"},
        {"a link to a victim as the settings file, in a home others may write", Saving::kSettings,
         [](FileSafety& f) {
             makeLink(f.victim, f.settings());
             ASSERT_EQ(chmod(f.home.c_str(), 0777), 0);
         },
         false, "may be written by others"},
        {"a home others may write, with the table below it", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             ASSERT_EQ(chmod(f.home.c_str(), 0777), 0);
         },
         false, "the directory {home} may be written by others"},
        {"a link to the home as the settings file", Saving::kSettings,
         [](FileSafety& f) { makeLink(".", f.settings()); }, false,
         "the file it links to, {home}, is a directory"},
        {"a settings file the player may not write", Saving::kSettings,
         [&](FileSafety& f) { makeFile(f.settings(), oldSettings, 0444); }, false, "it may not be written"},
        {"a 0600 settings file", Saving::kSettings,
         [&](FileSafety& f) { makeFile(f.settings(), oldSettings, 0600); }, true, ""},
        {"a settings file kept elsewhere behind a link", Saving::kSettings,
         [&](FileSafety& f) {
             makeFile(f.elsewhere + "/settings", oldSettings, 0640);
             makeLink(f.elsewhere + "/settings", f.settings());
         },
         true, ""},
        // The high-score table, in its directory.
        {"a link to a victim at the table's next temporary name, before the first save", Saving::kTable,
         [](FileSafety& f) { makeLink(f.victim, FileSafety::nextTemporary(f.table())); }, true, ""},
        {"a link to a victim at the table's next temporary name", Saving::kTable,
         [](FileSafety& f) {
             f.victimIsATable();
             makeFile(f.table(), oldTable(), 0600);
             makeLink(f.victim, FileSafety::nextTemporary(f.table()));
         },
         true, ""},
        {"a FIFO at the table's next temporary name", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             makeFifo(FileSafety::nextTemporary(f.table()));
         },
         true, ""},
        {"a directory at the table's next temporary name", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             makeDir(FileSafety::nextTemporary(f.table()), 0700);
         },
         true, ""},
        {"a file at every temporary name the save tries", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             makeFile(FileSafety::nextTemporary(f.table(), -1), "taken", 0600);
         },
         false, "no free name for a new file in "},
        {"a link at the lock file's name, to a file not yet there", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             makeLink(f.elsewhere + "/made-through-the-lock", f.table() + ".lock");
         },
         false, "cannot open the lock file"},
        {"a FIFO as the table", Saving::kTable, [](FileSafety& f) { makeFifo(f.table()); }, false,
         "is a FIFO"},
        {"a FIFO as the lock file", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             makeFifo(f.table() + ".lock");
         },
         false, "is a FIFO"},
        // The table is there, so only the save after the name entry takes the
        // lock; it gives up after its few seconds, and never hangs.
        {"a lock another game holds all along", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             f.holdTheLockOf(f.table());
         },
         false, ".lock: another game holds it"},
        {"a directory as the table", Saving::kTable,
         [](FileSafety& f) { ASSERT_EQ(mkdir(f.table().c_str(), 0700), 0); }, false, "is a directory"},
        {"a link to a victim as the table, in a directory others may write", Saving::kTable,
         [](FileSafety& f) {
             makeLink(f.victim, f.table());
             ASSERT_EQ(chmod(f.dir.c_str(), 0777), 0);
         },
         false, "may be written by others"},
        {"a table in a directory others may write, with the sticky bit", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             ASSERT_EQ(chmod(f.dir.c_str(), 01777), 0);
         },
         true, ""},
        // Someone who may write the shared directory links a file of the
        // player's that is open to all at the table's name: the new table
        // keeps none of its write bits for others, and their name keeps the
        // old.
        {"a hard link to another file of the player's as the table, in a shared high-score directory",
         Saving::kTable,
         [](FileSafety& f) {
             ASSERT_EQ(chmod(f.dir.c_str(), 01777), 0);
             f.victimIsATable();
             ASSERT_EQ(chmod(f.victim.c_str(), 0666), 0);
             ASSERT_EQ(link(f.victim.c_str(), f.table().c_str()), 0);
         },
         true, ""},
        // The player's own backup of a private table, as a second name: the
        // new table is no more open than the old, and the backup keeps the
        // old contents.
        {"a 0600 table with the player's backup as a second name", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0600);
             ASSERT_EQ(link(f.table().c_str(), (f.dir + "/highscore.4.bak").c_str()), 0);
         },
         true, ""},
        {"a home the player may not write, with no high-score directory yet", Saving::kTable,
         [](FileSafety& f) {
             ASSERT_EQ(rmdir(f.dir.c_str()), 0);
             ASSERT_EQ(chmod(f.home.c_str(), 0555), 0);
         },
         false, ".corrivane: Permission denied"},
        // The player's high-score directory kept in a shared directory, behind
        // a link: someone else who may write there swaps it for a link to a
        // private directory of the player's, which must not be written.
        {"a high-score directory in a shared directory others may write, swapped for a link", Saving::kTable,
         [](FileSafety& f) {
             const std::string shared = f.tempDir();
             makeDir(shared + "/scores", 0700);
             ASSERT_EQ(chmod(shared.c_str(), 0777), 0);
             dirIsALinkTo(f, shared + "/scores");
             ASSERT_EQ(rename((shared + "/scores").c_str(), (shared + "/old").c_str()), 0);
             makeLink(f.elsewhere, shared + "/scores");
             f.victim = f.elsewhere + "/highscore.4";
             f.victimIsATable();
         },
         false, "may be written by others"},
        {"a high-score directory in a shared directory with the sticky bit, behind a link", Saving::kTable,
         [](FileSafety& f) {
             const std::string shared = f.tempDir();
             makeDir(shared + "/scores", 0700);
             makeFile(shared + "/scores/highscore.4", oldTable(), 0644);
             ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
             dirIsALinkTo(f, shared + "/scores");
         },
         true, ""},
        {"a loop of links as the high-score directory", Saving::kTable,
         [](FileSafety& f) {
             ASSERT_EQ(rmdir(f.dir.c_str()), 0);
             makeLink(f.home + "/around", f.dir);
             makeLink(".corrivane/", f.home + "/around");
         },
         false, "too many links lead to"},
        {"a table at the end of 16 links", Saving::kTable, [](FileSafety& f) { tableAtTheEndOfLinks(f, 16); },
         true, ""},
        {"a table at the end of 17 links", Saving::kTable, [](FileSafety& f) { tableAtTheEndOfLinks(f, 17); },
         false, "too many links lead to"},
        {"a table kept in a private directory behind a link", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.elsewhere + "/scores", oldTable(), 0640);
             makeLink(f.elsewhere + "/scores", f.table());
         },
         true, ""},
        {"a table the player may not write", Saving::kTable,
         [](FileSafety& f) { makeFile(f.table(), oldTable(), 0444); }, false, "it may not be written"},
        {"a 0600 table", Saving::kTable, [](FileSafety& f) { makeFile(f.table(), oldTable(), 0600); }, true,
         ""},
        {"a 0640 table", Saving::kTable, [](FileSafety& f) { makeFile(f.table(), oldTable(), 0640); }, true,
         ""},
        {"a line too long above ten records", Saving::kTable,
         [&](FileSafety& f) { makeFile(f.table(), longLine, 0644); }, false,
         "line 6 is longer than 127 characters"},
        // What is at the file's name cannot be looked up: no new file is put
        // over an entry the save never saw.
        {"a settings file whose name cannot be looked up", Saving::kSettings,
         [&](FileSafety& f) {
             makeFile(f.settings(), oldSettings, 0644);
             fileCalls().failLookup = ".corrivanerc";
         },
         false, "cannot look at {home}/.corrivanerc: Input/output error"},
        {"a table whose name cannot be looked up", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             fileCalls().failLookup = "highscore.4";
         },
         false, "cannot look at {place}/highscore.4: Input/output error"},
        {"a home the player may not write, with a settings file in it", Saving::kSettings,
         [&](FileSafety& f) {
             makeFile(f.settings(), oldSettings, 0644);
             ASSERT_EQ(chmod(f.home.c_str(), 0555), 0);
         },
         false, "cannot make a new file in {place}: Permission denied"},

        // A home and a high-score directory that the player's group may
        // write (0775): saved in where the group holds the player alone.
        {"a private group's home", Saving::kSettings,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kThePlayerByPrimaryGroup); }, true, ""},
        {"a private group's high-score directory", Saving::kTable,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kThePlayerByPrimaryGroup); }, true, ""},
        {"a high-score directory of a group that lists the player alone", Saving::kTable,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kThePlayerByList); }, true, ""},
        {"a private group's home that others may write too", Saving::kSettings,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kThePlayerByPrimaryGroup, 0777); }, false,
         "may be written by others"},
        {"a home of a group that is someone else's primary group too", Saving::kSettings,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kAnotherAccountToo); }, false,
         "may be written by others"},
        {"a high-score directory of a group that is someone else's primary group too", Saving::kTable,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kAnotherAccountToo); }, false,
         "may be written by others"},
        {"a high-score directory of a group that lists someone else", Saving::kTable,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kAnotherListedMember); }, false,
         "may be written by others"},
        {"a high-score directory of a group with no member", Saving::kTable,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kNoOne); }, false, "may be written by others"},
        {"a high-score directory of a group the system does not know", Saving::kTable,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kUnknownGroup); }, false,
         "may be written by others"},
        {"a private group's high-score directory, with an account list that ends in an error", Saving::kTable,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kUnknownAfterListingFails); }, false,
         "may be written by others"},
        {"a private group's high-score directory that cannot be looked up", Saving::kTable,
         [](FileSafety& f) { groupMayWrite(f, GroupHolds::kUnknownAfterLookupFails); }, false,
         "may be written by others"},
        // An access ACL that names a user or a group shows its mask as the
        // group's bits: those it names may write, whatever the group holds.
        {"a private group's home whose ACL names another user", Saving::kSettings,
         [](FileSafety& f) {
             groupMayWrite(f, GroupHolds::kThePlayerByPrimaryGroup, 0755);
             ASSERT_TRUE(giveAcl(f.home, aclWith({{0x02, f.people.player.uid + 1}})));
         },
         false, "may be written by others", kAcl},
        {"a private group's home whose ACL names another group", Saving::kSettings,
         [](FileSafety& f) {
             groupMayWrite(f, GroupHolds::kThePlayerByPrimaryGroup, 0755);
             ASSERT_TRUE(giveAcl(f.home, aclWith({{0x08, f.people.player.gid + 1}})));
         },
         false, "may be written by others", kAcl},
        {"a private group's home whose ACL cannot be read", Saving::kSettings,
         [](FileSafety& f) {
             groupMayWrite(f, GroupHolds::kThePlayerByPrimaryGroup);
             fileCalls().failAclRead = true;
         },
         false, "may be written by others"},
        {"a private group's home whose ACL names no one", Saving::kSettings,
         [](FileSafety& f) {
             groupMayWrite(f, GroupHolds::kThePlayerByPrimaryGroup, 0755);
             ASSERT_TRUE(giveAcl(f.home, aclWith({})));
         },
         true, "", kAcl},

        // Someone else's entries: links and directories on the way to the
        // file, at its name, on the way to its directory or in a link's
        // target are not followed or looked in, and someone else's file is
        // not replaced. Each victim is a well-formed table, which the save
        // would take in and write over if it got to it.
        {"a high-score directory that belongs to someone else", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             f.giveAway(f.dir);
             ASSERT_EQ(chmod(f.dir.c_str(), 0755), 0);
         },
         false, "the directory {place} belongs to someone else", kRoot},
        {"a link of someone else's as the table, to a victim", Saving::kTable,
         [](FileSafety& f) {
             f.victimIsATable();
             makeLink(f.victim, f.table());
             f.giveAway(f.table());
         },
         false, "is a link that belongs to someone else", kRoot},
        {"a link of someone else's as the high-score directory", Saving::kTable,
         [](FileSafety& f) {
             f.victim = f.elsewhere + "/highscore.4";
             f.victimIsATable();
             dirIsALinkTo(f, f.elsewhere);
             f.giveAway(f.dir);
         },
         false, "is a link that belongs to someone else", kRoot},
        {"a link of someone else's on the way to the high-score directory", Saving::kTable,
         [](FileSafety& f) {
             makeDir(f.elsewhere + "/.corrivane", 0700);
             f.victim = f.elsewhere + "/.corrivane/highscore.4";
             f.victimIsATable();
             makeLink(f.elsewhere, f.home + "/via");
             f.giveAway(f.home + "/via");
             f.dir = f.home + "/via/.corrivane";
         },
         false, "is a link that belongs to someone else", kRoot},
        {"a link of someone else's on the way to a high-score directory not yet made", Saving::kTable,
         [](FileSafety& f) {
             makeLink(f.elsewhere, f.home + "/via");
             f.giveAway(f.home + "/via");
             f.dir = f.home + "/via/.corrivane";
         },
         false, "is a link that belongs to someone else", kRoot},
        {"a link of someone else's in a chain of links from the table", Saving::kTable,
         [](FileSafety& f) {
             f.victimIsATable();
             makeLink(f.victim, f.elsewhere + "/next");
             f.giveAway(f.elsewhere + "/next");
             makeLink(f.elsewhere + "/next", f.table());
         },
         false, "is a link that belongs to someone else", kRoot},
        // The table is the player's link to a file in someone else's
        // directory, who swaps that directory for a link into the player's
        // home.
        {"a directory in a link's target swapped for a link of someone else's", Saving::kTable,
         [](FileSafety& f) {
             const std::string shared = f.tempDir();
             makeDir(f.home + "/private", 0700);
             f.victim = f.home + "/private/highscore.4";
             f.victimIsATable();
             makeLink(shared + "/alice/private/highscore.4", f.table());
             makeLink(f.home, shared + "/alice");
             f.giveAway(shared + "/alice");
         },
         false, "is a link that belongs to someone else", kRoot},
        // HOME is reached as the player's shell reaches it, through whatever
        // link: nothing on the way to the home is judged.
        {"a HOME ending in a slash, at a link of someone else's", Saving::kSettings,
         [](FileSafety& f) {
             makeLink(f.elsewhere, f.home + "/via");
             f.giveAway(f.home + "/via");
             f.settingsHome = f.home + "/via/";
         },
         true, "", kRoot},
        {"a link of root's on the way", Saving::kTable,
         [](FileSafety& f) {
             makeLink(f.home, f.home + "/via");
             f.keepTheSystems(f.home + "/via");
             f.dir = f.home + "/via/.corrivane";
         },
         true, "", kRoot},
        {"a directory of someone else's on the way to the high-score directory", Saving::kTable,
         [](FileSafety& f) { f.giveAway(wayThrough(f)); }, false, "/theirs belongs to someone else", kRoot},
        {"a directory of someone else's in the player's group, on the way", Saving::kTable,
         [](FileSafety& f) {
             ASSERT_EQ(chown(wayThrough(f).c_str(), f.people.other.uid, f.people.player.gid), 0);
         },
         false, "/theirs belongs to someone else", kRoot},
        {"the player's high-score directory in someone else's group", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0644);
             ASSERT_EQ(chown(f.dir.c_str(), static_cast<uid_t>(-1), f.people.other.gid), 0);
             ASSERT_EQ(chmod(f.dir.c_str(), 0755), 0);
         },
         true, "", kRoot},
        {"a directory of uid 65534 on the way, where that is an account", Saving::kTable,
         [](FileSafety& f) { f.giveAway(wayThrough(f), kNobody); }, false, "/theirs belongs to someone else",
         kRoot | kUid65534Real},
        // A home of root's that the player may write in, as /tmp: the file is
        // made only in a directory of the player's own.
        {"a home of root's that anyone may write, with the sticky bit", Saving::kSettings,
         [](FileSafety& f) { f.settingsHome = sharedDirOfTheSystems(f); }, false, "the directory {place} belongs to someone else",
         kRoot},
        {"a high-score directory of root's that anyone may write, with the sticky bit", Saving::kTable,
         [](FileSafety& f) {
             f.dir = sharedDirOfTheSystems(f);
             makeFile(f.table(), oldTable(), 0644);
         },
         false, "the directory {place} belongs to someone else", kRoot},
        {"a lock file of someone else's", Saving::kTable,
         [](FileSafety& f) { f.giveAway(lockOpenToAll(f)); }, false, ".lock belongs to someone else", kRoot},
        // A file of root's, open to all, in the player's directory is not the
        // player's: it stays as it was.
        {"a settings file of root's that anyone may write", Saving::kSettings,
         [&](FileSafety& f) {
             makeFile(f.settings(), oldSettings, 0666);
             f.keepTheSystems(f.settings());
         },
         false, "it belongs to someone else", kRoot},
        {"a table of root's that anyone may write", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0666);
             f.keepTheSystems(f.table());
         },
         false, "it belongs to someone else", kRoot},
        {"a lock file of root's that anyone may write", Saving::kTable,
         [](FileSafety& f) { f.keepTheSystems(lockOpenToAll(f)); }, false, ".lock belongs to someone else",
         kRoot},
        // In a directory others may write with the sticky bit, someone else
        // plants the file itself, open to all: it stays theirs, as it was.
        {"a table of someone else's in a shared high-score directory", Saving::kTable,
         [](FileSafety& f) {
             ASSERT_EQ(chmod(f.dir.c_str(), 01777), 0);
             makeFile(f.table(), oldTable(), 0666);
             f.giveAway(f.table());
         },
         false, "it belongs to someone else", kRoot},
        {"a settings file of someone else's in a shared home", Saving::kSettings,
         [&](FileSafety& f) {
             ASSERT_EQ(chmod(f.home.c_str(), 01777), 0);
             makeFile(f.settings(), oldSettings, 0666);
             f.giveAway(f.settings());
         },
         false, "it belongs to someone else", kRoot},
        {"a table of someone else's in the player's group, in a shared high-score directory", Saving::kTable,
         [](FileSafety& f) {
             ASSERT_EQ(chmod(f.dir.c_str(), 01777), 0);
             makeFile(f.table(), oldTable(), 0666);
             ASSERT_EQ(chown(f.table().c_str(), f.people.other.uid, f.people.player.gid), 0);
         },
         false, "it belongs to someone else", kRoot},
        {"the player's table in someone else's group", Saving::kTable,
         [](FileSafety& f) {
             makeFile(f.table(), oldTable(), 0604);
             ASSERT_EQ(chown(f.table().c_str(), static_cast<uid_t>(-1), f.people.other.gid), 0);
         },
         true, "", kRoot},
        {"a file of someone else's behind the player's link", Saving::kTable,
         [](FileSafety& f) {
             const std::string shared = f.tempDir();
             ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
             makeFile(shared + "/scores", oldTable(), 0666);
             f.giveAway(shared + "/scores");
             makeLink(shared + "/scores", f.table());
         },
         false, "/scores, belongs to someone else", kRoot},

        // The home lies in a directory that is someone else's or that others
        // may write: whoever may write there could replace the home itself,
        // so the directories above the home are not judged. The home, what
        // is below it, every link, and the directories on the way to a
        // link's target elsewhere are.
        {"a home in a directory of someone else's", Saving::kSettings,
         [](FileSafety& f) { f.giveAway(homeBelow(f, "theirs")); }, true, "", kRoot},
        {"a high-score directory in a home in a directory of someone else's", Saving::kTable,
         [](FileSafety& f) { f.giveAway(homeBelow(f, "theirs")); }, true, "", kRoot},
        {"a home in a directory others may write", Saving::kSettings,
         [](FileSafety& f) { ASSERT_EQ(chmod(homeBelow(f, "open").c_str(), 0777), 0); }, true, ""},
        {"a table behind a link that names its way from \"/\" through a directory of someone else's above "
         "the home",
         Saving::kTable,
         [](FileSafety& f) {
             f.giveAway(homeBelow(f, "theirs"));
             makeDir(f.settingsHome + "/kept", 0700);
             makeFile(f.settingsHome + "/kept/scores", oldTable(), 0644);
             makeLink(f.settingsHome + "/kept/scores", f.table());
         },
         true, "", kRoot},
        {"a link of someone else's in a directory above the home", Saving::kTable,
         [](FileSafety& f) {
             const std::string above = homeBelow(f, "above");
             f.victim = f.elsewhere + "/highscore.4";
             f.victimIsATable();
             makeLink(f.elsewhere, above + "/theirs");
             f.giveAway(above + "/theirs");
             makeLink(above + "/theirs/highscore.4", f.table());
         },
         false, "is a link that belongs to someone else", kRoot},
        {"a link of someone else's in a shared directory above the home, reached through the player's link",
         Saving::kTable, [](FileSafety& f) { theirLinkAboveTheHome(f); }, false,
         "is a link that belongs to someone else", kRoot},
        {"a home that others may write, below a directory of the player's", Saving::kSettings,
         [](FileSafety& f) {
             homeBelow(f, "mine");
             ASSERT_EQ(chmod(f.settingsHome.c_str(), 0777), 0);
         },
         false, "may be written by others"},
        {"a directory of someone else's on the way to a link's target outside the home", Saving::kTable,
         [](FileSafety& f) { theirWayToATarget(f); }, false, "/theirs belongs to someone else", kRoot},
        // The game's files lie beside their links: a link at a file's name,
        // the first or one it leads to, lies in a directory of the player's
        // own.
        {"a link of root's at the end of the table's link, in a directory of root's", Saving::kTable,
         [](FileSafety& f) {
             const std::string roots = f.home + "/roots";
             makeDir(roots, 0755);
             f.keepTheSystems(roots);
             makeFile(f.elsewhere + "/scores", oldTable(), 0644);
             makeLink(f.elsewhere + "/scores", roots + "/scores");
             f.keepTheSystems(roots + "/scores");
             makeLink(roots + "/scores", f.table());
         },
         false, "/roots belongs to someone else", kRoot},
        // Above the home only a name is looked up: a file is made only in a
        // directory of the player's own.
        {"a table behind a link to a directory of root's above the home that anyone may write, with the "
         "sticky bit",
         Saving::kTable,
         [](FileSafety& f) {
             const std::string above = homeBelow(f, "shared");
             ASSERT_EQ(chmod(above.c_str(), 01777), 0);
             f.keepTheSystems(above);
             makeFile(above + "/scores", oldTable(), 0644);
             makeLink(above + "/scores", f.table());
         },
         false, "/shared belongs to someone else", kRoot},

        // In a user namespace that maps the player alone, root's "/" and
        // "/tmp" show as the kernel's overflow uid, 65534, as does everyone
        // else's entry.
        {"settings in a user namespace of the player's own", Saving::kSettings, [](FileSafety&) {}, true, "",
         kOwnNamespace},
        {"a table in a user namespace of the player's own", Saving::kTable,
         [](FileSafety& f) { makeFile(f.table(), oldTable(), 0644); }, true, "", kOwnNamespace},
        {"in a user namespace, a home of root's that anyone may write, with the sticky bit",
         Saving::kSettings, [](FileSafety& f) { f.settingsHome = sharedDirOfTheSystems(f); }, false,
         "the directory {place} belongs to someone else", kRoot | kOwnNamespace},
        {"in a user namespace, a directory of root's below the home", Saving::kTable,
         [](FileSafety& f) {
             makeDir(f.home + "/shared", 0755);
             f.keepTheSystems(f.home + "/shared");
             makeDir(f.home + "/shared/.corrivane", 0700);
             f.dir = f.home + "/shared/.corrivane";
         },
         false, "/shared belongs to someone else", kRoot | kOwnNamespace},
        {"in a user namespace, a link of root's on the way", Saving::kTable,
         [](FileSafety& f) {
             makeLink(f.home, f.home + "/via");
             f.keepTheSystems(f.home + "/via");
             f.dir = f.home + "/via/.corrivane";
         },
         false, "is a link that belongs to someone else", kRoot | kOwnNamespace},
        {"in a user namespace, a HOME that is not there", Saving::kSettings,
         [](FileSafety& f) { f.settingsHome = f.home + "/missing"; }, false,
         "cannot open the directory {place}: No such file or directory", kOwnNamespace},
        {"in a user namespace, a directory of someone else's on the way to a link's target outside the home",
         Saving::kTable, [](FileSafety& f) { theirWayToATarget(f); }, false, "/theirs belongs to someone else",
         kRoot | kOwnNamespace},

        // In a user namespace mapped as rootless containers map it (toolbox,
        // distrobox, podman --userns=keep-id), 65534 is an id inside, and
        // root's "/" and "/tmp" show as its.
        {"settings in a keep-id user namespace", Saving::kSettings, [](FileSafety&) {}, true, "",
         kRoot | kKeepIdNamespace},
        {"a table in a keep-id user namespace", Saving::kTable,
         [](FileSafety& f) { makeFile(f.table(), oldTable(), 0644); }, true, "", kRoot | kKeepIdNamespace},
        {"in a keep-id user namespace, a link of someone else's as the table", Saving::kTable,
         [](FileSafety& f) {
             f.victimIsATable();
             makeLink(f.victim, f.table());
             f.giveAway(f.table());
         },
         false, "is a link that belongs to someone else", kRoot | kKeepIdNamespace},
        {"in a keep-id user namespace, a directory of someone else's on the way to a link's target outside "
         "the home",
         Saving::kTable, [](FileSafety& f) { theirWayToATarget(f); }, false, "/theirs belongs to someone else",
         kRoot | kKeepIdNamespace},
        {"in a keep-id user namespace, a home in a directory of someone else's", Saving::kSettings,
         [](FileSafety& f) { f.giveAway(homeBelow(f, "theirs")); }, true, "", kRoot | kKeepIdNamespace},
        // There root's links show as 65534's too; the way to the home is the
        // kernel's, as the shell's, but a link below it is judged, and so is
        // every link on the way to a link's target, whoever 65534 stands for.
        {"in a keep-id user namespace, a home reached through a link of root's", Saving::kTable,
         [](FileSafety& f) { homeThroughALinkOfRoots(f, false); }, true, "", kRoot | kKeepIdNamespace},
        {"in a keep-id user namespace, a HOME that is a link of root's", Saving::kSettings,
         [](FileSafety& f) { homeThroughALinkOfRoots(f, true); }, true, "", kRoot | kKeepIdNamespace},
        {"in a keep-id user namespace, a link of someone else's in a shared directory above the home, "
         "reached through the player's link",
         Saving::kTable, [](FileSafety& f) { theirLinkAboveTheHome(f); }, false,
         "is a link that belongs to someone else", kRoot | kKeepIdNamespace},
    };
    std::string notRun;
    for (const Planted& c : cases) {
        const std::string why = cannotRun(c.needs);
        if (why.empty())
            check(c);
        else
            notRun += std::string("\n  ") + c.what + ": " + why;
        // A fresh home for the next case.
        TearDown();
        SetUp();
    }
    if (!notRun.empty()) GTEST_SKIP() << "cases not run:" << notRun;
}

// A table is read without blocking and, from a directory the player cannot
// search, is not taken for a missing one.
TEST_F(FileSafety, ATableThatCannotBeLookedAtIsNotTakenForAMissingOne)
{
    writeFile(table(), oldTable());
    ASSERT_EQ(chmod(dir.c_str(), 0600), 0);
    handOver();
    ChildResult r = asThePlayer([&] {
        HighscoreSlots slots;
        fillDefaults(slots, 4);
        prepareTable(table().c_str(), slots);
        return true;
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "") << "no \"No highscorefile found\", and no new file";
    EXPECT_EQ(r.err, "Cannot read " + table() + ": Permission denied; it is not saved over\n");
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
}

// The settings and a high score are saved wherever HOME names the player's
// home, however it is written, and without HOME in the current directory,
// whoever may write the directories above it.
TEST_F(FileSafety, EveryWayOfNamingTheHomeIsSavedIn)
{
    struct Case {
        const char* what;
        std::function<std::string(FileSafety& f, const std::string& top)>
            home;           // HOME in the directory `top`; none, for nothing or ""
        const char* where;  // the home, from `top`: without HOME, the current directory
    };
    // A directory that others may write, in `top`, and the home in it.
    auto inOpenDir = [](FileSafety&, const std::string& top) {
        makeDir(top + "/open", 0777);
        makeDir(top + "/open/home", 0755);
        return top + "/open/home";
    };
    const Case cases[] = {
        {"no HOME: the current directory", nullptr, "."},
        {"a relative HOME", [](FileSafety&, const std::string&) { return std::string("home"); }, "home"},
        {"a HOME with \".\" and \"..\" steps",
         [](FileSafety&, const std::string& top) { return top + "/./home/../home/."; }, "home"},
        {"a relative HOME with a \"..\" step",
         [](FileSafety&, const std::string&) { return std::string("home/../home"); }, "home"},
        {"a HOME ending in a slash", [](FileSafety&, const std::string& top) { return top + "/home/"; },
         "home"},
        {"a HOME with doubled slashes", [](FileSafety&, const std::string& top) { return top + "//home//"; },
         "home"},
        {"a HOME behind the player's own link, ending in a slash",
         [](FileSafety&, const std::string& top) {
             makeLink(top + "/home", top + "/link");
             return top + "/link/";
         },
         "home"},
        {"a home in a directory of root's that others may write, with the sticky bit",
         [](FileSafety& f, const std::string& top) {
             makeDir(top + "/shared", 01777);
             f.keepTheSystems(top + "/shared");
             makeDir(top + "/shared/home", 0755);
             return top + "/shared/home";
         },
         "shared/home"},
        {"a home in a directory others may write", inOpenDir, "open/home"},
        {"no HOME: a current directory in a directory others may write, its settings behind a link that "
         "names its way from \"/\"",
         [&](FileSafety& f, const std::string& top) {
             makeLink(inOpenDir(f, top) + "/settings", top + "/open/home/.corrivanerc");
             return std::string();
         },
         "open/home"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string top = tempDir();
        makeDir(top + "/home", 0755);
        const std::string homeValue = c.home ? c.home(*this, top) : std::string();
        handOver();
        ChildResult r = asThePlayer([&] {
            if (chdir((homeValue.empty() ? top + "/" + c.where : top).c_str()) != 0) std::_Exit(97);
            if (!homeValue.empty())
                setenv("HOME", homeValue.c_str(), 1);
            else
                unsetenv("HOME");
            Config config(nullptr);
            config.nrOfBalls = 5;
            char dirName[256];
            char fileName[255];
            highscorePaths(dirName, fileName, 4);
            makeHighscoreDirectory(dirName);
            HighscoreSlots slots;
            fillDefaults(slots, 4);
            prepareTable(fileName, slots);
            setName(slots[kPlaces], "planted");
            slots[kPlaces].score = 5000;
            const bool saved = saveNewEntry(fileName, 4, 5000, slots);
            return config.save() == 0 && saved;
        });
        ASSERT_EQ(r.signal, 0) << "the save hung or crashed";
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        const std::string savedIn = top + "/" + c.where;
        EXPECT_NE(readFile(savedIn + "/.corrivanerc").find("NrOfBalls = 5"), std::string::npos);
        EXPECT_NE(readFile(savedIn + "/.corrivane/highscore.4").find("planted;5000;"), std::string::npos);
        EXPECT_TRUE(fileExists(savedIn + "/.corrivane/highscore.4.lock"));
    }
}

// The writer's steps in order. The new copy of a file is made open to the
// player alone, and only then given the old file's bits: no one the old file
// was closed to may open it meanwhile, whatever the umask; a new file gets
// 0666 less the umask. The copy is synced before it takes the old one's
// place, so that the rename never puts in place bytes a crash may lose, and
// the directory is synced after.
TEST_F(FileSafety, TheNewCopyIsClosedToOthersThenSyncedThenPutInPlace)
{
    struct Case {
        const char* what;
        int mode;  // the table's, or -1 for no table
        mode_t mask;
        const char* steps;
        mode_t after;
        bool otherName = false;  // the table has a second hard link
    };
    const Case cases[] = {
        {"a 0600 table, with the umask 0", 0600, 0,
         "fchmod 0600 -> 0600, fsync file, rename, fsync directory, ", 0600},
        {"a 0640 table", 0640, 022, "fchmod 0600 -> 0640, fsync file, rename, fsync directory, ", 0640},
        {"a 0666 table, with the umask 077", 0666, 077,
         "fchmod 0600 -> 0666, fsync file, rename, fsync directory, ", 0666},
        {"no table yet", -1, 022, "fsync file, rename, fsync directory, ", 0644},
        {"no table yet, with the umask 0", -1, 0, "fsync file, rename, fsync directory, ", 0666},
        {"a 0666 table with a second name, with the umask 0", 0666, 0,
         "fchmod 0600 -> 0644, fsync file, rename, fsync directory, ", 0644, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(table().c_str());
        std::remove((dir + "/other-name").c_str());
        if (c.mode >= 0) makeFile(table(), oldTable(), static_cast<mode_t>(c.mode));
        if (c.otherName) {
            ASSERT_EQ(link(table().c_str(), (dir + "/other-name").c_str()), 0);
        }
        handOver();
        ChildResult r = asThePlayer([&] {
            umask(c.mask);
            HighscoreSlots slots;
            fillDefaults(slots, 4);
            const bool saved = writeTable(table().c_str(), slots) == 0;
            std::printf("%s", fileCalls().steps.c_str());
            return saved;
        });
        ASSERT_EQ(r.signal, 0) << "the save hung or crashed";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.steps);
        struct stat st {};
        ASSERT_EQ(stat(table().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
    }
}

// The step of the writer that a case makes fail.
enum class FailingStep { kNone, kFileSync, kRename, kDirectorySync };

// A save is made once its new file, synced, has taken the old one's place.
// A step that fails before that leaves the old file as it was and no new
// file beside it, and the save is reported failed with its reason; a
// directory that cannot be synced after, or opened to be synced, is only
// said.
TEST_F(FileSafety, ASaveIsMadeOnlyOnceItsNewFileIsSyncedAndInPlace)
{
    const std::string oldSettings = "NrOfBalls = 3\n";
    const std::string settingsNotSaved = "Cannot save " + settings() + ": ";
    const std::string tableNotSaved = "Cannot save " + table() + ": ";
    auto notSynced = [](const std::string& file, const std::string& place,
                        const std::string& why = "Input/output error") {
        return "Saved " + file + ", but the directory " + place +
               " could not be synced, so the save may not survive a crash: " + why + "\n";
    };
    struct Case {
        const char* what;
        Saving saving;
        FailingStep step;
        bool made;
        std::string out;
        std::string err;
        mode_t dirMode = 0700;  // the high-score directory's
    };
    const Case cases[] = {
        {"the settings' new file cannot be synced", Saving::kSettings, FailingStep::kFileSync, false, "",
         settingsNotSaved + "cannot write the new file: Input/output error\n"},
        {"the settings' new file cannot be renamed", Saving::kSettings, FailingStep::kRename, false, "",
         settingsNotSaved + "cannot move the new file into place: Input/output error\n"},
        {"the home cannot be synced after", Saving::kSettings, FailingStep::kDirectorySync, true, "",
         notSynced(settings(), home)},
        {"the table's new file cannot be synced", Saving::kTable, FailingStep::kFileSync, false,
         support::kNotSaved, tableNotSaved + "cannot write the new file: Input/output error\n"},
        {"the table's new file cannot be renamed", Saving::kTable, FailingStep::kRename, false,
         support::kNotSaved, tableNotSaved + "cannot move the new file into place: Input/output error\n"},
        {"the high-score directory cannot be synced after", Saving::kTable, FailingStep::kDirectorySync, true,
         "", notSynced(table(), dir)},
        // Written and searched, but not read: nothing else needs to read it.
        {"a high-score directory the player may not read", Saving::kTable, FailingStep::kNone, true, "",
         notSynced(table(), dir, "Permission denied"), 0300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFile(settings(), oldSettings, 0644);
        makeFile(table(), oldTable(), 0644);
        ASSERT_EQ(chmod(dir.c_str(), c.dirMode), 0);
        handOver();
        ChildResult r = asThePlayer([&] {
            fileCalls().failFileSync = c.step == FailingStep::kFileSync;
            fileCalls().failRename = c.step == FailingStep::kRename;
            fileCalls().failDirectorySync = c.step == FailingStep::kDirectorySync;
            return saveAsTheGame(c.saving);
        });
        ASSERT_EQ(r.signal, 0) << "the save hung or crashed";
        EXPECT_EQ(r.status, c.made ? 0 : 1) << r.out << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        const bool settingsSaved = c.saving == Saving::kSettings;
        const std::string file = settingsSaved ? settings() : table();
        const std::string bytes = readFile(file);
        if (c.made) {
            EXPECT_NE(bytes.find(settingsSaved ? "NrOfBalls = 5" : "planted;5000;"), std::string::npos)
                << bytes;
        } else {
            EXPECT_EQ(bytes, settingsSaved ? oldSettings : oldTable()) << "the old file is as it was";
        }
        ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
        for (const auto& entry : entriesOf(settingsSaved ? home : dir))
            EXPECT_EQ(entry.first.find(".tmp-"), std::string::npos) << "a new file is left: " << entry.first;
    }
}

// In a directory that gives new files its own group (setgid), the new copy
// of a table gets the old one's group back; where it cannot, the old group's
// permission bits are not given to the directory's group. A table with
// another name does not give its group, so its group's bits go too.
TEST_F(FileSafety, ASavedFileKeepsItsGroupOrGivesItsBitsToNoOtherGroup)
{
    if (!people.rootPlants) GTEST_SKIP() << "only root can give the directory a group the player is not in";
    const gid_t mine = people.player.gid;
    const gid_t theirs = people.other.gid;
    struct Case {
        const char* what;
        mode_t mode;
        bool chownFails;
        bool otherName;  // the table has a second hard link
        gid_t group;     // the table's group after the save
        mode_t after;
        std::string err;
    };
    const Case cases[] = {
        {"the old group given back", 0640, false, false, mine, 0640, ""},
        {"a group that cannot be given back", 0640, true, false, theirs, 0600,
         "Saved " + table() + " without the permissions of its group: cannot give it group " +
             std::to_string(mine) + " again: Operation not permitted\n"},
        {"a group that cannot be given back, and had no permissions", 0604, true, false, theirs, 0604, ""},
        {"a table with another name", 0660, false, true, theirs, 0600, ""},
    };
    ASSERT_EQ(chown(dir.c_str(), static_cast<uid_t>(-1), theirs), 0);
    ASSERT_EQ(chmod(dir.c_str(), 02700), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFile(table(), oldTable(), c.mode);
        ASSERT_EQ(chown(table().c_str(), static_cast<uid_t>(-1), mine), 0);
        std::remove((dir + "/other-name").c_str());
        if (c.otherName) {
            ASSERT_EQ(link(table().c_str(), (dir + "/other-name").c_str()), 0);
        }
        handOver();
        ChildResult r = asThePlayer([&] {
            fileCalls().failChown = c.chownFails;
            HighscoreSlots slots;
            fillDefaults(slots, 4);
            return writeTable(table().c_str(), slots) == 0;
        });
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.err);
        struct stat st {};
        ASSERT_EQ(stat(table().c_str(), &st), 0);
        EXPECT_EQ(st.st_gid, c.group);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        EXPECT_NE(readFile(table()).find("Edvin;"), std::string::npos) << "the new table is in place";
    }
}

// What another game that holds the lock beside the table does once this
// game's save has found it busy.
enum class OtherGame {
    kSavesAndLetsGo,  // saves its own table, then lets the lock go
    kHoldsOn          // holds the lock until this game's save has ended
};

// Runs `save` while another game, a child process, holds the lock beside the
// table; the wrapped flock tells the other game through a pipe when the save
// has found the lock busy. The other game holds the lock kLimitSeconds at
// most, so that a save that would wait for it without a bound ends all the
// same. Its exit status: 0 when it did as asked, 3 when the save ended
// without finding the lock busy.
int saveWhileAnotherGameHoldsTheLock(const std::string& table, OtherGame does,
                                     const std::function<bool()>& theirSave,
                                     const std::function<void()>& save)
{
    int held[2];
    int busy[2];
    if (pipe(held) != 0) return -1;
    if (pipe(busy) != 0) {
        close(held[0]);
        close(held[1]);
        return -1;
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t other = fork();
    if (other == 0) {
        close(held[0]);
        close(busy[1]);
        alarm(kLimitSeconds);
        corrivane::FileDescriptor lock;
        char go = 0;
        if (!lockTakenBeside(table, lock) || write(held[1], "h", 1) != 1) _exit(2);
        if (read(busy[0], &go, 1) != 1) _exit(3);
        if (does == OtherGame::kSavesAndLetsGo) _exit(theirSave() ? 0 : 4);
        while (read(busy[0], &go, 1) == 1) continue;  // until the save has ended
        _exit(0);
    }
    close(held[1]);
    close(busy[0]);
    char taken = 0;
    if (other > 0 && read(held[0], &taken, 1) == 1) {
        fileCalls().lockBusy = busy[1];
        save();
        fileCalls().lockBusy = -1;
    }
    close(held[0]);
    close(busy[1]);
    int status = 0;
    if (other < 0 || waitpid(other, &status, 0) != other) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// When another game saves its table, against this game's save.
enum class TheirSave {
    kBefore,       // after this game read the table, before its save
    kWhileWaiting  // while this game's save waits for the lock, which the other game holds
};

// What keeps this game's save from being made.
enum class Trouble { kNone, kLockHeldAllAlong, kTableUnreadable, kWriteFails };

// The save after the name entry, against a table another game saved since
// this one read it: the entry goes into the table as it is on disk once the
// save holds the lock, and the slots, which the table screen shows, hold
// what was saved. When the save cannot be made, the table stays as the other
// game saved it, and the slots still hold the new entry in its place.
TEST_F(FileSafety, ASaveTakesInTheTableAsItIsOnDiskThen)
{
    // The other game puts two better scores into the table as it finds it.
    auto anotherGameSaves = [&] {
        HighscoreSlots other;
        fillDefaults(other, 4);
        if (readTable(table().c_str(), other) != kTableRead) return false;
        for (int s : {8700, 8600}) {
            setName(other[kPlaces], "other");
            other[kPlaces].score = s;
            sortEntries(other);
        }
        return writeTable(table().c_str(), other) == 0;
    };
    std::vector<std::pair<std::string, int>> theirRows = {{"other", 8700}, {"other", 8600}};
    for (int i = 0; i < 8; ++i) theirRows.emplace_back("old" + std::to_string(i), 1000 - 50 * i);
    const std::string theirs = tableOf(theirRows);
    const std::string notSaved = "Cannot save " + table() + ": ";

    struct Case {
        const char* what;
        int score;
        TheirSave when;
        Trouble trouble;
        int place;  // the entry's in the slots after, from 1; 0: not among the ten
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"a score that still earns a place", 8650, TheirSave::kBefore, Trouble::kNone, 2, "", ""},
        {"a score that earned a place against the table as read, and no longer does", 600, TheirSave::kBefore,
         Trouble::kNone, 0, "", ""},
        {"another game saves while this one waits for the lock", 8650, TheirSave::kWhileWaiting,
         Trouble::kNone, 2, "", ""},
        {"another game's save while this one waits takes the last place from it", 600,
         TheirSave::kWhileWaiting, Trouble::kNone, 0, "", ""},
        // Not saved: the slots hold the entry among the table as this game
        // read it, or, once read again under the lock, as it is on disk.
        {"another game holds the lock all along", 8650, TheirSave::kBefore, Trouble::kLockHeldAllAlong, 1,
         support::kNotSaved, notSaved + "cannot lock " + table() + ".lock: another game holds it\n"},
        {"the table cannot be read whole by the save", 8650, TheirSave::kBefore, Trouble::kTableUnreadable, 1,
         support::kNotSaved, ""},
        {"the new table cannot be written", 8650, TheirSave::kBefore, Trouble::kWriteFails, 2,
         support::kNotSaved, notSaved + "cannot write the new file: Input/output error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read as the run read it.
        writeFile(table(), oldTable());
        HighscoreSlots slots;
        fillDefaults(slots, 4);
        ASSERT_TRUE(readFoundTable(table().c_str(), slots));
        ASSERT_TRUE(earnsPlace(c.score, slots));
        struct stat written {};
        if (c.when == TheirSave::kBefore) {
            ASSERT_TRUE(anotherGameSaves());
            ASSERT_EQ(readFile(table()), theirs);
            ASSERT_EQ(stat(table().c_str(), &written), 0);
        }

        setName(slots[kPlaces], "mine");
        slots[kPlaces].score = c.score;
        bool saved = false;
        Output o;
        auto save = [&] { o = capture([&] { saved = saveNewEntry(table().c_str(), 4, c.score, slots); }); };
        switch (c.trouble) {
            case Trouble::kNone:
                if (c.when == TheirSave::kBefore) {
                    save();
                } else {
                    EXPECT_EQ(saveWhileAnotherGameHoldsTheLock(table(), OtherGame::kSavesAndLetsGo,
                                                               anotherGameSaves, save),
                              0)
                        << "the other game saved while the save waited for it";
                }
                break;
            case Trouble::kLockHeldAllAlong:
                EXPECT_EQ(saveWhileAnotherGameHoldsTheLock(table(), OtherGame::kHoldsOn, nullptr, save), 0)
                    << "the other game held the lock until the save had ended";
                break;
            case Trouble::kTableUnreadable: {
                const filecalls::ReadFailsAfter failing(table(), static_cast<off_t>(kTableHeader.size()));
                save();
                break;
            }
            case Trouble::kWriteFails:
                fileCalls().failFileSync = true;
                save();
                fileCalls().failFileSync = false;
                break;
        }
        EXPECT_EQ(saved, c.trouble == Trouble::kNone);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, c.err);

        int place = 0;
        for (int p = 0; p < kPlaces; ++p) {
            if (std::strcmp(slots[p].name, "mine") == 0 && slots[p].score == c.score) place = p + 1;
            if (p > 0) {
                EXPECT_GE(slots[p - 1].score, slots[p].score) << "the slots in order, place " << p + 1;
            }
        }
        EXPECT_EQ(place, c.place) << "the new entry's place in the slots";
        const std::string bytes = readFile(table());
        if (c.trouble != Trouble::kNone || c.place == 0) {
            EXPECT_EQ(bytes, theirs) << "the table is the other game's";
        } else {
            std::vector<std::pair<std::string, int>> savedRows = theirRows;
            savedRows.insert(savedRows.begin() + (c.place - 1), {"mine", c.score});
            savedRows.pop_back();
            EXPECT_EQ(bytes, tableOf(savedRows));
        }
        if (c.trouble == Trouble::kNone) {
            HighscoreSlots onDisk;
            fillDefaults(onDisk, 4);
            ASSERT_EQ(readTable(table().c_str(), onDisk), kTableRead);
            for (int i = 0; i < kPlaces; ++i) {
                EXPECT_STREQ(slots[i].name, onDisk[i].name)
                    << "the slots show what was saved, place " << i + 1;
                EXPECT_EQ(slots[i].score, onDisk[i].score) << i + 1;
            }
        }
        if (c.when == TheirSave::kBefore && bytes == theirs) {
            struct stat after {};
            ASSERT_EQ(stat(table().c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, written.st_ino) << "the table is not written again";
        }
        for (const auto& entry : entriesOf(dir))
            EXPECT_EQ(entry.first.find(".tmp-"), std::string::npos) << "a new file is left: " << entry.first;
    }
}

// Runs each function in a child process of its own, all let go at the same
// moment, with their output muted, and calls `meanwhile` until all have
// ended. The children's exit statuses (128 + the signal when one was killed,
// as by its time limit).
std::vector<int> runTogether(const std::vector<std::function<int()>>& children,
                             const std::function<void()>& meanwhile)
{
    int gate[2];
    if (pipe(gate) != 0) return {};
    std::vector<pid_t> pids;
    for (const auto& child : children) {
        pid_t pid = fork();
        if (pid == 0) {
            int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            close(gate[1]);
            char go;
            if (read(gate[0], &go, 1) != 0) _exit(90);
            alarm(kLimitSeconds * 3);
            _exit(child());
        }
        pids.push_back(pid);
    }
    close(gate[0]);
    close(gate[1]);  // all start
    std::vector<int> status(pids.size(), -1);
    for (size_t running = pids.size(); running > 0;) {
        meanwhile();
        usleep(200);
        for (size_t i = 0; i < pids.size(); ++i) {
            int st = 0;
            if (status[i] == -1 && waitpid(pids[i], &st, WNOHANG) == pids[i]) {
                status[i] = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                --running;
            }
        }
    }
    return status;
}

// Exactly ten records of a name of letters and digits, ";", a score of
// digits, ";" and a line end each.
bool tenRecords(const std::string& text)
{
    auto run = [&](size_t& at, auto wanted) {
        const size_t start = at;
        while (at < text.size() && wanted(static_cast<unsigned char>(text[at]))) ++at;
        return at > start;
    };
    size_t at = 0;
    for (int record = 0; record < 10; ++record) {
        if (!run(at, [](unsigned char c) { return std::isalnum(c) != 0; }) || text.compare(at, 1, ";") != 0)
            return false;
        ++at;
        if (!run(at, [](unsigned char c) { return std::isdigit(c) != 0; }) || text.compare(at, 2, ";\n") != 0)
            return false;
        at += 2;
    }
    return at == text.size();
}

// Two games on one account finish again and again at the same moment: every
// score they save is in the table afterwards, a save is never reported failed
// when it was made, and whoever reads the table meanwhile finds it whole.
TEST_F(FileSafety, TwoGamesSavingAtOnceLoseNothing)
{
    constexpr int kRounds = 12;
    constexpr int kSaves = 5;  // by each game: the ten scores fill the table
    const std::string header = kTableHeader;
    int wholeReads = 0;
    auto readWhole = [&] {
        int fd = open(table().c_str(), O_RDONLY);
        if (fd < 0) return;  // not made yet
        close(fd);
        const std::string bytes = readFile(table());
        EXPECT_TRUE(bytes.compare(0, header.size(), header) == 0 &&
                    tenRecords(bytes.substr(std::min(header.size(), bytes.size()))))
            << "a read between the saves found:\n"
            << bytes;
        ++wholeReads;
    };
    // A game: its finishes through the run's own steps, with scores that
    // interleave with the other's. The number of saves not made, or made and
    // not shown.
    auto game = [&](int g) {
        return [&, g] {
            int failures = 0;
            for (int i = 0; i < kSaves; ++i) {
                const int score = 5000 + 10 * i + 5 * g;
                char name[3] = {static_cast<char>('a' + g), static_cast<char>('0' + i), '\0'};
                HighscoreSlots slots;
                fillDefaults(slots, 4);
                prepareTable(table().c_str(), slots);
                setName(slots[kPlaces], name);
                slots[kPlaces].score = score;
                bool shown = false;
                if (earnsPlace(score, slots) && saveNewEntry(table().c_str(), 4, score, slots))
                    for (int p = 0; p < kPlaces; ++p) shown = shown || slots[p].score == score;
                if (!shown) ++failures;
            }
            return failures;
        };
    };
    for (int round = 0; round < kRounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::remove(table().c_str());
        EXPECT_EQ(runTogether({game(0), game(1)}, readWhole), (std::vector<int>{0, 0}));

        HighscoreSlots slots;
        fillDefaults(slots, 4);
        ASSERT_EQ(readTable(table().c_str(), slots), kTableRead);
        for (int p = 0; p < kPlaces; ++p) {
            // 5045 (b4), 5040 (a4), 5035 (b3) ... 5000 (a0).
            const int score = 5045 - 5 * p;
            const std::string name =
                std::string(1, p % 2 == 0 ? 'b' : 'a') + std::to_string((score - 5000) / 10);
            EXPECT_STREQ(slots[p].name, name.c_str()) << "place " << p + 1;
            EXPECT_EQ(slots[p].score, score) << "place " << p + 1;
        }
    }
    EXPECT_GT(wholeReads, 0);
}

// Two processes writing their own tables at once, without the lock: the file
// is always one of the two, never a mix.
TEST_F(FileSafety, TwoWritersAtOnceNeverMixTheirTables)
{
    std::string tables[2];
    HighscoreSlots slots[2];
    for (int w = 0; w < 2; ++w) {
        fillDefaults(slots[w], 3 + 2 * w);
        ASSERT_EQ(writeTable(table().c_str(), slots[w]), 0);
        tables[w] = readFile(table());
    }
    auto writer = [&](int w) {
        return [&, w] {
            int failures = 0;
            for (int i = 0; i < 50; ++i) failures += writeTable(table().c_str(), slots[w]) == 0 ? 0 : 1;
            return failures;
        };
    };
    auto readOne = [&] {
        const std::string bytes = readFile(table());
        EXPECT_TRUE(bytes == tables[0] || bytes == tables[1]) << bytes;
    };
    EXPECT_EQ(runTogether({writer(0), writer(1)}, readOne), (std::vector<int>{0, 0}));
    readOne();
    std::filesystem::remove(table());
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no new file is left behind";
}

// The settings are saved again and again, and the saving process is killed
// at a different moment each time: the file is always the old one or the
// new one, whole.
TEST_F(FileSafety, ASettingsSaveKilledAtAnyMomentLeavesAWholeFile)
{
    Config* made = nullptr;
    capture([&] { made = new Config(nullptr); });
    std::unique_ptr<Config> owned(made);
    Config& config = *made;
    const std::string longScheme(200, 'w');
    std::snprintf(config.ballScheme, sizeof config.ballScheme, "%s", longScheme.c_str());
    ASSERT_EQ(config.save(), 0);
    const std::string longFile = readFile(settings());
    std::snprintf(config.ballScheme, sizeof config.ballScheme, "s");
    ASSERT_EQ(config.save(), 0);
    const std::string shortFile = readFile(settings());

    for (int round = 0; round < 40; ++round) {
        pid_t saver = fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            alarm(kLimitSeconds);
            for (bool isLong = true;; isLong = !isLong) {
                std::snprintf(config.ballScheme, sizeof config.ballScheme, "%s",
                              isLong ? longScheme.c_str() : "s");
                config.save();
            }
        }
        usleep(static_cast<useconds_t>(300 + (round * 1237) % 6000));
        kill(saver, SIGKILL);
        int st = 0;
        waitpid(saver, &st, 0);
        EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == SIGKILL) << "round " << round;
        const std::string bytes = readFile(settings());
        EXPECT_TRUE(bytes == longFile || bytes == shortFile) << "round " << round << ":\n" << bytes;
    }
}

}  // namespace
