/*
 * Exercises the 16-bit file calls on real files in a temporary Windows directory:
 * GetWindowsDirectory names the directory, OpenFile turns a path into a handle, and _lread,
 * _lwrite, _llseek and _lclose work on that handle. Many tests then read the result straight from
 * the host's file system, so they see what another program would see rather than what the handle
 * holds.
 */
#include "platform/kernel/dos_paths.h"
#include "platform/win16.h"
#include "test_support.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Files = TempWindowsDirectory;

// Built from what GetWindowsDirectory returns, as a program would do it, so the opens below also
// prove that the shown directory works as part of a path.
std::string TableFilePath() {
    char directory[200];
    UINT length = GetWindowsDirectory(directory, sizeof directory);
    EXPECT_EQ(length, std::strlen(directory));
    return std::string(directory) + "\\tl.tl";
}

TEST_F(Files, WindowsDirectoryIsShownAsADosPathThatOpens) {
    char directory[200];
    GetWindowsDirectory(directory, sizeof directory);
    std::string expected = "c:" + windir.string();
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(std::string(directory), expected);

    OFSTRUCT info;
    HFILE file = OpenFile(TableFilePath().c_str(), &info, OF_CREATE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "\x02\x00table", 7), 7u);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(ReadFileBytes(windir / "tl.tl"), std::string("\x02\x00table", 7));
    EXPECT_EQ(std::string(info.szPathName), expected + "\\tl.tl");
}

TEST_F(Files, WindowsDirectoryOutsideEveryDriveIsAHostPath) {
    // The only drive points at a folder that does not hold the Windows directory, which therefore
    // has no DOS path.
    setenv("TOLVEX_DRIVES", ("d=" + root.string() + "/nowhere").c_str(), 1);
    char directory[200];
    GetWindowsDirectory(directory, sizeof directory);
    EXPECT_EQ(std::string(directory), windir.string());
    OFSTRUCT info;
    HFILE file = OpenFile(TableFilePath().c_str(), &info, OF_CREATE);
    ASSERT_NE(file, HFILE_ERROR);
    _lclose(file);
    EXPECT_TRUE(fs::exists(windir / "tl.tl"));
}

TEST_F(Files, WindowsDirectoryIsCreatedAndTooSmallABufferIsTold) {
    setenv("TOLVEX_WINDIR", (root / "new" / "win").c_str(), 1);
    char directory[200];
    UINT length = GetWindowsDirectory(directory, sizeof directory);
    EXPECT_TRUE(fs::is_directory(root / "new" / "win"));
    char small[4] = "abc";
    // A buffer that is too small gets an empty string, and the result is the size needed with the
    // closing null, hence length + 1.
    EXPECT_EQ(GetWindowsDirectory(small, sizeof small), length + 1);
    EXPECT_STREQ(small, "");
}

TEST_F(Files, DefaultWindowsDirectoryFollowsXdgConfigHome) {
    // Without TOLVEX_WINDIR the directory is tolvex under XDG_CONFIG_HOME, and without that too,
    // .config/tolvex under HOME.
    unsetenv("TOLVEX_WINDIR");
    setenv("XDG_CONFIG_HOME", (root / "xdg").c_str(), 1);
    char directory[200];
    GetWindowsDirectory(directory, sizeof directory);
    EXPECT_TRUE(fs::is_directory(root / "xdg" / "tolvex"));
    EXPECT_EQ(tolvex::DosToHostPath(directory).value(), (root / "xdg" / "tolvex").string());
    unsetenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    std::string savedHome = home ? home : "";
    setenv("HOME", (root / "home").c_str(), 1);
    GetWindowsDirectory(directory, sizeof directory);
    EXPECT_TRUE(fs::is_directory(root / "home" / ".config" / "tolvex"));
    // The environment belongs to the whole process, so HOME is put back for later tests.
    setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(Files, OpenModes) {
    std::string path = (windir / "data.bin").string();
    OFSTRUCT info;
    EXPECT_EQ(OpenFile(path.c_str(), &info, OF_READ), HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, 2);
    EXPECT_EQ(OpenFile(path.c_str(), &info, OF_READWRITE), HFILE_ERROR);
    EXPECT_FALSE(fs::exists(path)) << "OF_READWRITE created the file";

    WriteFileBytes(path, "0123456789");
    HFILE file = OpenFile(path.c_str(), &info, OF_READWRITE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(info.nErrCode, 0);
    EXPECT_EQ(_lwrite(file, "ab", 2), 2u);
    char buffer[16] = {};
    // Reading goes on where the write stopped, at 2, so 8 of the 10 bytes are left.
    EXPECT_EQ(_lread(file, buffer, sizeof buffer), 8u);
    EXPECT_STREQ(buffer, "23456789");
    EXPECT_EQ(_llseek(file, 0, 0), 0);
    // The third argument is the origin: 0 the start, 1 the current position, 2 the end. From the
    // end, 10 - 2 = 8, and one further is 9.
    EXPECT_EQ(_llseek(file, -2, 2), 8);
    EXPECT_EQ(_llseek(file, 1, 1), 9);
    _lclose(file);
    EXPECT_EQ(ReadFileBytes(path), "ab23456789") << "OF_READWRITE shortened the file";

    file = OpenFile(path.c_str(), &info, OF_READ);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "zz", 2), 0xFFFFu) << "a file opened for reading took a write";
    _lclose(file);

    file = OpenFile(path.c_str(), &info, OF_CREATE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_llseek(file, 0, 2), 0) << "OF_CREATE keeps old bytes";
    _lclose(file);
    EXPECT_EQ(fs::file_size(path), 0u);
}

// Tells a file that was replaced from one rewritten in place: the path stays the same, the inode
// does not.
ino_t InodeOf(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_ino;
}

// What a handle writes to a file of the Windows directory goes to a new file, which takes
// the old one's place whole when the handle is flushed (before the next input) or closed:
// until then a reader finds the old file whole.
TEST_F(Files, WritesToATableFileLandWholeWhenTheHandleIsFlushedOrClosed) {
    fs::path table = windir / "tl.tl";
    WriteFileBytes(table, "old table");
    ino_t old = InodeOf(table);
    OFSTRUCT info;
    HFILE file = OpenFile(TableFilePath().c_str(), &info, OF_READWRITE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "new", 3), 3u);
    EXPECT_EQ(_lwrite(file, " one", 4), 4u);
    char rest[4] = {};
    // The seven characters written cover "old tab", so of the three asked for only the last two,
    // "le", are there.
    EXPECT_EQ(_lread(file, rest, 3), 2u) << "the handle reads what it wrote";
    EXPECT_STREQ(rest, "le");
    EXPECT_EQ(ReadFileBytes(table), "old table");
    EXPECT_EQ(InodeOf(table), old);
    ASSERT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(table), "new onele");
    EXPECT_NE(InodeOf(table), old) << "written in place";

    // The handle outlives the flush, and this change again stays hidden until the close.
    EXPECT_EQ(_llseek(file, 7, 0), 7);
    EXPECT_EQ(_lwrite(file, "!", 1), 1u);
    EXPECT_EQ(ReadFileBytes(table), "new onele");
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(ReadFileBytes(table), "new one!e");

    // OF_CREATE leaves the old file in place until the new one is closed.
    file = OpenFile(TableFilePath().c_str(), &info, OF_CREATE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "x", 1), 1u);
    EXPECT_EQ(ReadFileBytes(table), "new one!e");
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(ReadFileBytes(table), "x");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(windir))
        left.push_back(entry.path().filename());
    // directory_iterator promises no order, so the names are sorted before they are compared. The
    // lock file is expected to stay.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{".tolvex.lock", "tl.tl"})) << "temporary files left";
}

// A link or a FIFO planted in place of a file of the Windows directory is never opened.
TEST_F(Files, ATableFileThatIsALinkOrAFifoIsNeverOpened) {
    fs::path elsewhere = root / "elsewhere";
    WriteFileBytes(elsewhere, "not a table");
    fs::create_symlink(elsewhere, windir / "tl.tl");
    OFSTRUCT info;
    for (UINT mode : {UINT(OF_READ), UINT(OF_READWRITE), UINT(OF_CREATE)}) {
        EXPECT_EQ(OpenFile(TableFilePath().c_str(), &info, mode), HFILE_ERROR) << mode;
        // 5 is the DOS code for access denied.
        EXPECT_EQ(info.nErrCode, 5) << mode;
    }
    // OF_CREATE followed through the link would have emptied this file.
    EXPECT_EQ(ReadFileBytes(elsewhere), "not a table");
    EXPECT_TRUE(fs::is_symlink(windir / "tl.tl"));
    fs::remove(windir / "tl.tl");
    ASSERT_EQ(mkfifo((windir / "tl.tl").c_str(), 0644), 0);
    // A plain open of a FIFO for reading waits for a writer, so following it would hang the test
    // rather than fail it.
    for (UINT mode : {UINT(OF_READ), UINT(OF_READWRITE), UINT(OF_CREATE)})
        EXPECT_EQ(OpenFile(TableFilePath().c_str(), &info, mode), HFILE_ERROR) << mode;
    EXPECT_TRUE(fs::is_fifo(windir / "tl.tl"));
}

// A Windows directory whose name holds a backslash has no DOS form: it is shown as its
// host path, and a path made from that names the files in it.
TEST_F(Files, AWindowsDirectoryWithABackslashInItsNameNamesItsOwnFiles) {
    fs::path odd = root / "a\\b" / "windows";
    fs::create_directories(odd);
    setenv("TOLVEX_WINDIR", odd.c_str(), 1);
    char directory[300];
    GetWindowsDirectory(directory, sizeof directory);
    EXPECT_EQ(std::string(directory), odd.string());
    OFSTRUCT info;
    HFILE file = OpenFile((std::string(directory) + "\\tl.tl").c_str(), &info, OF_CREATE);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_EQ(_lwrite(file, "table", 5), 5u);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(ReadFileBytes(odd / "tl.tl"), "table");
    EXPECT_FALSE(fs::exists(root / "a")) << "the backslash taken for a separator";
    // Only the part after the directory is read as DOS text: its backslashes separate names, while
    // the one inside the folder name stays.
    EXPECT_EQ(tolvex::DosToHostPath(std::string(directory) + "\\sub\\x.txt").value(),
              (odd / "sub" / "x.txt").string());
}

TEST_F(Files, BareNamesAreRelativeToTheCurrentDirectory) {
    fs::path saved = fs::current_path();
    fs::current_path(root);
    OFSTRUCT info;
    HFILE file = OpenFile("here.txt", &info, OF_CREATE);
    // Put back before the assertion, since a failed ASSERT_NE leaves the test at once and would
    // strand later tests in root.
    fs::current_path(saved);
    ASSERT_NE(file, HFILE_ERROR);
    _lclose(file);
    EXPECT_TRUE(fs::exists(root / "here.txt"));
    EXPECT_FALSE(fs::exists(windir / "here.txt"));
}

TEST_F(Files, ForeignAndClosedHandlesAreRefused) {
    // An open descriptor that did not come from OpenFile must be refused by read and close alike.
    // F_GETFD answers only for an open descriptor, so getting its flag back proves that _lclose
    // left it alone.
    int foreign = open("/dev/null", O_RDONLY | O_CLOEXEC);
    char byte;
    EXPECT_EQ(_lread(HFILE(foreign), &byte, 1), 0xFFFFu);
    EXPECT_EQ(_lclose(HFILE(foreign)), HFILE_ERROR);
    EXPECT_EQ(fcntl(foreign, F_GETFD), FD_CLOEXEC) << "closed a descriptor it did not open";
    close(foreign);
    OFSTRUCT info;
    HFILE file = OpenFile((windir / "x").c_str(), &info, OF_CREATE);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(_lclose(file), HFILE_ERROR);
    EXPECT_EQ(OpenFile(windir.c_str(), &info, OF_READ), HFILE_ERROR) << "a directory opened";
    EXPECT_EQ(OpenFile("q:\\x", &info, OF_READ), HFILE_ERROR);
}

TEST_F(Files, DescriptorsDoNotSurviveExec) {
    OFSTRUCT info;
    HFILE file = OpenFile((windir / "x").c_str(), &info, OF_CREATE);
    // The handle is itself a descriptor, so without this flag a program started by exec would
    // inherit it.
    EXPECT_EQ(fcntl(file, F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
    _lclose(file);
}

} // namespace
