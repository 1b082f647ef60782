// Settings files that no editor of the bar would write: 10 MB, binary garbage, lines of
// 100,000 characters, and a hand edit while the bar runs. The bar reads what it needs,
// cuts what is too long, and its own writes leave every other byte where it was.
#include "platform/kernel/profile.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/settings_file.h"
#include "tests/support/text_parts.h"

#include <cstdio>
#include <filesystem>
#include <random>

namespace {

class SettingsFileTest : public HardeningTest {
  protected:
    void ExpectCleanRun(const ChildResult& r) {
        ASSERT_TRUE(r.exited) << "signal " << r.signal << "\n" << r.output.substr(0, 2000);
        EXPECT_EQ(r.status, 0) << r.output.substr(0, 2000);
    }
};

TEST_F(SettingsFileTest, TenMegabytesReadAndSavedWithEveryOtherByteKept) {
    std::string settings = LinuxSettingsTextWithEveryHotkeyKey(3) + "\n[padding]\n";
    std::string line(100, 'z');
    for (int n = 0; settings.size() < 10 * 1024 * 1024; ++n) {
        settings += "k" + std::to_string(n) + "=" + line + "\n";
    }
    WriteSettingsAndTable(settings, TableFileBytes(3));
    ChildResult r = RunHost("expect PANBAR 1540 \"L1.1\"\n"
                            "click PANBAR 1540\n"
                            "click PANBAR 1537\n"
                            "type CUSTOMDLG 434 \"Big\"\n"
                            "click CUSTOMDLG 437\n"
                            "click CUSTOMDLG 1\n"
                            "expect PANBAR 1540 \"Big\"\n");
    ExpectCleanRun(r);
    EXPECT_EQ(ExecLog(), "prog1.1 \n");
    EXPECT_TRUE(ReadFileBytes(Win("Tolvex.ini")) ==
                ReplacedOnce(settings, "button1=L1.1\n", "button1=Big\n"));
}

TEST_F(SettingsFileTest, BinaryGarbageGetsAFirstStartAndKeepsEveryByte) {
    std::mt19937 random(4242);
    std::string garbage(256 * 1024, '\0');
    for (char& c : garbage) {
        c = char(random());
    }
    WriteFileBytes(Win("Tolvex.ini"), garbage);
    ChildResult r = RunHost("expect MSGBOX 65535 \"Tolvex.ini Doesn't Exist, Ready To Create\"\n"
                            "click MSGBOX 1\n"
                            "click MSGBOX 1\n"
                            "expect PANBAR 1540 \"Blank\"\n"
                            "expect PANBAR 116 \"Unprogrammed panel\"\n");
    ExpectCleanRun(r);
    std::string after = ReadFileBytes(Win("Tolvex.ini"));
    EXPECT_TRUE(after.compare(0, garbage.size(), garbage) == 0) << "the old bytes were changed";
    tolvex::ResetProfilesForTests();
    EXPECT_EQ(ReadSetting("butsys", "usenum"), "2");
    EXPECT_EQ(ReadSetting("user2", "cmd12"), "none");
}

TEST_F(SettingsFileTest, LinesOfAHundredThousandCharactersAreCutOnReadAndKeptOnWrite) {
    const size_t LONG = 100000;
    std::string settings = LinuxSettingsTextWithEveryHotkeyKey(2);
    settings = ReplacedOnce(settings, "button1=L1.1\n", "button1=" + std::string(LONG, 'A') + "\n");
    settings = ReplacedOnce(settings, "cmd1=prog1.1\n", "cmd1=" + std::string(LONG, 'p') + "\n");
    settings = ReplacedOnce(settings, "panel=Panel 1\n", "panel=" + std::string(LONG, 'N') + "\n");
    settings = ";" + std::string(LONG, 'c') + "\n" + settings + "huge=" + std::string(LONG, 'h');
    WriteSettingsAndTable(settings, TableFileBytes(2));
    ChildResult r = RunHost("expect PANBAR 1540 \"AAAAAAAAA\"\n"
                            "expect PANBAR 116 \"" +
                            std::string(30, 'N') +
                            "\"\n"
                            "click PANBAR 1540\n"
                            "click PANBAR 1537\n"
                            "expect CUSTOMDLG 434 \"AAAAAAAAA\"\n"
                            "click CUSTOMDLG 401\n"
                            "type CUSTOMDLG 434 \"Short\"\n"
                            "click CUSTOMDLG 437\n"
                            "click CUSTOMDLG 1\n");
    ExpectCleanRun(r);
    // The program is read with a buffer of 128: its first 127 characters and one space.
    EXPECT_EQ(ExecLog(), std::string(127, 'p') + " \n");
    EXPECT_TRUE(ReadFileBytes(Win("Tolvex.ini")) ==
                ReplacedOnce(settings, "button2=L1.2\n", "button2=Short\n"));
}

TEST_F(SettingsFileTest, HandEditWhileTheBarRunsIsSeenAndKept) {
    std::string settings = LinuxSettingsTextWithEveryHotkeyKey(2);
    WriteSettingsAndTable(settings, TableFileBytes(2));
    InteractiveHost host(windir_, execLog_, root_);
    host.Send("expect PANBAR 1540 \"L1.1\"\ndump PANBAR\n");
    ASSERT_TRUE(host.WaitFor("window PANBAR")) << host.Output();

    // An editor saves under a new inode: a label, a comment and a hotkey on button 2.
    std::string edited = "; edited by hand\n" + settings;
    edited = ReplacedOnce(edited, "button1=L1.1\n", "button1=Edited\n");
    edited = ReplacedOnce(edited, "bhotkey2=0\nhotkey2=0\n", "bhotkey2=1\nhotkey2=116\n");
    WriteFileBytes(Win("Tolvex.ini.new"), edited);
    ASSERT_EQ(std::rename(Win("Tolvex.ini.new").c_str(), Win("Tolvex.ini").c_str()), 0);

    // The next action sees the edit; the hotkey waits for the table to be rebuilt.
    host.Send("scroll PANBAR 176 up\nscroll PANBAR 176 down\n"
              "expect PANBAR 1540 \"Edited\"\n"
              "key press f5\n"
              "click PANBAR 1537\n"
              "type CUSTOMDLG 140 \"Renamed\"\n"
              "click CUSTOMDLG 1\n"
              "key press f5\n");
    ChildResult r = host.Finish();
    ExpectCleanRun(r);
    EXPECT_EQ(ExecLog(), "prog1.2 \n");
    EXPECT_TRUE(ReadFileBytes(Win("Tolvex.ini")) ==
                ReplacedOnce(edited, "panel=Panel 1\n", "panel=Renamed\n"));
}

// A Windows directory whose name holds a backslash: the first start makes both files in it
// and opens the bar on its panels, and the next start finds them.
TEST_F(SettingsFileTest, AWindowsDirectoryWhoseNameHoldsABackslashWorks) {
    std::string odd = root_ + "/a\\b";
    std::filesystem::create_directories(odd);
    std::string first = root_ + "/first.tsc", again = root_ + "/again.tsc";
    WriteFileBytes(first,
                   "click MSGBOX 1\nclick MSGBOX 1\nexpect PANBAR 116 \"Unprogrammed panel\"\n");
    WriteFileBytes(again, "expect-closed MSGBOX\nexpect PANBAR 1540 \"Blank\"\n");
    for (const std::string& script : {first, again}) {
        ChildResult r = RunChild(
            {BinPath("tolvex-host"), "--display", "headless", "--windir", odd, "--script", script},
            {});
        ExpectCleanRun(r);
    }
    EXPECT_EQ(ReadFileBytes(odd + "/tl.tl").size(), kTableFileSize);
    EXPECT_NE(ReadFileBytes(odd + "/Tolvex.ini").find("[user2]"), std::string::npos);
}

} // namespace
