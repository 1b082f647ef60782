// The platform's own files open as plain files only, and through a symbolic link as the
// caller's rule says.
#include "platform/kernel/plain_file.h"
#include "test_support.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using PlainFile = TempWindowsDirectory;
using tolvex::Links;

bool Opens(const fs::path& path, Links links, std::string* why = nullptr) {
    std::string reason;
    int fd = tolvex::OpenPlainFile(path.string(), O_RDONLY, links, &reason);
    if (fd >= 0)
        close(fd);
    if (why)
        *why = reason;
    return fd >= 0;
}

// Another user's link is followed only where any link may be; the user's own link to the
// user's own file also where only those may be.
TEST_F(PlainFile, EachRuleFollowsTheLinksItAllows) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to give a file and a link to another user";
    WriteFileBytes(root / "own", "own");
    WriteFileBytes(root / "theirs", "theirs");
    EXPECT_EQ(lchown((root / "theirs").c_str(), 65534, 65534), 0);
    fs::create_symlink(root / "own", root / "own-link");
    fs::create_symlink(root / "theirs", root / "link-to-theirs");
    fs::create_symlink(root / "own", root / "their-link");
    EXPECT_EQ(lchown((root / "their-link").c_str(), 65534, 65534), 0);
    struct Row {
        const char* link;
        bool follow, ownOnly;
        const char* why; // of OwnOnly's refusal
    } rows[] = {
        {"own-link", true, true, ""},
        {"link-to-theirs", true, false, "a symbolic link to a file of another user's"},
        {"their-link", true, false, "a symbolic link of another user's"},
    };
    for (const Row& row : rows) {
        std::string why;
        EXPECT_EQ(Opens(root / row.link, Links::Follow), row.follow) << row.link;
        EXPECT_EQ(Opens(root / row.link, Links::OwnOnly, &why), row.ownOnly) << row.link;
        if (!row.ownOnly) {
            EXPECT_EQ(why, row.why) << row.link;
        }
        EXPECT_FALSE(Opens(root / row.link, Links::Refuse, &why)) << row.link;
        EXPECT_EQ(why, "a symbolic link") << row.link;
    }
}

TEST_F(PlainFile, OtherKindsAreRefusedWithoutBeingOpened) {
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0); // an open would wait for a writer
    fs::create_directories(root / "dir");
    std::string why;
    EXPECT_FALSE(Opens(root / "fifo", Links::Follow, &why));
    EXPECT_EQ(why, "a FIFO");
    EXPECT_FALSE(Opens(root / "dir", Links::Follow, &why));
    EXPECT_EQ(why, "a directory");
    EXPECT_FALSE(Opens("/dev/zero", Links::Follow, &why));
    EXPECT_EQ(why, "a character device");
    EXPECT_FALSE(Opens(root / "missing", Links::Follow, &why));
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
