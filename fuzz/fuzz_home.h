// A home directory of its own for a fuzz run, and the file under it that the
// reader is fed with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzzhome {

// Makes a fresh directory, points HOME at it and returns its path.
inline std::string makeHome()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/home-XXXXXX";
    const char* dir = mkdtemp(&pattern[0]);
    if (dir == nullptr) std::abort();
    setenv("HOME", dir, 1);
    return dir;
}

// Writes the bytes to the path, replacing what was there.
inline void writeBytes(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
}

}  // namespace fuzzhome
