// Writing the files the game keeps (the settings file and the high-score
// tables), their lock, and the high-score directory.
//
// All three reach their directory, "the place", the same way: the path is
// walked one name at a time, and nothing is written unless no one but the
// player could have planted what the walk met. A path in the player's home
// (HOME, or the current directory without it) is walked from the home as the
// kernel resolves it, as the player's shell reaches it: nothing on the way
// there is judged, nor the directories above the home where a link's way
// meets them, as whoever may write those may replace the home itself.
// Otherwise:
// - every directory a name is looked up in belongs to the player or root,
//   and no one else may replace its entries (othersMayReplaceEntries);
// - the place itself, where new entries are made, is the player's own;
// - a link is followed only when it is the player's own or root's, 16 at
//   most in all.
// On a failure the reason is in `why`; a file there is left as it was, and
// only a lock file made before its lock failed stays, as it would anyway.
#pragma once

#include "common/file_descriptor.h"

#include <string>

namespace corrivane {

// Replaces the file at the path with the bytes, or leaves it as it was.
//
// A link at the file's name is followed, so a link stays one: the file it
// points to is replaced, the new file made beside it. What is there must be a
// regular file of the player's that the player may write, or nothing.
//
// The bytes go to a new file with a unique name beside the file, created
// exclusively (never following, opening or reusing an entry), written whole,
// synced, and renamed over the file; the directory is synced after. The new
// copy of a file that is there is made 0600 and given the replaced file's
// group (where the player may give it) and permission bits (the 0777 ones)
// before anything is written to it; a group that cannot be given back does
// not take the old group's bits, which is said on stderr. A file with other
// hard links gives its bits less the write bits of its group and others, and
// not its group. A new file gets mode 0666 less the umask, as fopen gives it.
//
// False on any failure; then the new file is gone and the old one's bytes
// are untouched. Once the new file has taken the old one's place the save is
// made: a directory that cannot be opened to be synced, or synced, after the
// rename is only said on stderr, as the new bytes may not survive a crash.
bool replaceFile(const char* path, const std::string& bytes, std::string& why);

// Takes the exclusive advisory lock (flock) on "<path>.lock", beside the
// path's own name (a link there not followed), made when missing (mode 0600)
// and kept; it must be the player's own regular file. Holds it in `lock`
// until that is closed; waits a few seconds at most for another holder.
bool lockBeside(const char* path, FileDescriptor& lock, std::string& why);

// Makes the directory at the path, mode 0700; a link at its name is not
// followed. A directory another game made there meanwhile counts as made.
bool makeDirectory(const char* path, std::string& why);

}  // namespace corrivane
