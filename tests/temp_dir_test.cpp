// The fixtures' temporary directories go when the test ends, whatever a test
// closed in them, and nothing outside them is touched through a link.
#include "harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

using namespace harness;

namespace {

class TempDirs : public PlainTest {};

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(TempDirs, GoWithTheTestWhateverItClosedAndLeaveWhatTheirLinksLeadTo)
{
    // A directory outside them, closed to its owner's writes, that links
    // in them lead to.
    char outside[] = "/tmp/corrivane-outside-XXXXXX";
    ASSERT_NE(mkdtemp(outside), nullptr);
    const std::unique_ptr<char, void (*)(char*)> removed(outside, [](char* dir) {
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    });
    writeFile(std::string(outside) + "/kept", "kept");
    ASSERT_EQ(chmod(outside, 0500), 0);

    // Each closes a directory and the one below it, which holds a file and
    // links out, to that mode; the homes are closed to their owner's writes.
    const struct {
        const char* name;
        mode_t mode;
    } cases[] = {
        {"nothing", 0000},   {"search only", 0100},     {"write and search", 0300},
        {"read only", 0400}, {"read and search", 0500}, {"read and write", 0600},
    };
    const std::string secondHome = makeTempDir();
    for (const std::string& top : {home, secondHome}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const std::string dir = top + "/" + c.name;
            ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
            ASSERT_EQ(mkdir((dir + "/below").c_str(), 0700), 0);
            writeFile(dir + "/below/file", "bytes");
            ASSERT_EQ(symlink(outside, (dir + "/below/out").c_str()), 0);
            ASSERT_EQ(symlink((std::string(outside) + "/kept").c_str(), (dir + "/kept").c_str()), 0);
            ASSERT_EQ(chmod((dir + "/below").c_str(), c.mode), 0);
            ASSERT_EQ(chmod(dir.c_str(), c.mode), 0);
        }
        ASSERT_EQ(chmod(top.c_str(), 0555), 0);
    }

    TearDown();
    const std::string tops[] = {home, secondHome};
    SetUp();
    for (const std::string& top : tops) EXPECT_FALSE(fileExists(top)) << top;
    EXPECT_EQ(modeOf(outside), 0500u);
    EXPECT_EQ(readFile(std::string(outside) + "/kept"), "kept");
}

}  // namespace
