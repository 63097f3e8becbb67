// A home directory of its own for a fuzz run, and the file under it that the
// reader is fed with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzhome {

// Makes a fresh directory, points HOME at it and returns its path. The
// directory goes, with what the run saved in it, when the process exits:
// libFuzzer ends a run that reached its time or number of runs through
// exit(). A crash, a timeout or an interrupt it ends through _Exit, which
// leaves the directory behind.
inline std::string makeHome()
{
    struct Home {
        std::string path;
        ~Home()
        {
            std::error_code ec;
            if (!path.empty()) std::filesystem::remove_all(path, ec);
        }
    };
    static Home home;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/home-XXXXXX";
    const char* dir = mkdtemp(&pattern[0]);
    if (dir == nullptr) std::abort();
    setenv("HOME", dir, 1);
    home.path = dir;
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
