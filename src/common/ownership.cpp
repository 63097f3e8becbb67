#include "common/ownership.h"

#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace corrivane {

namespace {

constexpr size_t kFirstBuffer = 16384;      // for one account or group as the system returns it
constexpr size_t kLargestBuffer = 1 << 20;  // a group listing more than this is not read

// The buffer of the reentrant account and group lookups, grown while an
// answer does not fit (ERANGE), up to kLargestBuffer. What a lookup hands
// back points into it, and lasts until its next lookup.
class LookupBuffer {
  public:
    // Calls lookup(buffer, size) until it fits; its result.
    template <typename Lookup>
    int lookUp(Lookup lookup)
    {
        for (;;) {
            const int error = lookup(buffer_.data(), buffer_.size());
            if (error != ERANGE || buffer_.size() >= kLargestBuffer) return error;
            buffer_.resize(buffer_.size() * 2);  // getpwent_r reads the same account again
        }
    }

  private:
    std::vector<char> buffer_ = std::vector<char>(kFirstBuffer);
};

// The uid of the account of the name; false for an unknown name, or when
// the lookup fails.
bool uidOfName(const char* name, uid_t& uid)
{
    LookupBuffer buffer;
    passwd account{};
    passwd* found = nullptr;
    const int error = buffer.lookUp(
        [&](char* data, size_t size) { return getpwnam_r(name, &account, data, size, &found); });
    if (error != 0 || found == nullptr) return false;
    uid = account.pw_uid;
    return true;
}

// Whether every account whose primary group is the group is the owner's,
// and whether there is one, read through the whole account list. An error
// before the end of the list is not an answer.
bool primaryMembersAreOnly(gid_t group, uid_t owner, bool& ownerFound)
{
    LookupBuffer buffer;
    passwd account{};
    passwd* found = nullptr;
    int error = 0;
    setpwent();
    for (;;) {
        error =
            buffer.lookUp([&](char* data, size_t size) { return getpwent_r(&account, data, size, &found); });
        if (error != 0 || found == nullptr || (account.pw_gid == group && account.pw_uid != owner)) break;
        if (account.pw_gid == group) ownerFound = true;
    }
    endpwent();
    return error == ENOENT;
}

// Whether the group has exactly one member, the account of the uid: every
// account whose primary group it is and every member it lists is that
// account, and there is at least one. A group the system does not know, or
// that cannot be read whole, does not.
bool groupHoldsOnly(gid_t group, uid_t owner)
{
    LookupBuffer buffer;
    struct group entry {};
    struct group* found = nullptr;
    const int error =
        buffer.lookUp([&](char* data, size_t size) { return getgrgid_r(group, &entry, data, size, &found); });
    if (error != 0 || found == nullptr) return false;
    bool ownerFound = false;
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member) {
        uid_t uid = 0;
        if (!uidOfName(*member, uid) || uid != owner) return false;
        ownerFound = true;
    }
    return primaryMembersAreOnly(group, owner, ownerFound) && ownerFound;
}

// Whether the access ACL of the open directory may let someone but the
// owner and the group write: it names a user or a group, and then the group
// permission bits are its mask, which lets whoever it names write as far as
// they allow; or it cannot be read. False when it names no one, when there
// is none, and where the file system keeps none.
bool aclMayNameSomeone(int dir)
{
    // The entries as the kernel hands them out: a 4-byte version, then a
    // 2-byte tag, 2-byte permissions and 4-byte id each, little-endian.
    constexpr uint16_t kNamedUser = 0x02;
    constexpr uint16_t kNamedGroup = 0x08;
    constexpr size_t kHeader = 4;
    constexpr size_t kEntry = 8;
    constexpr const char* kAccessAcl = "system.posix_acl_access";
    // A directory opened only as a place (O_PATH) has no xattr calls of its
    // own; its name in /proc leads to it.
    char name[40];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", dir);
    const ssize_t needed = getxattr(name, kAccessAcl, nullptr, 0);
    if (needed < 0) return errno != ENODATA && errno != ENOTSUP;
    std::vector<unsigned char> acl(static_cast<size_t>(needed));
    // Read again: an ACL that changed size meanwhile is not known.
    if (getxattr(name, kAccessAcl, acl.data(), acl.size()) != needed) return true;
    for (size_t at = kHeader; at + kEntry <= acl.size(); at += kEntry) {
        const uint16_t tag = static_cast<uint16_t>(acl[at] | acl[at + 1] << 8);
        if (tag == kNamedUser || tag == kNamedGroup) return true;
    }
    return false;
}

}  // namespace

Owner ownerOf(uid_t uid)
{
    if (uid == geteuid()) return Owner::kPlayer;
    if (uid == 0) return Owner::kSystem;
    return Owner::kSomeoneElse;
}

bool othersMayReplaceEntries(int dir, const struct stat& st)
{
    if ((st.st_mode & S_ISVTX) != 0) return false;
    if ((st.st_mode & S_IWOTH) != 0) return true;
    if ((st.st_mode & S_IWGRP) == 0) return false;
    return aclMayNameSomeone(dir) || !groupHoldsOnly(st.st_gid, st.st_uid);
}

}  // namespace corrivane
