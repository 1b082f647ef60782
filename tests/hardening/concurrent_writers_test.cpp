// Several writers of one settings file at once: the bar's configuration dialog saving in a
// loop beside tolvex-ini processes, a writer killed while it holds the settings lock, a lock
// that stays taken, and table files written under the lock. No writer loses another's change.
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_cache.h"
#include "platform/kernel/settings_lock.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/own_process.h"
#include "tests/support/settings_file.h"
#include "tests/support/wait_until.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Values = std::map<std::string, std::map<std::string, std::string>>;

// Every line a header, a key=value line, a comment or blank, and no section or key twice.
Values ParseWellFormed(const std::string& text) {
    Values values;
    std::string section;
    std::set<std::string> sections;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty() || line[0] == ';') {
            continue;
        }
        if (line[0] == '[') {
            EXPECT_EQ(line.back(), ']') << line;
            section = line.substr(1, line.size() - 2);
            EXPECT_TRUE(sections.insert(section).second) << "section twice: " << line;
            continue;
        }
        size_t equals = line.find('=');
        EXPECT_NE(equals, std::string::npos) << "not a key: " << line;
        if (equals != std::string::npos) {
            EXPECT_TRUE(
                values[section].emplace(line.substr(0, equals), line.substr(equals + 1)).second)
                << "key twice in [" << section << "]: " << line;
        }
    }
    return values;
}

// Processes other than ours and except that have path open for writing.
int OthersWithFileOpen(const std::string& path, pid_t except) {
    int found = 0;
    for (const std::string& name : DirectoryEntries("/proc")) {
        pid_t pid = std::atoi(name.c_str());
        found += pid > 0 && pid != except && pid != getpid() && HasOpenForWriting(pid, path);
    }
    return found;
}

class ConcurrentWritersTest : public HardeningTest {
  protected:
    std::string LockPath() const { return tolvex::SettingsLockPath(windir_); }
    ChildResult Ini(const std::vector<std::string>& args, ChildOptions options = {}) {
        std::vector<std::string> argv = {BinPath("tolvex-ini")};
        argv.insert(argv.end(), args.begin(), args.end());
        return RunChild(argv, options);
    }
};

TEST_F(ConcurrentWritersTest, DialogSavingInALoopAndToolWritersLoseNothing) {
    const int kWriters = 4, kKeys = 150, kSaves = 300;
    WriteFileBytes(Win("Tolvex.ini"), LinuxSettingsTextWithEveryHotkeyKey(2));
    WriteFileBytes(Win("tl.tl"), TableFileBytes(2, {}));
    std::vector<pid_t> writers;
    for (int w = 1; w <= kWriters; ++w) {
        writers.push_back(
            StartChildRole("ini-writer", {{"TOLVEX_INI", BinPath("tolvex-ini")},
                                          {"TOLVEX_WRITER_ID", std::to_string(w)},
                                          {"TOLVEX_WRITER_KEYS", std::to_string(kKeys)}}));
    }
    std::string script = "click PANBAR 1537\n";
    for (int n = 1; n <= kSaves; ++n) {
        script += "type CUSTOMDLG 434 \"Save" + std::to_string(n) + "\"\n" +
                  "type CUSTOMDLG 435 \"prog" + std::to_string(n) + "\"\n" +
                  "click CUSTOMDLG 437\n";
    }
    script += "click CUSTOMDLG 1\nexpect-closed CUSTOMDLG\n";
    ChildResult host;
    std::thread bar([&] { host = RunHost(script); });
    for (pid_t pid : writers) {
        ChildResult writer;
        WaitForChild(pid, writer);
        EXPECT_TRUE(writer.exited && writer.status == 0) << "a tolvex-ini run failed";
    }
    bar.join();
    ASSERT_TRUE(host.exited) << host.output;
    EXPECT_EQ(host.status, 0) << host.output;

    Values values = ParseWellFormed(ReadFileBytes(Win("Tolvex.ini")));
    int lost = 0;
    for (int w = 1; w <= kWriters; ++w) {
        for (int k = 1; k <= kKeys; ++k) {
            lost += values["writer" + std::to_string(w)]["key" + std::to_string(k)] !=
                    "value" + std::to_string(k);
        }
    }
    EXPECT_EQ(lost, 0) << "of " << kWriters * kKeys << " keys";
    std::set<std::string> lastValues;
    for (int w = 1; w <= kWriters; ++w) {
        lastValues.insert("w" + std::to_string(w) + "-" + std::to_string(kKeys));
    }
    EXPECT_TRUE(lastValues.count(values["shared"]["last"]))
        << "the shared key holds " << values["shared"]["last"] << ", no writer's last value";
    EXPECT_EQ(values["user1"]["button1"], "Save" + std::to_string(kSaves));
    EXPECT_EQ(values["user1"]["cmd1"], "prog" + std::to_string(kSaves));
    EXPECT_EQ(values["butsys"]["usenum"], "2");
    EXPECT_EQ(values["user2"]["button12"], "L2.12");
}

// An editor renames its own file over the settings file while tolvex-ini runs and the bar
// flush theirs. A flush that finds the file replaced after it looked merges again, so no
// save of the editor's is lost. (What the editor itself drops, the changes others made
// between its read and its rename, is the editor's own doing.)
TEST_F(ConcurrentWritersTest, AnEditorRenamingItsFileLosesNoSaveToTheFlushes) {
    const int kWriters = 3, kKeys = 100, kSaves = 150;
    WriteFileBytes(Win("Tolvex.ini"), LinuxSettingsTextWithEveryHotkeyKey(2));
    WriteFileBytes(Win("tl.tl"), TableFileBytes(2, {}));
    std::string stop = root_ + "/stop", saves = root_ + "/saves";
    pid_t editor = StartChildRole("renaming-editor",
                                  {{"TOLVEX_STOP_FLAG", stop}, {"TOLVEX_EDITOR_SAVES", saves}});
    std::vector<pid_t> writers;
    for (int w = 1; w <= kWriters; ++w) {
        writers.push_back(
            StartChildRole("ini-writer", {{"TOLVEX_INI", BinPath("tolvex-ini")},
                                          {"TOLVEX_WRITER_ID", std::to_string(w)},
                                          {"TOLVEX_WRITER_KEYS", std::to_string(kKeys)}}));
    }
    std::string script = "click PANBAR 1537\n";
    for (int n = 1; n <= kSaves; ++n)
        script += "type CUSTOMDLG 434 \"Save" + std::to_string(n) + "\"\nclick CUSTOMDLG 437\n";
    script += "click CUSTOMDLG 1\n";
    ChildResult host = RunHost(script);
    for (pid_t pid : writers) {
        ChildResult writer;
        WaitForChild(pid, writer);
        EXPECT_TRUE(writer.exited && writer.status == 0) << "a tolvex-ini run failed";
    }
    WriteFileBytes(stop, "");
    ChildResult edits;
    WaitForChild(editor, edits);
    ASSERT_TRUE(edits.exited && edits.status == 0) << "the editor failed";
    EXPECT_EQ(host.status, 0) << host.output;

    int made = std::atoi(ReadFileBytes(saves).c_str());
    Values values = ParseWellFormed(ReadFileBytes(Win("Tolvex.ini")));
    int lost = 0;
    for (int n = 1; n <= made; ++n)
        lost += values["edit " + std::to_string(n)]["saved"] != "1";
    EXPECT_GT(made, 0);
    EXPECT_EQ(lost, 0) << "of " << made << " saves of the editor";
    RecordProperty("editor_saves", made);
}

// What this process changed is laid over what others wrote meanwhile, in the order it was
// changed: for a key both wrote, the later flush wins.
TEST_F(ConcurrentWritersTest, ChangesMadeMeanwhileAreMergedAndTheLaterFlushWins) {
    WriteFileBytes(Win("Tolvex.ini"), "[a]\nk=1\nj=1\n[gone]\nx=1\n");
    WritePrivateProfileString("a", "k", "ours", "Tolvex.ini");
    WritePrivateProfileString("a", "j", nullptr, "Tolvex.ini");
    WritePrivateProfileString("gone", nullptr, nullptr, "Tolvex.ini");
    WritePrivateProfileString("a", "new", "ours", "Tolvex.ini");
    for (const auto& args : std::vector<std::vector<std::string>>{{"set", "a", "k", "theirs"},
                                                                  {"set", "a", "other", "theirs"},
                                                                  {"set", "gone", "y", "theirs"}}) {
        ChildResult r = Ini(args);
        ASSERT_EQ(r.status, 0) << r.output;
    }
    ASSERT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), "[a]\nk=ours\nother=theirs\nnew=ours\n");

    WritePrivateProfileString("a", "k", "ours again", "Tolvex.ini");
    ASSERT_TRUE(tolvex::ProfileFlush());
    ASSERT_EQ(Ini({"set", "a", "k", "theirs again"}).status, 0);
    tolvex::ProfileRevalidate();
    EXPECT_EQ(ReadSetting("a", "k"), "theirs again");
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), "[a]\nk=theirs again\nother=theirs\nnew=ours\n");
}

// Edits that build on each other (one key set twice, a section removed and written anew,
// a key set and removed) are laid over another writer's file in the order they were made.
TEST_F(ConcurrentWritersTest, DependentEditsAreReplayedInTheOrderTheyWereMade) {
    WriteFileBytes(Win("Tolvex.ini"), "[a]\nk=1\n[s]\nx=1\n");
    WritePrivateProfileString("a", "k", "2", "Tolvex.ini");
    WritePrivateProfileString("a", "k", "3", "Tolvex.ini");
    WritePrivateProfileString("s", nullptr, nullptr, "Tolvex.ini");
    WritePrivateProfileString("s", "y", "anew", "Tolvex.ini");
    WritePrivateProfileString("a", "brief", "1", "Tolvex.ini");
    WritePrivateProfileString("a", "brief", nullptr, "Tolvex.ini");
    ChildResult r = Ini({"set", "b", "other", "theirs"});
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_TRUE(tolvex::ProfileFlush());
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), "[a]\nk=3\n[b]\nother=theirs\n\n[s]\ny=anew\n");
}

TEST_F(ConcurrentWritersTest, WriterKilledWhileHoldingTheLockLetsTheOthersOn) {
    std::string original = LinuxSettingsTextWithEveryHotkeyKey(2);
    WriteFileBytes(Win("Tolvex.ini"), original);
    std::string flag = root_ + "/locked";
    pid_t holder = StartChildRole("lock-holder", {{"TOLVEX_LOCKED_FLAG", flag}});
    ASSERT_TRUE(WaitUntilTrue([&] { return access(flag.c_str(), F_OK) == 0; }, 30));
    ChildResult tool;
    // The tool is patient enough to outwait a slow start of its own and the kill.
    ChildOptions patient;
    patient.env["TOLVEX_LOCK_WAIT_MS"] = "60000";
    std::thread writer([&] { tool = Ini({"set", "after", "kill", "yes"}, patient); });
    // The tool waits with the lock file open, and has written nothing.
    bool waiting = WaitUntilTrue([&] { return OthersWithFileOpen(LockPath(), holder) > 0; }, 30);
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), original);
    EXPECT_TRUE(SignalOwnChild(holder, SIGKILL));
    waitpid(holder, nullptr, 0);
    writer.join();
    EXPECT_TRUE(waiting) << "the tool never waited for the lock";
    EXPECT_EQ(tool.status, 0) << tool.output;
    std::string after = ReadFileBytes(Win("Tolvex.ini"));
    EXPECT_EQ(after.rfind(original, 0), 0u) << "the old settings were changed";
    EXPECT_EQ(ParseWellFormed(after)["after"]["kill"], "yes");
}

TEST_F(ConcurrentWritersTest, StuckLockGivesAnErrorAndKeepsTheChanges) {
    WriteFileBytes(Win("Tolvex.ini"), "[a]\nk=1\n");
    int stuck = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_EQ(flock(stuck, LOCK_EX), 0);

    ChildOptions shortWait;
    shortWait.env["TOLVEX_LOCK_WAIT_MS"] = "300";
    ChildResult tool = Ini({"set", "a", "k", "tool"}, shortWait);
    EXPECT_EQ(tool.status, 2);
    EXPECT_EQ(tool.output, "tolvex-ini: the settings lock " + LockPath() +
                               " is held by another writer (waited 0.3 s)\n");

    tolvex::SetSettingsLockWaitForTests(200);
    ASSERT_TRUE(WritePrivateProfileString("a", "k", "2", "Tolvex.ini"));
    std::string error;
    EXPECT_FALSE(tolvex::FlushProfile("Tolvex.ini", &error));
    EXPECT_NE(error.find("is held by another writer"), std::string::npos) << error;
    EXPECT_FALSE(tolvex::ProfileFlush()) << "still stuck";
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), "[a]\nk=1\n");
    EXPECT_EQ(ReadSetting("a", "k"), "2") << "the change was dropped";

    flock(stuck, LOCK_UN);
    close(stuck);
    EXPECT_TRUE(tolvex::ProfileFlush());
    tolvex::SetSettingsLockWaitForTests(tolvex::kSettingsLockWaitMs);
    EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), "[a]\nk=2\n");
}

// A table file as a reader finds it: whole (7202 bytes) and of one writer (the count and
// every word the same number). Returns that number, or -1.
int WholeTableOf(const std::string& bytes) {
    if (bytes.size() != 7202)
        return -1;
    int count = WordAt(bytes, 0);
    for (size_t at = 2; at < bytes.size(); at += 2)
        if (WordAt(bytes, at) != count)
            return -1;
    return count;
}

// Writers of the table in each of the library's ways at once: a reader that takes no lock
// (tolvex-inspect, the compositor's bindings, a bar starting) finds a whole table every time.
TEST_F(ConcurrentWritersTest, ReadersWithoutTheLockFindOnlyWholeTables) {
    WriteFileBytes(Win("tl.tl"), TableFileBytes(0, {}));
    std::vector<pid_t> writers;
    const char* modes[] = {"rebuild", "create", "dialog"};
    for (int w = 1; w <= 3; ++w) {
        writers.push_back(StartChildRole("table-writer", {{"TOLVEX_WRITER_ID", std::to_string(w)},
                                                          {"TOLVEX_TABLE_MODE", modes[w - 1]},
                                                          {"TOLVEX_TABLE_WRITES", "300"}}));
    }
    int samples = 0, broken = 0;
    std::set<int> seen;
    auto running = [&] {
        for (pid_t& pid : writers) {
            int status = 0;
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                pid = 0;
            }
        }
        return std::any_of(writers.begin(), writers.end(), [](pid_t pid) { return pid > 0; });
    };
    while (running() || samples == 0) {
        int writer = WholeTableOf(ReadFileBytes(Win("tl.tl")));
        broken += writer < 0;
        seen.insert(writer);
        ++samples;
    }
    EXPECT_EQ(broken, 0) << "of " << samples << " tables read";
    EXPECT_GT(seen.size(), 1u) << "the writers never overlapped the reads";
    RecordProperty("tables_read", samples);
}

// A writer of the table killed at any moment, making the file anew as a start does or
// rewriting it as a rebuild does, leaves the old table or its new one, never a short one.
TEST_F(ConcurrentWritersTest, TableWritersKilledAtRandomMomentsLeaveAWholeTable) {
    WriteFileBytes(Win("tl.tl"), TableFileBytes(0, {}));
    std::mt19937 random(20261225);
    std::set<int> seen;
    for (int round = 0; round < 60 || (seen.size() < 4 && round < 240); ++round) {
        std::string id = std::to_string(1 + round % 7);
        pid_t writer =
            StartChildRole("table-writer", {{"TOLVEX_WRITER_ID", id},
                                            {"TOLVEX_TABLE_MODE", round % 2 ? "create" : "rebuild"},
                                            {"TOLVEX_TABLE_WRITES", "0"}});
        ASSERT_GT(writer, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (20000 + 500 * round)));
        ASSERT_TRUE(SignalOwnChild(writer, SIGKILL));
        waitpid(writer, nullptr, 0);
        int whole = WholeTableOf(ReadFileBytes(Win("tl.tl")));
        ASSERT_GE(whole, 0) << "round " << round << ": a table cut short or mixed";
        seen.insert(whole);
    }
    EXPECT_GE(seen.size(), 4u) << "the kills never fell after a write";
}

// Each writer writes its number as the count and as every word of the table, in the two
// writes of the configuration dialog. Seen under the lock, a table is never a mix.
TEST_F(ConcurrentWritersTest, TableFileWritesNeverMixUnderTheLock) {
    WriteFileBytes(Win("tl.tl"), TableFileBytes(0, {}));
    std::vector<pid_t> writers;
    for (int w = 1; w <= 3; ++w) {
        writers.push_back(StartChildRole("table-writer", {{"TOLVEX_WRITER_ID", std::to_string(w)},
                                                          {"TOLVEX_TABLE_WRITES", "400"}}));
    }
    int samples = 0, mixed = 0;
    std::set<int> counts;
    auto running = [&] {
        for (pid_t& pid : writers) {
            int status = 0;
            if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
                pid = 0;
            }
        }
        return std::any_of(writers.begin(), writers.end(), [](pid_t pid) { return pid > 0; });
    };
    while (running() || samples == 0) {
        int lock = open(LockPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        std::string bytes = ReadFileBytes(Win("tl.tl"));
        close(lock);
        ASSERT_EQ(bytes.size(), 7202u);
        int count = (unsigned char)bytes[0] | (unsigned char)bytes[1] << 8;
        for (size_t at = 2; at < bytes.size(); at += 2) {
            if (((unsigned char)bytes[at] | (unsigned char)bytes[at + 1] << 8) != count) {
                ++mixed;
                break;
            }
        }
        counts.insert(count);
        ++samples;
    }
    EXPECT_EQ(mixed, 0) << "of " << samples << " tables seen";
    // Each table seen is the first one or a writer's, and the last one is a writer's.
    std::set<int> writersSeen = counts;
    writersSeen.erase(0);
    for (int count : writersSeen)
        EXPECT_TRUE(count >= 1 && count <= 3) << "a table of no writer: " << count;
    EXPECT_FALSE(writersSeen.empty()) << "no writer's table reached the file";
    std::string last = ReadFileBytes(Win("tl.tl"));
    ASSERT_EQ(last.size(), 7202u);
    EXPECT_TRUE(last[0] >= 1 && last[0] <= 3 && last[1] == 0) << "the last table is no writer's";
    RecordProperty("tables_seen", samples);
    RecordProperty("writers_seen", int(writersSeen.size()));
}

} // namespace
