// Who, to the player, owns what the game looks in or follows on its way to
// a file of the player's, and who else may change a directory's entries.
// The player is the process's effective user.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace corrivane {

enum class Owner {
    kPlayer,
    kSystem,  // root
    // The kernel's overflow uid in a user namespace that maps no uid to it:
    // whoever owns the entry lives outside the namespace (the host's root, in
    // a rootless container), and no process inside can act as them. Where
    // every uid is mapped, 65534 is an account like any other.
    kOutside,
    kSomeoneElse
};

Owner ownerOf(uid_t uid);

// Whether anyone but the directory's owner may replace or remove the entries
// in it: a directory without the sticky bit that others may write, or that
// its group may write, unless that group holds the owner alone
// (groupHoldsOnly) and the owner is one of this system's accounts.
bool othersMayReplaceEntries(const struct stat& dir);

// Whether the group has exactly one member, the account of the uid: every
// account whose primary group it is and every member it lists is that
// account, and there is at least one. A group the system does not know, or
// that cannot be read whole, does not.
bool groupHoldsOnly(gid_t group, uid_t owner);

}  // namespace corrivane
