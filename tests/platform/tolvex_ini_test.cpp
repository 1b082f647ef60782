/*
 * Runs the tolvex-ini program as a separate process and judges it by its exit status, its two
 * output streams and the bytes it leaves on disk. The tests put their ini files in the temporary
 * windir or root, then call Run one or more times; a later run sees what an earlier one wrote, so
 * set is checked both by reading the file and by a following get. Bad calls go through
 * ExpectError, which holds the one form that a failure may take. The last test also reads the
 * binary table file that a set makes beside the ini file.
 */
#include "test_support.h"
#include "tests/support/host_process.h"
#include "tests/support/table_file_bytes.h"

#include <sys/stat.h>

namespace {

class TolvexIni : public TempWindowsDirectory {
  protected:
    // No bar of the machine's is asked to reload.
    ProgramRun Run(std::vector<std::string> args, const fs::path& cwd = {}) {
        // args is a copy, so putting the program's path in front leaves the caller's list, such as
        // a row of a case table, as it was.
        args.insert(args.begin(), std::string(TOLVEX_BIN_DIR) + "/tolvex-ini");
        return RunProgram(args, {{"TOLVEX_SOCKET", (root / "no-bar").string()}}, 30, cwd.string());
    }
    // A failure is status 2, nothing on standard output and a single line on standard error that
    // begins with the program's name.
    void ExpectError(const ProgramRun& o, const std::string& about) {
        EXPECT_EQ(o.status, 2) << about;
        EXPECT_EQ(o.out, "") << about;
        // This has to stop the function: for an empty text both find and size() - 1 give npos, and
        // the next check would pass. It leaves only this function, so a caller's loop goes on with
        // its next case.
        ASSERT_FALSE(o.err.empty()) << about;
        // The first line break must be the last character, which rules out both a second line and
        // a line without its end.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "not one line: " << o.err;
        EXPECT_EQ(o.err.rfind("tolvex-ini: ", 0), 0u) << o.err;
    }
};

TEST_F(TolvexIni, GetGivesWhatAReadGives) {
    // The key is not there yet, so the default is printed, or an empty line when no default was
    // given.
    EXPECT_EQ(Run({"get", "butsys", "usenum", "ERROR"}).out, "ERROR\n");
    EXPECT_EQ(Run({"get", "butsys", "usenum"}).out, "\n");
    WriteFileBytes(windir / "Tolvex.ini",
                   "[butsys]\r\nusenum = 12\r\n[user1]\r\npanel=Long name\r\n");
    // Section and key are found without regard to case, and the blanks around "=" and the carriage
    // return are not part of the value.
    ProgramRun o = Run({"get", "BUTSYS", "UseNum", "ERROR"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "12\n");
    // The last argument is a buffer size that counts the terminator: 5 leaves room for "Long", and
    // 3 cuts the default "none" to "no" in the same way.
    EXPECT_EQ(Run({"get", "user1", "panel", "x", "5"}).out, "Long\n");
    EXPECT_EQ(Run({"get", "user1", "cmd1", "none", "3"}).out, "no\n");
}

TEST_F(TolvexIni, SetChangesOneLineOnDisk) {
    const std::string original = "; mine\r\n[butsys]\r\nusenum=2\r\n\r\n[other]\r\nx=1\r\n";
    WriteFileBytes(windir / "Tolvex.ini", original);
    ProgramRun o = Run({"set", "butsys", "usenum", "3"});
    EXPECT_EQ(o.status, 0) << o.err;
    // The whole file is compared, so the comment, the blank line, the CRLF line ends and the other
    // section must all survive the change.
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"),
              "; mine\r\n[butsys]\r\nusenum=3\r\n\r\n[other]\r\nx=1\r\n");
    // The file has no [user1] section yet, so this set has to add the section as well as the key.
    EXPECT_EQ(Run({"set", "user1", "panel", "Fresh panel"}).status, 0);
    EXPECT_EQ(Run({"get", "user1", "panel"}).out, "Fresh panel\n");
}

TEST_F(TolvexIni, SectionsAndKeys) {
    WriteFileBytes(windir / "Tolvex.ini", "[butsys]\nusenum=2\n[user1]\npanel=a\nbutton1=b\n");
    EXPECT_EQ(Run({"sections"}).out, "butsys\nuser1\n");
    EXPECT_EQ(Run({"keys", "USER1"}).out, "panel\nbutton1\n");
    EXPECT_EQ(Run({"keys", "none"}).out, "");
}

TEST_F(TolvexIni, FileOption) {
    fs::create_directories(root / "work");
    WriteFileBytes(root / "work" / "my.ini", "[s]\nk=v\n");
    EXPECT_EQ(Run({"--file", (root / "work" / "my.ini").string(), "get", "s", "k"}).out, "v\n");
    EXPECT_EQ(Run({"--file", "my.ini", "set", "s", "k", "w"}, root / "work").status, 0);
    EXPECT_EQ(ReadFileBytes(root / "work" / "my.ini"), "[s]\nk=w\n");
    EXPECT_FALSE(fs::exists(windir / "my.ini")) << "a relative --file is the current directory's";
    EXPECT_EQ(Run({"--file=" + (root / "work" / "my.ini").string(), "sections"}).out, "s\n");
}

TEST_F(TolvexIni, ErrorsChangeNothing) {
    const std::string original = "[butsys]\nusenum=2\n";
    WriteFileBytes(windir / "Tolvex.ini", original);
    fs::create_directories(root / "adir");
    const std::string pipe = (root / "pipe").string();
    // Opening a pipe for reading normally blocks until a writer comes, so a program that simply
    // opened it would hang here instead of reporting an error.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        const char* about;
    } cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command"},
        {{"--bogus", "sections"}, "unknown option"},
        {{"get", "butsys"}, "too few"},
        {{"set", "butsys", "usenum"}, "too few for set"},
        {{"set", "butsys", "usenum", "3", "4"}, "too many"},
        {{"keys"}, "keys without section"},
        {{"get", "butsys", "usenum", "x", "0"}, "zero size"},
        {{"get", "butsys", "usenum", "x", "ten"}, "size not a number"},
        {{"set", "butsys", "use=num", "3"}, "key with ="},
        {{"set", "but]sys", "usenum", "3"}, "section with ]"},
        {{"set", "butsys", "usenum", "3\n[x]"}, "value with a line break"},
        {{"--file", (root / "adir").string(), "get", "s", "k"}, "a directory"},
        {{"--file", (root / "adir").string(), "set", "s", "k", "v"}, "a directory"},
        {{"--file", pipe, "get", "s", "k"}, "a pipe, which nobody writes"},
        {{"--file", pipe, "set", "s", "k", "v"}, "a pipe, never replaced"},
        {{"--file", "/dev/zero", "keys", "s"}, "a device without end"},
        {{"--file", (root / "none" / "x.ini").string(), "set", "s", "k", "v"}, "no such dir"},
        {{"--file", "q:\\x.ini", "set", "s", "k", "v"}, "unmapped drive"},
    };
    for (const Case& c : cases)
        ExpectError(Run(c.args), c.about);
    // One look after the whole table is enough, since a single case that wrote to the file would
    // still show here.
    EXPECT_EQ(ReadFileBytes(windir / "Tolvex.ini"), original);
    EXPECT_FALSE(fs::exists(root / "none"));
    EXPECT_TRUE(fs::is_fifo(pipe));
    // A temporary file left beside the ini file by a failed set would show up as a second name.
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(windir))
        left.push_back(e.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"Tolvex.ini"});
}

// A value longer than the bar reads is written as given, and said in one line; the limits
// are the read sizes of the settings schema, in characters for texts the bar shows.
TEST_F(TolvexIni, AValueLongerThanTheBarReadsIsSaidAndWrittenAsGiven) {
    std::string file = (root / "long.ini").string();
    // Nine characters of two bytes each, 18 bytes in all: no note is expected for them, so the
    // limit of 9 counts characters. One more "x" makes ten and brings the note.
    const std::string nineWide =
        "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F\xC3\xA9\xC3\xA8";
    struct Case {
        const char* key;
        std::string value;
        const char* note; // after "the bar reads only the first "; empty: none
    } cases[] = {
        {"button1", "ABCDEFGHIJ", "9 characters of [user1] button1 (this value has 10)"},
        {"button2", nineWide, ""},
        {"button3", nineWide + "x", "9 characters of [user1] button3 (this value has 10)"},
        {"cmd4", std::string(127, 'p'), ""},
        {"cmd5", std::string(128, 'p'), "127 bytes of [user1] cmd5 (this value has 128)"},
        {"arg6", std::string(200, 'a'), "127 bytes of [user1] arg6 (this value has 200)"},
        {"panel", std::string(31, 'n'), "30 characters of [user1] panel (this value has 31)"},
    };
    for (const Case& c : cases) {
        ProgramRun o = Run({"--file", file, "set", "user1", c.key, c.value});
        EXPECT_EQ(o.status, 0) << c.key << ": " << o.err;
        std::string note =
            *c.note ? std::string("tolvex-ini: the bar reads only the first ") + c.note + "\n" : "";
        EXPECT_EQ(o.err, note) << c.key;
        // The size 1024 is well above the longest value here, 200 bytes, so get itself shortens
        // nothing.
        EXPECT_EQ(Run({"--file", file, "get", "user1", c.key, "", "1024"}).out, c.value + "\n")
            << c.key << " not written as given";
    }
}

// With no bar running, a hotkey set with tolvex-ini reaches the table file the next bar
// loads, which is made when there is none.
TEST_F(TolvexIni, AHotkeySetWithNoBarRunningMakesTheMissingTableFile) {
    WriteFileBytes(windir / "Tolvex.ini", "[butsys]\nusenum=2\n[user1]\npanel=One\n");
    ProgramRun o = Run({"set", "user1", "hotkey3", "65"});
    ASSERT_EQ(o.status, 0) << o.err;
    std::string table = ReadFileBytes(windir / "tl.tl");
    ASSERT_EQ(table.size(), kTableFileSize);
    EXPECT_EQ(WordAt(table, 0), 2);
    // hotkey3 is looked up at index 2, as entries count from zero. Its word lies two bytes into
    // the entry; the word at the entry's start is the one that bhotkey3 sets below.
    EXPECT_EQ(WordAt(table, TableEntryOffset(1, 2) + 2), 65);
    // This second set finds a table file already there and must bring it up to date too.
    ASSERT_EQ(Run({"set", "user1", "bhotkey3", "1"}).status, 0);
    table = ReadFileBytes(windir / "tl.tl");
    EXPECT_EQ(WordAt(table, TableEntryOffset(1, 2)), 1) << "the table file there was rebuilt";
}

} // namespace
