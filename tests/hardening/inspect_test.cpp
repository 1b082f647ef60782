// tolvex-inspect on real files: agreeing, disagreeing, hotkeys that cannot fire and
// unreadable input; it never writes.
#include "tests/hardening/hardening_support.h"
#include "tests/support/text_parts.h"

#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

// Runs the real tolvex-inspect as a child and judges it by exit status and output. The tests below
// expect 0 when the files agree, even if some hotkeys are dead, 1 when they differ, and 2 for bad
// usage or input that cannot be read.
class InspectTest : public HardeningTest {
  protected:
    ChildResult Inspect(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {BinPath("tolvex-inspect")};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunChild(argv, {});
    }
    ChildResult InspectWindir() { return Inspect({"--windir", windir_}); }
};

const uint16_t F5 = 116, F6 = 117, F7 = 118, F8 = 119;

TEST_F(InspectTest, FilesThatAgreeExitZeroAndListEveryButton) {
    // Entries count panels from 1 but buttons from 0, while the output counts both from 1: {2, 2,
    // 1, F5, MOD_CTRL} is panel 2 button 3, labelled L2.3, and prints as (1,116,4) for enabled,
    // key and modifiers.
    std::vector<TableEntry> hotkeys = {{2, 2, 1, F5, MOD_CTRL}};
    WriteSettingsAndTable(LinuxSettingsText(3, hotkeys), TableFileBytes(3, hotkeys));
    ChildResult r = InspectWindir();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the files agree"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Panel 3 \"Panel 3\""), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("L2.3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("prog2.3"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("No Args"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("on Ctl F5 (1,116,4)"), std::string::npos) << r.output;
}

TEST_F(InspectTest, FilesThatDisagreeExitOneAndNameTheEntry) {
    // The settings stay the same for all three cases, three panels with Ctl F5 on panel 2 button
    // 3, and the table alone varies. In the last case 100 bytes end inside row 1, which spans
    // bytes 74 to 145, so the entry of panel 2 is not reached.
    struct Case {
        const char* what;
        std::string table;
        const char* expected;
    } cases[] = {
        {"entry", TableFileBytes(3, {}),
         "panel 2 button 3: settings on Ctl F5 (1,116,4), table off None (0,0,0)"},
        {"count", TableFileBytes(2, {{2, 2, 1, F5, MOD_CTRL}}), "records 2 panels"},
        {"short file", TableFileBytes(3, {{2, 2, 1, F5, MOD_CTRL}}, 100), "cut short"},
    };
    for (const Case& c : cases) {
        WriteSettingsAndTable(LinuxSettingsText(3, {{2, 2, 1, F5, MOD_CTRL}}), c.table);
        ChildResult r = InspectWindir();
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.what << "\n" << r.output;
    }
}

TEST_F(InspectTest, NamesEveryHotkeyThatCanNeverFire) {
    // A hotkey is shadowed when an earlier one has the same key and asks for no modifier that the
    // later one lacks. Ctl Shift F6 is covered both by button 2 (Ctl F6) and by button 3 (F6); the
    // report names the earlier of them, button 2.
    std::vector<TableEntry> hotkeys = {
        {1, 0, 1, F5, 0},                    // fires for F5 with any modifiers
        {2, 0, 1, F5, MOD_CTRL},             // shadowed by panel 1 button 1
        {1, 1, 1, F6, MOD_CTRL},             // Ctrl+F6
        {1, 2, 1, F6, 0},                    // F6 alone still fires: not shadowed
        {1, 5, 1, F6, MOD_CTRL | MOD_SHIFT}, // shadowed by panel 1 button 2
        {1, 3, 0, F7, 0},                    // disabled
        {1, 4, 1, 200, 0},                   // names nothing
        {3, 11, 1, 0, MOD_ALT},              // no key at all
    };
    std::string table = TableFileBytes(3, hotkeys);
    // Builds a table whose count is 3 but which also has hotkeys in rows 0 and 5. These rows have
    // no counterpart in the settings, and the status of 0 below shows that they do not count as a
    // disagreement.
    std::string withHigh = TableFileBytes(3, {{5, 0, 1, F8, 0}, {0, 0, 1, F8, 0}});
    // The table is a 2-byte count followed by rows of 12 entries of 6 bytes, starting with row 0.
    // Row 1 therefore begins at byte 74 and row 3 ends before byte 290; copying that range leaves
    // the count, row 0 and row 5 as they were.
    for (size_t i = 2 + 6 * 12; i < 2 + 6 * 12 * 4; ++i) {
        withHigh[i] = table[i]; // rows 1 to 3 as above, plus row 0 and row 5
    }
    WriteSettingsAndTable(LinuxSettingsText(3, hotkeys), withHigh);
    ChildResult r = InspectWindir();
    EXPECT_EQ(r.status, 0) << r.output;
    const char* expected[] = {
        "panel 2 button 1 Ctl F5: shadowed by panel 1 button 1 (F5)",
        "panel 1 button 6 Ctl Shift F6: shadowed by panel 1 button 2 (Ctl F6)",
        "panel 1 button 4 F7: disabled",
        "panel 1 button 5 None: key 200 names nothing",
        "panel 3 button 12 None: key 0 names nothing",
        "panel 5 button 1 F8: panel above the count 3",
        "panel 0 button 1 F8: row 0 is never scanned",
    };
    for (const char* line : expected) {
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    }
    // The colon after the key marks a line of the dead hotkey report, so these two checks prove
    // that hotkeys which still fire are not reported. Plain F6 comes after Ctl F6 but still fires
    // when Ctrl is not held.
    EXPECT_EQ(r.output.find("panel 1 button 3 F6:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("panel 1 button 1 F5:"), std::string::npos) << r.output;
}

// A panel past the count keeps its keys in the settings file, but no table a bar loads
// holds them.
TEST_F(InspectTest, AHotkeyOfAPanelAboveTheCountInTheSettingsFileCanNeverFire) {
    // Keys in the settings file number the buttons from 1, so hotkey2=119 with modkey2=4 is Ctl F8
    // on button 2. The count stays 2 and the table matches the first two panels, so the extra
    // section must not change the exit status.
    WriteSettingsAndTable(LinuxSettingsText(2, {{1, 0, 1, F5, 0}}) +
                              "[user3]\npanel=Beyond\nbhotkey2=1\nhotkey2=119\nmodkey2=4\n",
                          TableFileBytes(2, {{1, 0, 1, F5, 0}}));
    ChildResult r = InspectWindir();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("panel 3 button 2 Ctl F8: panel above the count 2 (in the settings "
                            "file)"),
              std::string::npos)
        << r.output;
}

// Which files are meant would be unclear: bad usage, in one line.
TEST_F(InspectTest, TheWindowsDirectoryWithFilesOfTheirOwnIsBadUsage) {
    WriteSettingsAndTable(LinuxSettingsText(2), TableFileBytes(2, {}));
    // The same files pass with --windir alone, so the status 2 below can only come from the mix of
    // options.
    ASSERT_EQ(InspectWindir().status, 0);
    const std::vector<std::vector<std::string>> cases = {
        {"--windir", windir_, "--ini", Win("Tolvex.ini"), "--table", Win("tl.tl")},
        {"--ini", Win("Tolvex.ini"), "--table", Win("tl.tl"), "--windir", windir_},
        {"--windir", windir_, "--table", Win("tl.tl")},
    };
    for (const auto& args : cases) {
        ChildResult r = Inspect(args);
        EXPECT_EQ(r.status, 2) << r.output;
        // Comparing the whole output, not searching in it, also proves that no listing is printed
        // before the complaint.
        EXPECT_EQ(r.output, "tolvex-inspect: --windir goes without --ini and --table (see "
                            "tolvex-inspect --help)\n");
    }
}

TEST_F(InspectTest, DeadHotkeysFollowTheSettingsWhenTheTableWillBeRebuilt) {
    // The count differs, so a bar rebuilds the table from the settings file.
    WriteSettingsAndTable(LinuxSettingsText(2, {{1, 0, 1, F5, 0}, {2, 3, 1, F5, MOD_ALT}}),
                          TableFileBytes(7, {}));
    // The table has no hotkeys at all, so a shadowed one can be found only by scanning the
    // settings. F5 without modifiers on panel 1 button 1 fires with Alt held too, and so covers
    // Alt F5 on panel 2 button 4.
    ChildResult r = InspectWindir();
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("rebuilt from the settings file"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("panel 2 button 4 Alt F5: shadowed by panel 1 button 1 (F5)"),
              std::string::npos)
        << r.output;
}

TEST_F(InspectTest, BareFileNamesAreTakenFromTheCurrentDirectory) {
    // The Windows directory holds other files than the ones named.
    WriteSettingsAndTable(LinuxSettingsText(2), TableFileBytes(2, {}));
    // Three panels here against two in the Windows directory: \"Panel 3\" in the output tells
    // which pair of files was read, even though TOLVEX_WINDIR names the other.
    WriteFileBytes(root_ + "/Tolvex.ini", LinuxSettingsText(3, {{3, 0, 1, F5, 0}}));
    WriteFileBytes(root_ + "/tl.tl", TableFileBytes(3, {{3, 0, 1, F5, 0}}));
    ChildOptions options;
    options.directory = root_;
    options.env["TOLVEX_WINDIR"] = windir_;
    ChildResult r =
        RunChild({BinPath("tolvex-inspect"), "--ini", "Tolvex.ini", "--table", "tl.tl"}, options);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Panel 3"), std::string::npos) << r.output;
}

TEST_F(InspectTest, UnreadableInputExitsTwo) {
    WriteFileBytes(Win("Tolvex.ini"), LinuxSettingsText(2));
    // The panel count at the start of a table takes two bytes, so a single byte is too short to
    // hold even that.
    WriteFileBytes(root_ + "/one-byte.tl", "\x02");
    mkdir((root_ + "/a-directory").c_str(), 0755);
    // Where the good Tolvex.ini is named, the table alone is at fault or left out. The two cases
    // with a missing or unreadable settings file use the one-byte table as well, so both of their
    // inputs are bad.
    std::vector<std::vector<std::string>> cases = {
        {"--windir", root_ + "/missing"},
        {"--ini", Win("Tolvex.ini"), "--table", root_ + "/missing.tl"},
        {"--ini", root_ + "/missing.ini", "--table", root_ + "/one-byte.tl"},
        {"--ini", Win("Tolvex.ini"), "--table", root_ + "/one-byte.tl"},
        {"--ini", root_ + "/a-directory", "--table", root_ + "/one-byte.tl"},
        {"--ini", Win("Tolvex.ini"), "--table", root_ + "/a-directory"},
        {"--ini", Win("Tolvex.ini")},
        {"--bogus"},
    };
    for (const auto& args : cases) {
        ChildResult r = Inspect(args);
        EXPECT_EQ(r.status, 2) << args.back() << "\n" << r.output;
    }
}

TEST_F(InspectTest, NeverWritesEitherFile) {
    // A settings file without a panel count and a table of another count: a bar would
    // write both; the inspection must not.
    std::string settings = "[user1]\nbutton1=x\n";
    std::string table = TableFileBytes(9, {{1, 0, 1, F5, 0}}, 7300);
    WriteSettingsAndTable(settings, table);
    // Root may write to read-only files regardless of their mode, so under root these modes prove
    // nothing and the comparisons below carry the test.
    chmod(Win("Tolvex.ini").c_str(), 0444);
    chmod(Win("tl.tl").c_str(), 0444);
    struct stat before {};
    stat(Win("Tolvex.ini").c_str(), &before);
    ChildResult r = InspectWindir();
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find("no panel count"), std::string::npos) << r.output;
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), settings);
    EXPECT_EQ(ReadFileBytes(Win("tl.tl")), table);
    // The full listing also catches a lock file or temporary file left beside the two.
    EXPECT_EQ(DirectoryEntries(windir_), (std::vector<std::string>{"Tolvex.ini", "tl.tl"}));
    struct stat after {};
    stat(Win("Tolvex.ini").c_str(), &after);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    // A file replaced by renaming a new one over it could hold the same bytes, but it would have
    // another inode.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// As tolvex-ini: without files, the Windows directory that TOLVEX_WINDIR names, else the
// XDG folder; a folder that is missing stays missing.
TEST_F(InspectTest, WithoutFilesReadsTheWindowsDirectory) {
    WriteSettingsAndTable(SettingsText(2), TableFileBytes(2, {}));
    ChildOptions windir;
    windir.env["TOLVEX_WINDIR"] = windir_;
    ChildResult r = RunChild({BinPath("tolvex-inspect")}, windir);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Settings file: " + Win("Tolvex.ini") + "\n"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Table file: " + Win("tl.tl") + ","), std::string::npos) << r.output;

    ChildOptions xdg;
    // XDG_CONFIG_HOME points to a folder that was not created. The path in the message shows where
    // the search ended, and checking the top folder afterwards catches even a first level made on
    // the way.
    xdg.env = {{"TOLVEX_WINDIR", ""}, {"XDG_CONFIG_HOME", root_ + "/config"}};
    r = RunChild({BinPath("tolvex-inspect"), "--wide"}, xdg);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(root_ + "/config/tolvex/Tolvex.ini"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(root_ + "/config")) << "inspecting created a folder";
}

// Where the arguments column of each button line of a panel starts.
std::set<size_t> ArgumentColumns(const std::string& output) {
    // Equal offsets collapse into one element, so a size of 1 means that the columns line up.
    // Output without such a line gives an empty set, which fails the callers' check as well.
    std::set<size_t> columns;
    for (const std::string& line : SplitLines(output)) {
        size_t at = line.find("No Args");
        if (at != std::string::npos) {
            columns.insert(at);
        }
    }
    return columns;
}

TEST_F(InspectTest, LongProgramPathsKeepTheColumns) {
    std::string settings = SettingsText(2);
    // The path has 121 characters. The normal listing keeps the first 27 and adds three dots, 30
    // in all; the other buttons keep short programs, so a column pushed aside by this one would
    // show up as a second offset.
    std::string longPath = "c:\\programs\\" + std::string(100, 'p') + "\\tool.exe";
    settings = ReplacedOnce(settings, "cmd2=prog1.2", "cmd2=" + longPath);
    WriteSettingsAndTable(settings, TableFileBytes(2, {}));
    ChildResult r = InspectWindir();
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ArgumentColumns(r.output).size(), 1u) << r.output;
    EXPECT_NE(r.output.find(longPath.substr(0, 27) + "... "), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(longPath), std::string::npos) << "not cut";

    // With --wide the path is printed whole, and the arguments of the short programs must move
    // right along with it to keep a single offset.
    r = Inspect({"--wide", "--windir", windir_});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(ArgumentColumns(r.output).size(), 1u) << r.output;
    EXPECT_NE(r.output.find(longPath + " "), std::string::npos) << r.output;
}

} // namespace

TEST_F(InspectTest, LabelsAndPanelNamesShowAsManyCharactersAsTheBarShows) {
    // The limits are in characters, not bytes: the panel name is cut to 30 characters, which take
    // 55 bytes in UTF-8, and a label to 9. button2 holds single-byte text that is not valid UTF-8,
    // in the same file as UTF-8 values, so there each byte has to count as one character.
    std::string settings = "[butsys]\nusenum=2\n[user1]\npanel=Панель для почты и календаря с "
                           "длинным именем\nbutton1=Почта-длинная\nbutton2=Caf\xe9 cr\xe8me\n";
    WriteSettingsAndTable(settings, TableFileBytes(2, {}));
    ChildResult r = InspectWindir();
    EXPECT_NE(r.output.find("\"Панель для почты и календаря с\""), std::string::npos) << r.output;
    // The 31st character of the name is a space, so finding the text with a space after it would
    // mean that the cut came too late.
    EXPECT_EQ(r.output.find("Панель для почты и календаря с "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Почта-дли "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Caf\xe9 cr\xe8m "), std::string::npos) << r.output;
}
