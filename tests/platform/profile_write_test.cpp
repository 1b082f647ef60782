/*
 * Checks writing to .ini files. A write changes the cached copy, which reads see at once, and
 * reaches the disk only when ProfileFlush puts a new file in place of the old one;
 * ProfileRevalidate picks up changes others made to the file in between. Tests compare the file
 * byte for byte, so comments, spacing, line ends and order outside the changed line count as much
 * as the values. Later tests make the flush fail, or edit, delete or lock the file between these
 * steps, and check that neither the user's text nor a pending write is lost.
 */
#include "platform/win16.h"
#include "test_support.h"
#include "tests/support/settings_file.h"
#include "tests/support/text_parts.h"
#include "tests/support/without_permission_override.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using ProfileWrite = TempWindowsDirectory;

// Holds what a careless rewrite would lose: a byte order mark, CRLF line ends, comments, uneven
// spacing, a section the program does not know and a double blank line.
const std::string kCrlfFile = "\xEF\xBB\xBF; Tolvex settings, edited by hand\r\n"
                              "\r\n"
                              "[butsys]\r\n"
                              "usenum = 2\r\n"
                              "\r\n"
                              "[mytool]\r\n"
                              "; not ours: keep\r\n"
                              "Colour=blue ; trailing words\r\n"
                              "  Indented   =  value  \r\n"
                              "\r\n"
                              "[user1]\r\n"
                              "panel=Panel one\r\n"
                              "cmd1=edit\r\n"
                              "\r\n"
                              "\r\n"
                              "[user2]\r\n"
                              "panel=Panel two\r\n";

TEST_F(ProfileWrite, ChangesOnlyItsOwnLine) {
    WriteFileBytes(windir / "Tolvex.ini", kCrlfFile);
    ASSERT_TRUE(WritePrivateProfileString("butsys", "usenum", "12", "Tolvex.ini"));
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "12") << "the cache sees the write at once";
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), kCrlfFile) << "nothing on disk before a flush";
    ASSERT_TRUE(tolvex::ProfileFlush());
    // The blanks around the equals sign stay; only 2 becomes 12.
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"),
              ReplacedOnce(kCrlfFile, "usenum = 2", "usenum = 12"));
}

TEST_F(ProfileWrite, KeepsTheLookOfTheLineItReplaces) {
    WriteFileBytes(windir / "Tolvex.ini", kCrlfFile);
    WritePrivateProfileString("MYTOOL", "indented", "other", "Tolvex.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    // The file's spelling of the key, its indent and the blanks before the value stay, though the
    // call used other capitals. The blanks after the old value go with it.
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"),
              ReplacedOnce(kCrlfFile, "  Indented   =  value  ", "  Indented   =  other"));
}

TEST_F(ProfileWrite, NewKeyEndsItsSectionAndNewSectionEndsTheFile) {
    WriteFileBytes(windir / "Tolvex.ini", kCrlfFile);
    WritePrivateProfileString("user1", "button1", "Blank", "Tolvex.ini");
    WritePrivateProfileString("user3", "panel", "Unprogrammed panel", "Tolvex.ini");
    WritePrivateProfileString("user3", "button1", "Blank", "Tolvex.ini");
    WritePrivateProfileString("user2", "cmd1", "none", "Tolvex.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    // The new key follows the last line with text in its section, ahead of the two blank lines
    // that set off [user2].
    std::string expected =
        ReplacedOnce(kCrlfFile, "cmd1=edit\r\n", "cmd1=edit\r\nbutton1=Blank\r\n");
    // cmd1 was written after [user3] had been added, yet it lands under [user2], above the blank
    // line that precedes the new header. New lines take the CRLF of the file.
    expected += "cmd1=none\r\n\r\n[user3]\r\npanel=Unprogrammed panel\r\nbutton1=Blank\r\n";
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), expected);
    // Forces the next reads to parse the file on disk, not the cached copy.
    tolvex::ResetProfilesForTests();
    EXPECT_EQ(ReadSetting("user3", "button1"), "Blank");
    EXPECT_EQ(ReadSetting("user1", "button1"), "Blank");
}

TEST_F(ProfileWrite, FreshFileAndFileWithoutFinalLineEnd) {
    WritePrivateProfileString("butsys", "usenum", "2", "Tolvex.ini");
    WritePrivateProfileString("user1", "panel", "Unprogrammed panel", "Tolvex.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    // A new file gets plain LF and no byte order mark; a blank line goes before a new header,
    // except at the top of the file.
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"),
              "[butsys]\nusenum=2\n\n[user1]\npanel=Unprogrammed panel\n");

    // The last line must be ended before anything is added, or j=2 would run on from k=1.
    WriteFileBytes(windir / "Other.ini", "[a]\nk=1");
    WritePrivateProfileString("a", "j", "2", "Other.ini");
    WritePrivateProfileString("b", "k", "3", "Other.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(windir / "Other.ini"), "[a]\nk=1\nj=2\n\n[b]\nk=3\n");
}

TEST_F(ProfileWrite, LineBreaksInAValueForgeNoLine) {
    WriteFileBytes(windir / "Tolvex.ini", "[user1]\ncmd1=edit\n");
    // A value ends at its first CR or LF, so only "evil" is kept. Written whole, it would add a
    // second [butsys] section with a usenum of its own.
    WritePrivateProfileString("user1", "cmd1", "evil\r\n[butsys]\r\nusenum=99\nx", "Tolvex.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    // A break at the very start leaves an empty value, and in the next call a lone CR cuts as
    // well.
    WritePrivateProfileString("user1", "arg1", "\nbhotkey1=1", "Tolvex.ini");
    WritePrivateProfileString("user2", "arg1", "two\rhotkey1=65", "Tolvex.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"),
              "[user1]\ncmd1=evil\narg1=\n\n[user2]\narg1=two\n");
    // A forged line would show up as a key only when the file is parsed afresh.
    tolvex::ResetProfilesForTests();
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "<missing>");
    EXPECT_EQ(ReadSetting("user1", "cmd1"), "evil");
    EXPECT_EQ(ReadSetting("user1", "bhotkey1"), "<missing>");
}

TEST_F(ProfileWrite, NamesThatWouldForgeLinesAreRefused) {
    WriteFileBytes(windir / "Tolvex.ini", "[user1]\ncmd1=edit\n");
    // Each of these would read back as something else: "a=b" as key a, "[x]" as a header, ";x" as
    // a comment, " padded" without its blank, and a line break as two lines.
    const char* badKeys[] = {"a=b", "a\nb", "a\rb", "[x]", ";x", " padded"};
    for (const char* key : badKeys)
        EXPECT_FALSE(WritePrivateProfileString("user1", key, "v", "Tolvex.ini")) << key;
    const char* badSections[] = {"a]b", "a\nb", " user1"};
    for (const char* section : badSections)
        EXPECT_FALSE(WritePrivateProfileString(section, "k", "v", "Tolvex.ini")) << section;
    // With every write refused there is nothing pending, and a flush with nothing to do succeeds.
    ASSERT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), "[user1]\ncmd1=edit\n");
}

TEST_F(ProfileWrite, NullValueRemovesKeyAndNullKeyRemovesSection) {
    WriteFileBytes(windir / "Tolvex.ini", "[a]\nk=1\nj=2\n[b]\nk=3\n[c]\nk=4\n");
    WritePrivateProfileString("a", "k", nullptr, "Tolvex.ini");
    // With a null key the header goes along with its keys, so not even an empty [b] is left.
    WritePrivateProfileString("b", nullptr, nullptr, "Tolvex.ini");
    EXPECT_EQ(ReadSetting("a", "k"), "<missing>");
    EXPECT_EQ(ReadSetting("b", "k"), "<missing>");
    ASSERT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), "[a]\nj=2\n[c]\nk=4\n");
}

TEST_F(ProfileWrite, UnchangedValuesWriteNothing) {
    WriteFileBytes(windir / "Tolvex.ini", "[a]\nk = 1\n");
    struct stat before, after;
    stat((windir / "Tolvex.ini").c_str(), &before);
    // K matches k and the value is equal, so the line keeps its blanks and the flush has no work.
    // Since a flush puts a new file in place, an unchanged inode number proves that none was
    // written.
    WritePrivateProfileString("a", "K", "1", "Tolvex.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    stat((windir / "Tolvex.ini").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino) << "the file was rewritten";
}

TEST_F(ProfileWrite, FlushReplacesTheFileWholeAndKeepsItsMode) {
    WriteFileBytes(windir / "Tolvex.ini", "[a]\nk=1\n");
    // A newly created file would normally take its mode from the umask, so 0640 survives only if
    // the flush copies it.
    chmod((windir / "Tolvex.ini").c_str(), 0640);
    struct stat before, after;
    stat((windir / "Tolvex.ini").c_str(), &before);
    WritePrivateProfileString("a", "k", "2", "Tolvex.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    stat((windir / "Tolvex.ini").c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino) << "written in place, not renamed over";
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // The lock file may stay; any other name beside the settings file counts as a leftover.
    int entries = 0;
    for (auto& entry : fs::directory_iterator(windir))
        entries +=
            entry.path().filename() != "Tolvex.ini" && entry.path().filename() != ".tolvex.lock"
                ? 1
                : 0;
    EXPECT_EQ(entries, 0) << "a temporary file was left behind";
}

TEST_F(ProfileWrite, WritesThroughASymbolicLink) {
    fs::create_directories(root / "real");
    WriteFileBytes(root / "real" / "Tolvex.ini", "[a]\nk=1\n");
    fs::create_symlink(root / "real" / "Tolvex.ini", windir / "Tolvex.ini");
    WritePrivateProfileString("a", "k", "2", "Tolvex.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    // Renaming over the link itself would turn it into a plain file and leave the real one stale,
    // so the flush has to replace the link's target.
    EXPECT_TRUE(fs::is_symlink(windir / "Tolvex.ini"));
    EXPECT_EQ(ReadFileBytes(root / "real" / "Tolvex.ini"), "[a]\nk=2\n");
}

TEST_F(ProfileWrite, HandEditIsSeenAfterTheNextInputAndPendingWritesSurviveIt) {
    WriteFileBytes(windir / "Tolvex.ini", "[a]\nk=1\n[b]\nk=1\n");
    EXPECT_EQ(ReadSetting("a", "k"), "1");
    // This stays pending while the file changes underneath; the edit below also moves the lines,
    // so the write has to find its place again by name.
    WritePrivateProfileString("b", "k", "ours", "Tolvex.ini");
    WriteFileBytes(windir / "Tolvex.ini", "; by hand\n[a]\nk=2\n[b]\nk=1\n");
    EXPECT_EQ(ReadSetting("a", "k"), "1") << "no file access between inputs";
    // Stands for the next input: it loads the edited file and lays the pending write over it, so a
    // gives 2 while b still gives ours.
    tolvex::ProfileRevalidate();
    EXPECT_EQ(ReadSetting("a", "k"), "2");
    EXPECT_EQ(ReadSetting("b", "k"), "ours");
    ASSERT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), "; by hand\n[a]\nk=2\n[b]\nk=ours\n");
}

TEST_F(ProfileWrite, EditMadeAfterTheLastInputIsNotOverwrittenByTheFlush) {
    WriteFileBytes(windir / "Tolvex.ini", "[a]\nk=1\n");
    WritePrivateProfileString("a", "j", "ours", "Tolvex.ini");
    WriteFileBytes(windir / "Tolvex.ini", "[a]\nk=theirs\n");
    // No revalidation came before this, so the flush itself has to take up the new text and add j
    // to it; writing out the cached copy would bring back k=1.
    ASSERT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), "[a]\nk=theirs\nj=ours\n");
}

TEST_F(ProfileWrite, FileDeletedByHandReadsAsMissing) {
    WriteFileBytes(windir / "Tolvex.ini", "[butsys]\nusenum=3\n");
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "3");
    fs::remove(windir / "Tolvex.ini");
    tolvex::ProfileRevalidate();
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "<missing>");
}

TEST_F(ProfileWrite, FailedFlushKeepsOldFileAndValuesAndTriesAgain) {
    const std::string original = "; keep me\r\n[butsys]\r\nusenum=2\r\n";
    WriteFileBytes(windir / "Tolvex.ini", original);
    WritePrivateProfileString("butsys", "usenum", "5", "Tolvex.ini");
    {
        // Root ignores permission bits and the flushes would succeed, hence the guard around this
        // block.
        WithoutPermissionOverride guard;
        // The file can still be read, but no new file can be created or renamed in the directory.
        fs::permissions(windir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(tolvex::ProfileFlush());
        EXPECT_FALSE(tolvex::ProfileFlush()) << "still failing, still pending";
        // Write access has to be back for the retry below and for removing the temporary
        // directory.
        fs::permissions(windir, fs::perms::owner_all);
    }
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), original);
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "5");
    EXPECT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), "; keep me\r\n[butsys]\r\nusenum=5\r\n");
}

TEST_F(ProfileWrite, FullDiskLeavesTheOldFile) {
    std::string original = "[butsys]\nusenum=2\n";
    WriteFileBytes(windir / "Tolvex.ini", original);
    // Well past the 1024 bytes allowed below, so the write of the new file fails partway.
    WritePrivateProfileString("user1", "panel", std::string(4096, 'p').c_str(), "Tolvex.ini");
    rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered; the hard one stays, so the old value can be set again.
    rlimit small = old;
    small.rlim_cur = 1024; // a write past this fails with EFBIG, as on a full disk
    // By default this signal ends the process; ignored, it lets the write return an error.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    bool flushed = tolvex::ProfileFlush();
    // Restored before any check, since the limit holds for the whole process, test output
    // included.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(flushed);
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), original);
    EXPECT_TRUE(tolvex::ProfileFlush());
    // ReadSetting gives back at most 255 of the 4096 characters, so only that length is compared.
    EXPECT_EQ(ReadSetting("user1", "panel").size(), 255u);
}

// What a bar writes while its file cannot be read (a first run's fresh panels, since the
// count reads as missing) would overwrite the user's own panels once it can: it lives in
// memory while the file stays unreadable and is never written.
TEST_F(ProfileWrite, UnreadableFileIsNeverWrittenOver) {
    WriteFileBytes(windir / "Tolvex.ini", "[butsys]\nusenum=2\n");
    // Write access without read access: the file could be replaced, but its contents are not
    // known.
    chmod((windir / "Tolvex.ini").c_str(), 0200);
    {
        WithoutPermissionOverride guard;
        EXPECT_EQ(ReadSetting("butsys", "usenum"), "<missing>");
        // The write reports failure although the value is kept in memory; nothing is queued for
        // disk, which is why the flush below succeeds.
        EXPECT_FALSE(WritePrivateProfileString("butsys", "usenum", "5", "Tolvex.ini"));
        EXPECT_TRUE(tolvex::ProfileFlush());
        tolvex::ProfileRevalidate();
        EXPECT_EQ(ReadSetting("butsys", "usenum"), "5") << "its own write, while unreadable";
    }
    chmod((windir / "Tolvex.ini").c_str(), 0600);
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), "[butsys]\nusenum=2\n");
    // Once the file can be read, its contents replace the value held in memory, and the flush
    // after it must not bring the 5 back.
    tolvex::ProfileRevalidate();
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "2") << "the file's own once readable";
    EXPECT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), "[butsys]\nusenum=2\n");
}

// A name relative to the current directory names the file it named when it was used, even
// after the program changes its directory.
TEST_F(ProfileWrite, RelativeNameKeepsItsFileAcrossADirectoryChange) {
    fs::create_directories(root / "one" / "sub");
    fs::create_directories(root / "two" / "sub");
    WriteFileBytes(root / "two" / "sub" / "x.ini", "[s]\nk=two\n");
    fs::path before = fs::current_path();
    fs::current_path(root / "one");
    // Nothing is on disk yet, so the pending write has to remember the full path,
    // root/one/sub/x.ini.
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "one", "sub\\x.ini"));
    fs::current_path(root / "two");
    tolvex::ProfileRevalidate();
    bool flushed = tolvex::ProfileFlush();
    char buffer[16];
    // The same name now means the file under two, so one name has two cached files at this point.
    GetPrivateProfileString("s", "k", "-", buffer, sizeof buffer, "sub\\x.ini");
    // The current directory belongs to the whole process, so it is put back before the results are
    // checked.
    fs::current_path(before);
    EXPECT_TRUE(flushed);
    EXPECT_EQ(ReadFileBytes(root / "one" / "sub" / "x.ini"), "[s]\nk=one\n");
    EXPECT_EQ(ReadFileBytes(root / "two" / "sub" / "x.ini"), "[s]\nk=two\n");
    EXPECT_STREQ(buffer, "two");
}

} // namespace
