#include "common/ownership.h"

#include "common/file_reader.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace corrivane {

namespace {

constexpr size_t kFirstBuffer = 16384;      // for one account or group as the system returns it
constexpr size_t kLargestBuffer = 1 << 20;  // a group listing more than this is not read

// Whether this process's user namespace maps the uid, as the process sees
// it: a line "inside outside count" of /proc/self/uid_map covers it. The
// answer is in `mapped`; false when the map cannot be read whole.
bool readUidMap(uid_t uid, bool& mapped)
{
    FileDescriptor file;
    std::string why;
    if (openForReading("/proc/self/uid_map", file, why) != FileState::kThere) return false;
    LineReader in(file.get());
    char line[128];
    mapped = false;
    while (in.next(line, sizeof line)) {
        unsigned long long inside = 0;
        unsigned long long outside = 0;
        unsigned long long count = 0;
        if (std::sscanf(line, "%llu %llu %llu", &inside, &outside, &count) == 3 && inside <= uid &&
            uid - inside < count)
            mapped = true;
    }
    return in.stop() == LineReader::Stop::kEnd;
}

// The kernel's overflow uid, which stands for every uid a namespace does not map.
bool readOverflowUid(uid_t& overflow)
{
    FileDescriptor file;
    std::string why;
    if (openForReading("/proc/sys/kernel/overflowuid", file, why) != FileState::kThere) return false;
    LineReader in(file.get());
    char line[32];
    unsigned long value = 0;
    if (!in.next(line, sizeof line) || std::sscanf(line, "%lu", &value) != 1) return false;
    overflow = static_cast<uid_t>(value);
    return true;
}

bool outsideTheNamespace(uid_t uid)
{
    uid_t overflow = 0;
    bool mapped = true;
    return readOverflowUid(overflow) && uid == overflow && readUidMap(uid, mapped) && !mapped;
}

// The uid of the account of the name; false for an unknown name.
bool uidOfName(const char* name, uid_t& uid)
{
    std::vector<char> buffer(kFirstBuffer);
    passwd account{};
    passwd* found = nullptr;
    int error = 0;
    while ((error = getpwnam_r(name, &account, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kLargestBuffer)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || found == nullptr) return false;
    uid = account.pw_uid;
    return true;
}

// Whether every account whose primary group is the group is the owner's,
// and whether there is one, read through the whole account list.
bool primaryMembersAreOnly(gid_t group, uid_t owner, bool& ownerFound)
{
    std::vector<char> buffer(kFirstBuffer);
    passwd account{};
    passwd* found = nullptr;
    bool onlyOwner = true;
    bool whole = false;
    setpwent();
    for (;;) {
        const int error = getpwent_r(&account, buffer.data(), buffer.size(), &found);
        if (error == ERANGE && buffer.size() < kLargestBuffer) {
            buffer.resize(buffer.size() * 2);  // the same account is read again
            continue;
        }
        if (error != 0 || found == nullptr) {
            whole = error == ENOENT;
            break;
        }
        if (account.pw_gid != group) continue;
        if (account.pw_uid != owner) {
            onlyOwner = false;
            break;
        }
        ownerFound = true;
    }
    endpwent();
    return onlyOwner && whole;
}

}  // namespace

Owner ownerOf(uid_t uid)
{
    if (uid == geteuid()) return Owner::kPlayer;
    if (uid == 0) return Owner::kSystem;
    if (outsideTheNamespace(uid)) return Owner::kOutside;
    return Owner::kSomeoneElse;
}

bool othersMayReplaceEntries(const struct stat& dir)
{
    if ((dir.st_mode & S_ISVTX) != 0) return false;
    if ((dir.st_mode & S_IWOTH) != 0) return true;
    if ((dir.st_mode & S_IWGRP) == 0) return false;
    // An owner outside the namespace is no account here, and the group
    // shown for it may stand for any group of the outer system.
    return ownerOf(dir.st_uid) == Owner::kOutside || !groupHoldsOnly(dir.st_gid, dir.st_uid);
}

bool groupHoldsOnly(gid_t group, uid_t owner)
{
    std::vector<char> buffer(kFirstBuffer);
    struct group entry {};
    struct group* found = nullptr;
    int error = 0;
    while ((error = getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < kLargestBuffer)
        buffer.resize(buffer.size() * 2);
    if (error != 0 || found == nullptr) return false;
    bool ownerFound = false;
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
        uid_t uid = 0;
        if (!uidOfName(*member, uid) || uid != owner) return false;
        ownerFound = true;
    }
    return primaryMembersAreOnly(group, owner, ownerFound) && ownerFound;
}

}  // namespace corrivane
