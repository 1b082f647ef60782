// Faults of the disk under a running bar: a read-only Windows directory, a full disk when
// the settings are flushed, and a writer killed at random moments. Nothing already on
// disk may be lost, and the bar goes on as the library describes.
#include "platform/kernel/profile.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/own_process.h"
#include "tests/support/text_parts.h"

#include <csignal>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {

const uint16_t F5 = 116;

// Files left by the platform's own temporary writes (the settings lock file stays).
std::vector<std::string> Leftovers(const std::string& windir) {
    std::vector<std::string> found;
    for (const std::string& name : DirectoryEntries(windir)) {
        if (name != "Tolvex.ini" && name != "tl.tl" && name != ".tolvex.lock") {
            found.push_back(name);
        }
    }
    return found;
}

class DiskFaultTest : public HardeningTest {
  protected:
    void MakeWindowsDirectoryReadOnly() {
        for (const std::string& name : DirectoryEntries(windir_)) {
            chmod(Win(name).c_str(), 0444);
        }
        chmod(windir_.c_str(), 0555);
    }
    ChildOptions Unprivileged() {
        ChildOptions options;
        options.dropPrivileges = true;
        return options;
    }
};

TEST_F(DiskFaultTest, ReadOnlyWindowsDirectoryKeepsTheFilesAndTheHotkeysWork) {
    std::string settings = LinuxSettingsText(3, {{2, 1, 1, F5, MOD_CTRL}});
    WriteFileBytes(Win("Tolvex.ini"), settings);
    MakeWindowsDirectoryReadOnly();
    WriteFileBytes(execLog_, "");
    chmod(execLog_.c_str(), 0666);
    // No table file: the notice, a table built in memory, a creation that fails silently.
    std::string script = "click MSGBOX 1\n"
                         "expect PANBAR 1540 \"L1.1\"\n"
                         "key down ctrl\nkey press f5\nkey up ctrl\n"
                         "expect-closed MSGBOX\n";
    for (int start = 0; start < 2; ++start) {
        ChildResult r = RunHost(script, Unprivileged());
        ASSERT_TRUE(r.exited) << r.output;
        EXPECT_EQ(r.status, 0) << r.output;
    }
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), settings);
    EXPECT_EQ(DirectoryEntries(windir_), std::vector<std::string>{"Tolvex.ini"});
    EXPECT_EQ(ExecLog(), "prog2.2 \nprog2.2 \n");
}

// The first start's panels cannot be saved: told once, named at the end with status 3.
TEST_F(DiskFaultTest, ReadOnlyEmptyWindowsDirectoryRunsTheFirstStartEveryTime) {
    MakeWindowsDirectoryReadOnly();
    std::string script = "expect MSGBOX 65535 \"Tolvex.ini Doesn't Exist, Ready To Create\"\n"
                         "click MSGBOX 1\n"
                         "expect MSGBOX 65535 \"TL.TL File Doesn't Exist, Ready To Create\"\n"
                         "click MSGBOX 1\n"
                         "expect PANBAR 1540 \"Blank\"\n"
                         "expect PANBAR 116 \"Unprogrammed panel\"\n";
    std::string told = Win("Tolvex.ini") + ": cannot save: Permission denied; the change is "
                                           "kept and saved when possible\n";
    for (int start = 0; start < 2; ++start) {
        ChildResult r = RunHost(script, Unprivileged());
        ASSERT_TRUE(r.exited) << r.output;
        EXPECT_EQ(r.status, 3) << r.output;
        EXPECT_EQ(Occurrences(r.output, told), 1) << r.output;
        EXPECT_EQ(Occurrences(r.output, Win("Tolvex.ini") + ": 171 changes not saved\n"), 1)
            << r.output;
    }
    EXPECT_TRUE(DirectoryEntries(windir_).empty());
}

TEST_F(DiskFaultTest, FullDiskOnFlushLeavesBothFilesAsTheyWere) {
    std::string settings = LinuxSettingsText(3, {{1, 0, 1, F5, 0}});
    std::string table = TableFileBytes(3, {{1, 0, 1, F5, 0}});
    WriteFileBytes(Win("Tolvex.ini"), settings);
    WriteFileBytes(Win("tl.tl"), table);
    ChildOptions options;
    options.fullDisk = true;
    WriteFileBytes(execLog_, "");
    options.env["TOLVEX_DISK_SPARED"] = execLog_; // the command log lies on another disk
    // Set INI writes the button's keys and rewrites the table file; OK writes the count and
    // the panel name and rewrites the table file again. Every write meets a full disk.
    ChildResult r = RunHost("click PANBAR 1537\n"
                            "type CUSTOMDLG 434 \"NewLabel\"\n"
                            "type CUSTOMDLG 435 \"newprog\"\n"
                            "click CUSTOMDLG 437\n"
                            "type CUSTOMDLG 140 \"Renamed\"\n"
                            "click CUSTOMDLG 1\n"
                            "expect-closed CUSTOMDLG\n"
                            "click PANBAR 1540\n",
                            options);
    ASSERT_TRUE(r.exited) << r.output;
    EXPECT_EQ(r.status, 3) << "ended well, changes unsaved: " << r.output;
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), settings);
    EXPECT_EQ(ReadFileBytes(Win("tl.tl")), table);
    EXPECT_TRUE(Leftovers(windir_).empty()) << ::testing::PrintToString(Leftovers(windir_));
    // The edits lived on in memory: the button ran the program it was given.
    EXPECT_EQ(ExecLog(), "newprog \n");
    // Told once for the run of failures, and at the end how many changes were lost.
    std::string told = Win("Tolvex.ini") + ": cannot save: No space left on device; the change "
                                           "is kept and saved when possible\n";
    EXPECT_EQ(Occurrences(r.output, told), 1) << r.output;
    EXPECT_NE(r.output.find(Win("Tolvex.ini") + ": 3 changes not saved\n"), std::string::npos)
        << r.output;
}

TEST_F(DiskFaultTest, FlushAfterTheDiskHasRoomAgainWritesWhatAFullDiskRefused) {
    std::string settings = LinuxSettingsTextWithEveryHotkeyKey(2);
    WriteFileBytes(Win("Tolvex.ini"), settings);
    pid_t child = StartChildRole("flush-on-full-disk",
                                 {{"TOLVEX_WINDIR", windir_},
                                  {"TOLVEX_DISK_FULL_FLAG", root_ + "/disk-full"},
                                  {"LD_PRELOAD", BinPath("tolvex-enospc.so")},
                                  {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}});
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 success reported, 11 file changed, 12 value lost, "
                                         "13 second flush failed, 14 value not on disk";
    std::string expected = settings;
    expected = ReplacedOnce(expected, "button1=L1.1", "button1=Written");
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), expected);
    EXPECT_TRUE(Leftovers(windir_).empty());
}

// Each version of the settings a killed writer may leave: all its keys name one version.
void ExpectWholeVersion(const std::string& text, std::set<std::string>& seen) {
    std::map<std::string, std::string> values;
    for (const std::string& line : SplitLines(text)) {
        size_t equals = line.find('=');
        if (equals != std::string::npos) {
            values[line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    ASSERT_EQ(values["keep"], "me");
    std::string version = values["end"];
    ASSERT_FALSE(version.empty()) << text.substr(0, 200);
    for (int n = 1; n <= 12; ++n) {
        std::string value = values["button" + std::to_string(n)];
        ASSERT_EQ(value.substr(0, value.find('-')), version) << "button" << n;
    }
    seen.insert(version);
}

TEST_F(DiskFaultTest, WriterKilledAtRandomMomentsLeavesAWholeFile) {
    std::string padding(300, 'x');
    std::string first = "; written by hand\n[other]\nkeep=me\n[user1]\n";
    for (int n = 1; n <= 12; ++n) {
        first += "button" + std::to_string(n) + "=v0-" + std::to_string(n) + "-" + padding + "\n";
    }
    first += "end=v0\n";
    WriteFileBytes(Win("Tolvex.ini"), first);
    std::mt19937 random(20261222);
    std::set<std::string> seen;
    // At least 40 kills; on a slow machine (two cores, sanitizers) the writer gets further
    // before it is killed, up to 160 kills over a window that widens with them.
    for (int round = 0; round < 40 || (seen.size() <= 5 && round < 160); ++round) {
        pid_t writer = StartChildRole("settings-writer", {{"TOLVEX_WINDIR", windir_}});
        ASSERT_GT(writer, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (60000 + 1000 * round)));
        ASSERT_TRUE(SignalOwnChild(writer, SIGKILL));
        int status = 0;
        waitpid(writer, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own: " << status;
        std::string text = ReadFileBytes(Win("Tolvex.ini"));
        ASSERT_EQ(text.rfind("; written by hand\n[other]\nkeep=me\n", 0), 0u);
        ExpectWholeVersion(text, seen);
    }
    // Kills fell before, between and after the flushes of many versions.
    EXPECT_GT(seen.size(), 5u);
    RecordProperty("versions_seen", int(seen.size()));
    RecordProperty("temporary_files_of_killed_writers", int(Leftovers(windir_).size()));
    // The next flush clears away what the killed writers left half done.
    tolvex::ResetProfilesForTests();
    WritePrivateProfileString("other", "after", "kills", "Tolvex.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    EXPECT_TRUE(Leftovers(windir_).empty()) << ::testing::PrintToString(Leftovers(windir_));
    ExpectWholeVersion(ReadFileBytes(Win("Tolvex.ini")), seen);
}

} // namespace
