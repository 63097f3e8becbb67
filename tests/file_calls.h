// The file calls of the game that the test binary wraps at link time
// (FILE_WRAPPED in tests/CMakeLists.txt), as tests outside
// file_safety_test.cpp steer them; the wrappers are in that file.
#pragma once

#include <sys/types.h>

#include <string>

namespace filecalls {

// While it lives, reading the file that is now at the path gives its first
// `bytes` bytes and then fails with EIO, as a disk that fails part-way does.
// Every other read, of any other file, passes through.
class ReadFailsAfter {
  public:
    ReadFailsAfter(const std::string& path, off_t bytes);
    ~ReadFailsAfter();
    ReadFailsAfter(const ReadFailsAfter&) = delete;
    ReadFailsAfter& operator=(const ReadFailsAfter&) = delete;
};

// While it lives, the next directory the game makes is made just before,
// as by another game that finished at the same moment: the game's own
// mkdirat then finds it there.
class AnotherGameMakesItFirst {
  public:
    AnotherGameMakesItFirst();
    ~AnotherGameMakesItFirst();
    AnotherGameMakesItFirst(const AnotherGameMakesItFirst&) = delete;
    AnotherGameMakesItFirst& operator=(const AnotherGameMakesItFirst&) = delete;
};

}  // namespace filecalls
