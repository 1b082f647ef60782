/*
 * Launches real programs through WinExec and checks what the child receives, what the caller is
 * told and what stays behind in the calling process. WinExec does not wait for the program to end,
 * so the tests poll for its traces: the show script writes its arguments, ids and input to a file,
 * and Shown waits for that file and returns its lines. Other scripts and a renamed copy of sleep
 * serve to count children and descriptors. Working directory, PATH, signal handling and
 * environment belong to the whole test process, so tests that change them for a launch have to
 * mind the tests that follow.
 */
#include "platform/kernel/messages.h"
#include "platform/kernel/program_start.h"
#include "platform/win16.h"
#include "test_support.h"
#include "tests/support/own_process.h"
#include "tests/support/wait_until.h"
#include "tests/support/without_permission_override.h"

#include <chrono>
#include <csignal>
#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

// The programs start in the test's own folder, so that nothing they might leave there
// reaches another run.
class WinExecTest : public TempWindowsDirectory {
  protected:
    void SetUp() override {
        // The base class comes first, because everything below builds on root.
        TempWindowsDirectory::SetUp();
        out = root / "out";
        fs::create_directories(root / "bin");
        // Remembered before the move, so that TearDown can go back.
        started = fs::current_path();
        fs::current_path(root);
        // Writes one argument a line, then its own id and its session (the sixth field of
        // its stat, after a name without blanks) and its input.
        const std::string tmp = out.string() + ".tmp";
        // The script fills a temporary name and moves it to the final one as its last step. A
        // rename within one directory is atomic, so once the final name exists the text is
        // complete.
        const std::string lines[] = {
            "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > " + tmp,
            "read -r pid name state parent group session rest < /proc/$$/stat",
            "echo \"$$ $session\" >> " + tmp,
            "readlink /proc/$$/fd/0 >> " + tmp,
            "mv " + tmp + " " + out.string(),
        };
        std::string body;
        for (const std::string& line : lines)
            body += line + "\n";
        Script("show", body);
    }
    void TearDown() override {
        // Leaves root before the base class takes its turn, so that the process no longer stands
        // in the test's directory.
        fs::current_path(started);
        TempWindowsDirectory::TearDown();
    }
    // Puts the "#!" line in front of the body and gives the owner all permissions; a test that
    // wants a script that cannot run takes them away afterwards.
    void Script(const std::string& name, const std::string& body) {
        fs::path path = root / "bin" / name;
        WriteFileBytes(path, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_all);
    }
    // The lines the show script wrote, once it has finished.
    std::vector<std::string> Shown() {
        // Nothing here removes the file, so the wait tells only the first launch of show in a
        // test; after a second one it would return at once with the old lines.
        WaitUntilTrue([this] { return fs::exists(out); });
        std::vector<std::string> lines;
        std::istringstream in(ReadFileBytes(out));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::string Show() const { return (root / "bin" / "show").string(); }
    fs::path out;
    fs::path started;
};

// Ends the children of that program when the test ends, however it ends.
class EndedAtLast {
  public:
    explicit EndedAtLast(std::string name) : name_(std::move(name)) {}
    ~EndedAtLast() {
        // The children are looked up when the object dies, not when it is made, so it can be
        // declared before the launches and still covers them all.
        for (pid_t child : ChildProcessIds(name_))
            SignalOwnChild(child, SIGKILL);
    }

  private:
    std::string name_;
};

// For example, /tmp/t/f.c becomes c:\tmp\t\f.c. This names the same file only while drive c: is
// mapped to the host's root directory.
std::string DosForm(const fs::path& host) {
    std::string dos = "c:" + host.string();
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return dos;
}

TEST_F(WinExecTest, ArgumentsArriveAsPlainTextWithoutAShell) {
    // Blanks separate arguments. Double quotes keep blanks together and are dropped, even in the
    // middle of a word, while single quotes and the characters a shell would act on are ordinary
    // text.
    std::string line = Show() + " a;b $(c) 'd' `e` > f | g & \"two  words\" \"\" h\"i j\"k";
    UINT result = WinExec(line.c_str(), SW_SHOWNORMAL);
    // WinExec reports success by a value above 31; the values up to 31 are error codes.
    EXPECT_GT(result, 31u);
    std::vector<std::string> shown = Shown();
    // The program's own path, twelve arguments, the line of ids and the input make 15 lines. The
    // empty argument counts, as a blank line.
    ASSERT_EQ(shown.size(), 15u);
    std::vector<std::string> args(shown.begin() + 1, shown.end() - 2);
    EXPECT_EQ(args, (std::vector<std::string>{"a;b", "$(c)", "'d'", "`e`", ">", "f", "|", "g", "&",
                                              "two  words", "", "hi jk"}));
    // A shell would have taken "> f" as a redirection and made this file in the current directory,
    // which is root.
    EXPECT_FALSE(fs::exists(root / "f"));
}

TEST_F(WinExecTest, ChildHasItsOwnSessionAndNoInput) {
    ASSERT_GT(WinExec(Show().c_str(), SW_SHOWNORMAL), 31u);
    std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 3u);
    std::istringstream ids(shown[1]);
    pid_t pid, session;
    ids >> pid >> session;
    // A process whose session id equals its own id is the leader of that session.
    EXPECT_EQ(session, pid) << "the child leads a session of its own";
    EXPECT_NE(session, getsid(0));
    EXPECT_EQ(shown[2], "/dev/null");
}

// The masks of a process as the kernel shows them: its SigBlk and SigIgn lines.
std::vector<std::string> SignalMasks(pid_t process) {
    // The kernel lists SigBlk before SigIgn, so the result has these two lines in a fixed order
    // that callers can compare.
    std::vector<std::string> masks;
    for (const std::string& line :
         SplitLines(ReadFileBytes("/proc/" + std::to_string(process) + "/status")))
        if (line.rfind("SigBlk:", 0) == 0 || line.rfind("SigIgn:", 0) == 0)
            masks.push_back(line);
    return masks;
}

// What the host ignores, blocks or holds open is its own: the program gets none of it.
TEST_F(WinExecTest, ChildHasEverySignalAtItsDefaultAndNoDescriptorOfOurs) {
    // Ignored signals and the blocked mask pass through both fork and exec, so the child has them
    // unless the launch resets them. The empty braces clear the new action; the saved ones are
    // filled by the calls below.
    struct sigaction ignore {
    }, savedPipe, savedHangUp;
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &savedPipe);
    sigaction(SIGHUP, &ignore, &savedHangUp);
    sigset_t user1, savedMask;
    sigemptyset(&user1);
    sigaddset(&user1, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &user1, &savedMask);
    // A plain exec would hand both ends on to the program, as descriptors stay open across it
    // unless marked otherwise.
    int inherited[2];
    ASSERT_EQ(pipe(inherited), 0); // without close-on-exec
    fs::copy_file("/bin/sleep", root / "bin" / "tolvex-sleeper");
    EndedAtLast sleepers("tolvex-sleeper");
    std::string line = (root / "bin" / "tolvex-sleeper").string() + " 3600";
    UINT result = WinExec(line.c_str(), SW_SHOWNORMAL);
    // The process gets its own signal handling back before the result is asserted, so a failed
    // launch cannot carry these settings into later tests.
    sigaction(SIGPIPE, &savedPipe, nullptr);
    sigaction(SIGHUP, &savedHangUp, nullptr);
    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    // Our own write end has to go first: while it is open the pipe has a writer, and the hang-up
    // looked for below could not appear whatever the child holds.
    close(inherited[1]);
    ASSERT_GT(result, 31u);
    std::vector<pid_t> sleeper;
    ASSERT_TRUE(
        WaitUntilTrue([&] { return (sleeper = ChildProcessIds("tolvex-sleeper")).size() == 1; }));
    // All digits zero means that no signal is blocked or ignored. The program sleeps for an hour,
    // so its status file can still be read.
    EXPECT_EQ(SignalMasks(sleeper[0]),
              (std::vector<std::string>{"SigBlk:\t0000000000000000", "SigIgn:\t0000000000000000"}));
    // POLLHUP is reported without being asked for. If the child still held the write end, poll
    // with its timeout of 0 would return 0, as there is no data either.
    pollfd end{inherited[0], POLLIN, 0};
    EXPECT_EQ(poll(&end, 1, 0), 1);
    EXPECT_TRUE(end.revents & POLLHUP) << "the running program holds our pipe's other end";
    close(inherited[0]);
}

TEST_F(WinExecTest, DriveQualifiedProgramAndArgumentsBecomeHostPaths) {
    fs::create_directories(root / "xdrive" / "tools");
    fs::copy_file(root / "bin" / "show", root / "xdrive" / "tools" / "show");
    // Drive x: stands for a directory of the test and c: for the host's root, which DosForm relies
    // on.
    setenv("TOLVEX_DRIVES", ("c=/;x=" + (root / "xdrive").string()).c_str(), 1);
    std::string line = "X:\\tools\\show x:\\docs\\a.txt " + DosForm(root / "f.c") +
                       " \"x:\\with space\\b\" plain\\back q:\\unmapped";
    ASSERT_GT(WinExec(line.c_str(), SW_SHOWNORMAL), 31u);
    std::vector<std::string> shown = Shown();
    // The program, five arguments and the two closing lines. The files named by the arguments do
    // not exist: translating a path does not depend on that.
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[0], (root / "xdrive" / "tools" / "show").string());
    EXPECT_EQ(shown[1], (root / "xdrive" / "docs" / "a.txt").string());
    EXPECT_EQ(shown[2], (root / "f.c").string());
    EXPECT_EQ(shown[3], (root / "xdrive" / "with space" / "b").string());
    // Only a mapped drive in front makes an argument a path to translate. Without a drive, or with
    // an unmapped one, it arrives unchanged, backslashes included.
    EXPECT_EQ(shown[4], "plain\\back");
    EXPECT_EQ(shown[5], "q:\\unmapped");
}

TEST_F(WinExecTest, ProgramsAreFoundOnPath) {
    // Copied into a string, because the pointer from getenv may no longer hold the old value after
    // setenv.
    std::string saved = getenv("PATH");
    // The search has to pass over a directory that does not exist. The old PATH stays at the end
    // because the script itself needs mv and readlink.
    setenv("PATH", ("/nonexistent:" + (root / "bin").string() + ":" + saved).c_str(), 1);
    UINT result = WinExec("show one", SW_SHOWNORMAL);
    setenv("PATH", saved.c_str(), 1);
    ASSERT_GT(result, 31u);
    std::vector<std::string> shown = Shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[1], "one");
}

TEST_F(WinExecTest, MissingOrUnrunnableProgramStartsNothing) {
    Script("noexec", "true\n");
    fs::permissions(root / "bin" / "noexec", fs::perms::owner_read | fs::perms::owner_write);
    // The literal is split because the E after \x7f would otherwise be read as another hex digit.
    // The length 11 is that one byte and the ten of "ELF broken".
    WriteFileBytes(root / "bin" / "garbage", std::string("\x7f"
                                                         "ELF broken",
                                                         11));
    fs::permissions(root / "bin" / "garbage", fs::perms::owner_all);
    std::string lines[] = {"",
                           "   ",
                           "no-such-program-anywhere arg",
                           (root / "bin" / "missing").string() + " x",
                           (root / "bin" / "noexec").string(),
                           (root / "bin" / "garbage").string(),
                           root.string(),
                           (root / "bin" / "show" / "sub").string(),
                           "q:\\unmapped\\prog.exe"};
    // The count before is the measure, so children that the process already has do no harm.
    int children = ChildProcessCount();
    for (const std::string& line : lines)
        EXPECT_LT(WinExec(line.c_str(), SW_SHOWNORMAL), 32u) << line;
    // There is no waiting here: a failed launch must have cleaned up after itself by the time
    // WinExec returns.
    EXPECT_EQ(ChildProcessCount(), children);
    EXPECT_EQ(WinExec("no-such-program-anywhere", SW_SHOWNORMAL), 2u);
    EXPECT_EQ(WinExec(nullptr, SW_SHOWNORMAL), 2u);
}

TEST_F(WinExecTest, CommandLinesAreLoggedExactly) {
    fs::path log = root / "exec.log";
    setenv("TOLVEX_EXEC_LOG", log.c_str(), 1);
    WinExec((Show() + " arg  ").c_str(), SW_SHOWNORMAL);
    // Called only for its wait, so that the script has finished before the test goes on.
    Shown();
    WinExec(" ", SW_SHOWNORMAL);
    WinExec("no-such-program-anywhere \"q\"", SW_SHOWNORMAL);
    unsetenv("TOLVEX_EXEC_LOG");
    WinExec("not logged", SW_SHOWNORMAL);
    // One line for each call made while the variable was set, with trailing blanks and quotes
    // kept, whether or not anything started. The last call, after unsetenv, is missing, so the
    // variable is not read just once.
    EXPECT_EQ(ReadFileBytes(log), Show() + " arg  \n \nno-such-program-anywhere \"q\"\n");
}

// Each running child is watched through a descriptor; the one set that watches them all is
// made at the first launch of the process. Each launch leaves a stamp named by its number:
// all 200 programs ran.
TEST_F(WinExecTest, TwoHundredLaunchesLeaveNoZombieAndNoDescriptor) {
    fs::path stamps = root / "stamps";
    fs::create_directories(stamps);
    // The stamp is named by the second argument, as the first is the path c:\tmp that each launch
    // passes along.
    Script("quick", ": > " + stamps.string() + "/\"$2\"\n");
    std::string quick = (root / "bin" / "quick").string() + " c:\\tmp ";
    ASSERT_GT(WinExec((quick + "first").c_str(), SW_SHOWNORMAL), 31u);
    ASSERT_TRUE(WaitUntilTrue([] { return ChildProcessCount() == 0; }));
    // Counted only after the first launch and once its child is gone. The set that stays is then
    // included and the descriptor of a running child is not, so the number can be compared at the
    // end.
    int descriptors = OpenDescriptorCount();
    for (int i = 0; i < 200; ++i)
        ASSERT_GT(WinExec((quick + std::to_string(i)).c_str(), SW_SHOWNORMAL), 31u)
            << "launch " << i;
    size_t ran = 0;
    WaitUntilTrue([&] { return (ran = DirectoryEntries(stamps.string()).size()) == 201; }, 30);
    EXPECT_EQ(ran, 201u) << "programs that ran, the first one among them";
    // An ended child counts as a child until it is waited for, so zero means that all of them were
    // reaped.
    int left = 0;
    WaitUntilTrue([&] { return (left = ChildProcessCount()) == 0; });
    EXPECT_EQ(left, 0) << "children left behind (zombies or still running)";
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

TEST_F(WinExecTest, FiveThousandChildrenAliveAtOnceAreEachReapedWhenTheyEnd) {
    Script("quick", "exit 0\n");
    ASSERT_GT(WinExec((root / "bin" / "quick").c_str(), SW_SHOWNORMAL), 31u);
    ASSERT_TRUE(WaitUntilTrue([] { return ChildProcessCount() == 0; }));
    int descriptors = OpenDescriptorCount();
    // A name of its own, so that the test ends only the children it started.
    fs::copy_file("/bin/sleep", root / "bin" / "tolvex-sleeper");
    EndedAtLast sleepers("tolvex-sleeper");
    std::string line = (root / "bin" / "tolvex-sleeper").string() + " 3600";
    // The programs sleep for an hour, so none ends by itself before the count below. With one
    // descriptor each, they go far beyond 1024, a common soft limit for open descriptors on Linux.
    for (int i = 0; i < 5000; ++i)
        ASSERT_GT(WinExec(line.c_str(), SW_SHOWNORMAL), 31u) << "launch " << i;
    std::vector<pid_t> alive = ChildProcessIds("tolvex-sleeper");
    ASSERT_EQ(alive.size(), 5000u);
    for (pid_t child : alive)
        SignalOwnChild(child, SIGTERM);
    int left = 0;
    WaitUntilTrue([&] { return (left = ChildProcessCount()) == 0; }, 30);
    EXPECT_EQ(left, 0) << "children left behind (zombies or still running)";
    EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

TEST_F(WinExecTest, OtherChildrenKeepTheirStatusForTheirOwnWait) {
    pid_t own;
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"),
                    const_cast<char*>("sleep 0.2; exit 7"), nullptr};
    // Started around WinExec, as another part of the host might do. It ends after about 0.2
    // seconds, while the launches below may still be under way.
    ASSERT_EQ(posix_spawn(&own, "/bin/sh", nullptr, nullptr, argv, environ), 0);
    Script("quick", "exit 0\n");
    for (int i = 0; i < 20; ++i)
        WinExec((root / "bin" / "quick").c_str(), SW_SHOWNORMAL);
    int status = 0;
    pid_t got;
    // A signal may interrupt the wait, which is then repeated. Had a reaper that waits for just
    // any child taken this one, waitpid would fail with ECHILD and status 7 would be lost.
    while ((got = waitpid(own, &status, 0)) < 0 && errno == EINTR) {
    }
    ASSERT_EQ(got, own);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 7);
}

// Each reason a user can act on, told apart; the Windows results stay what they were.
TEST_F(WinExecTest, AFailedStartSaysWhyInWordsTheUserCanActOn) {
    std::string bin = (root / "bin").string();
    Script("noexec", "true\n");
    fs::permissions(root / "bin" / "noexec", fs::perms::owner_read | fs::perms::owner_write);
    WriteFileBytes(root / "bin" / "plain", "echo no interpreter line\n");
    fs::permissions(root / "bin" / "plain", fs::perms::owner_all);
    // Script is called for the execute permission; the next line replaces the text with one whose
    // interpreter does not exist.
    Script("lost", "");
    WriteFileBytes(root / "bin" / "lost", "#!/nonexistent/interpreter -x\ntrue\n");
    WriteFileBytes(root / "bin" / "garbage", std::string("\x7f"
                                                         "ELF broken",
                                                         11));
    fs::permissions(root / "bin" / "garbage", fs::perms::owner_all);
    fs::create_directories(root / "with space");
    fs::copy_file(root / "bin" / "show", root / "with space" / "prog");
    fs::create_directories(root / "locked");
    fs::copy_file(root / "bin" / "show", root / "locked" / "prog");
    // Locked only after the copy is inside; from here on the path to prog cannot be followed.
    fs::permissions(root / "locked", fs::perms::none);
    // The same cause can give different results: noexec named by its path gives 5, but found
    // through PATH it gives 2 and the text adds where it was found. The unquoted path with a blank
    // is split there, so the program looked for is root's "with", which does not exist.
    struct Case {
        std::string line;
        UINT result;
        std::string failure;
    } cases[] = {
        {"xclokc", 2, "no such program on PATH"},
        {"  ", 2, "the command line names no program"},
        {bin + "/missing x", 2, "no such file"},
        {bin, 5, "it is a directory"},
        {bin + "/noexec", 5, "not executable"},
        {"noexec", 2, "not executable (" + bin + "/noexec)"},
        {bin + "/plain", 11, "no interpreter (a script needs a \"#!\" line)"},
        {bin + "/lost", 2, "no interpreter: /nonexistent/interpreter is missing"},
        {bin + "/garbage", 11, "not a program for this machine"},
        {(root / "with space" / "prog").string() + " arg", 2,
         "no such file (a path with blanks needs double quotes)"},
        {(root / "locked" / "prog").string(), 5, "permission denied"},
        {"q:\\unmapped\\prog.exe", 3, "its drive is not mapped (TOLVEX_DRIVES)"},
    };
    std::string saved = getenv("PATH");
    // With bin as the only entry, "noexec" can be found only there and "xclokc" nowhere.
    setenv("PATH", bin.c_str(), 1);
    // Root passes over directory permissions, so without this the locked program would start when
    // the tests run as root.
    WithoutPermissionOverride asAUser;
    for (const Case& c : cases) {
        uint64_t before = tolvex::StartCount();
        EXPECT_EQ(WinExec(c.line.c_str(), SW_SHOWNORMAL), c.result) << c.line;
        // A failed start counts too, which shows that the record read next belongs to this call
        // and not to an earlier one.
        EXPECT_EQ(tolvex::StartCount(), before + 1);
        EXPECT_EQ(tolvex::NewestStart().failure, c.failure) << c.line;
        EXPECT_EQ(tolvex::NewestStart().pid, 0) << c.line;
    }
    setenv("PATH", saved.c_str(), 1);
    // Opened again so that the directory's contents can be removed afterwards.
    fs::permissions(root / "locked", fs::perms::owner_all);
}

// What watchers add reaches the child's environment, over an entry of the same name; they
// hear of every start, started or not.
TEST_F(WinExecTest, WatchersAddToTheEnvironmentAndHearHowEachStartWent) {
    struct Recorder : tolvex::StartWatcher {
        void Preparing(tolvex::ProgramStart& start) override {
            start.environment.push_back("TOLVEX_ADDED=yes");
            start.environment.push_back("HOME=/replaced");
            start.notes.push_back("noted");
        }
        void Finished(const tolvex::ProgramStart& start) override {
            heard.push_back(start.program + " " + std::to_string(start.pid != 0) + " " +
                            start.failure);
            // The failed second start has pid 0 and must not wipe out the pid of the first.
            if (start.pid)
                pid = start.pid;
        }
        std::vector<std::string> heard;
        pid_t pid = 0;
    } recorder;
    Script("env", "env > " + out.string() + ".tmp; echo $$ >> " + out.string() + ".tmp; mv " +
                      out.string() + ".tmp " + out.string() + "\n");
    tolvex::AddStartWatcher(&recorder);
    setenv("TOLVEX_TRACE_LAUNCH", "1", 1);
    testing::internal::CaptureStderr();
    std::string program = (root / "bin" / "env").string();
    ASSERT_GT(WinExec(program.c_str(), SW_SHOWNORMAL), 31u);
    WinExec("xclokc", SW_SHOWNORMAL);
    std::string trace = testing::internal::GetCapturedStderr();
    unsetenv("TOLVEX_TRACE_LAUNCH");
    tolvex::RemoveStartWatcher(&recorder);
    std::vector<std::string> shown = Shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "TOLVEX_ADDED=yes"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "HOME=/replaced"), 1);
    // Exactly one HOME may remain: with two entries of the same name it would depend on the reader
    // which one counts.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& line) { return line.starts_with("HOME="); }),
              1);
    ASSERT_FALSE(shown.empty());
    // The script writes its own id last. It equals the pid told to the watcher, so that is the
    // program itself and not some process in between.
    EXPECT_EQ(shown.back(), std::to_string(recorder.pid));
    EXPECT_EQ(recorder.heard,
              (std::vector<std::string>{program + " 1 ", "xclokc 0 no such program on PATH"}));
    // Both launches are traced, one line each; the watcher's note follows the pid after a
    // semicolon.
    const std::string name = tolvex::ProgramName();
    EXPECT_EQ(trace, name + ": launch \"" + program + "\": started " + program + " as pid " +
                         std::to_string(recorder.pid) + "; noted\n" + name +
                         ": launch \"xclokc\": not started: no such program on PATH\n");
}

} // namespace
