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
    kSomeoneElse
};

Owner ownerOf(uid_t uid);

// Whether anyone but the owner of the directory, open as `dir`, may replace
// or remove the entries in it: a directory without the sticky bit that
// others may write, or that its group may write, unless that group is
// known to hold the owner alone and no access ACL names anyone else.
bool othersMayReplaceEntries(int dir, const struct stat& st);

}  // namespace corrivane
