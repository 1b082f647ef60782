/*
 * Checks how paths are translated between DOS and host form through the drive map in
 * TOLVEX_DRIVES. The tests change that variable and translate at once, so a new setting has to
 * count from the next call on. Both translations return an optional, which is empty when a path
 * has no counterpart. The last test also moves the process's current directory, on which
 * drive-relative paths depend, and puts it back at the end.
 */
#include "platform/kernel/dos_paths.h"
#include "platform/win16.h"
#include "test_support.h"

#include <unistd.h>

namespace {

using DosPaths = TempWindowsDirectory;

// Letters are lowered, trailing slashes dropped and drives listed by letter. Entries without an
// absolute root are ignored, a later entry for a drive replaces the earlier one, and an empty
// setting maps c: to /.
TEST_F(DosPaths, DriveMapParsing) {
    struct Case {
        const char* setting;
        std::vector<std::pair<char, std::string>> map;
    } cases[] = {
        {"", {{'c', "/"}}},
        {"c=/;d=/media/cdrom", {{'c', "/"}, {'d', "/media/cdrom"}}},
        {"D=/media/cdrom/;c=/home/u//", {{'c', "/home/u"}, {'d', "/media/cdrom"}}},
        {"e=relative;f=/x;bad;==;g=", {{'f', "/x"}}},
        {"c=/a;c=/b", {{'c', "/b"}}},
    };
    for (const Case& c : cases) {
        setenv("TOLVEX_DRIVES", c.setting, 1);
        std::vector<std::pair<char, std::string>> got;
        for (const tolvex::DriveMapping& d : tolvex::DriveMap())
            got.emplace_back(d.letter, d.hostRoot);
        EXPECT_EQ(got, c.map) << c.setting;
    }
}

TEST_F(DosPaths, BothWays) {
    setenv("TOLVEX_DRIVES", "c=/;d=/media/cdrom;e=/media/cdrom/sub", 1);
    struct Case {
        const char* dos;
        const char* host;
    } cases[] = {
        {"c:\\src\\a.txt", "/src/a.txt"},
        {"C:\\SRC\\A.TXT", "/SRC/A.TXT"},
        {"c:\\", "/"},
        {"d:\\x\\y", "/media/cdrom/x/y"},
        {"d:\\", "/media/cdrom"},
        {"e:\\f", "/media/cdrom/sub/f"},
        {"c:\\a\\.\\b\\..\\c", "/a/c"},
        {"c:/mixed\\slashes", "/mixed/slashes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tolvex::DosToHostPath(c.dos).value_or("(none)"), c.host) << c.dos;
    // The deepest root wins: /media/cdrom/sub/f becomes e:\f, not d:\sub\f. A root matches whole
    // names only, so /media/cdromx belongs to c:.
    struct Back {
        const char* host;
        const char* dos;
    } back[] = {
        {"/src/a.txt", "c:\\src\\a.txt"}, {"/", "c:\\"},
        {"/media/cdrom", "d:\\"},         {"/media/cdrom/x/y", "d:\\x\\y"},
        {"/media/cdrom/sub/f", "e:\\f"},  {"/media/cdromx", "c:\\media\\cdromx"},
        {"/a//b/../c/", "c:\\a\\c"},
    };
    for (const Back& b : back)
        EXPECT_EQ(tolvex::HostToDosPath(b.host).value_or("(none)"), b.dos) << b.host;
}

TEST_F(DosPaths, PathsOutsideTheMap) {
    setenv("TOLVEX_DRIVES", "d=/media/cdrom", 1);
    EXPECT_FALSE(tolvex::DosToHostPath("c:\\x"));
    // A .. may not climb above the root of its drive.
    EXPECT_FALSE(tolvex::DosToHostPath("d:\\..\\etc"));
    EXPECT_FALSE(tolvex::DosToHostPath("d:\\a\\..\\..\\etc"));
    EXPECT_FALSE(tolvex::HostToDosPath("/etc/passwd"));
    EXPECT_EQ(tolvex::DosToHostPath("rel\\a.txt").value(), "rel/a.txt");
    EXPECT_EQ(tolvex::DosToHostPath("/host/path").value(), "/host/path");
}

TEST_F(DosPaths, ChangeDirectory) {
    fs::create_directories(root / "sub dir");
    fs::path saved = fs::current_path();
    std::string dos = tolvex::HostToDosPath((root / "sub dir").string()).value();
    EXPECT_EQ(DosChangeDirectory(dos.c_str()), 0);
    EXPECT_EQ(fs::current_path(), root / "sub dir");
    EXPECT_EQ(tolvex::DosToHostPath("c:file").value(), (root / "sub dir" / "file").string())
        << "a drive without a backslash is the drive's current directory";
    EXPECT_EQ(tolvex::DosToHostPath("\\top").value(), "/top");
    // 3 is the DOS code for a path not found; a failed change leaves the current directory as it
    // was.
    EXPECT_EQ(DosChangeDirectory("c:\\no\\such\\dir"), 3);
    EXPECT_EQ(DosChangeDirectory("q:\\"), 3);
    EXPECT_EQ(fs::current_path(), root / "sub dir");
    fs::current_path(saved);
}

} // namespace
