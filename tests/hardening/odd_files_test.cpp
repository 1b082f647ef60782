// Files of the wrong kind where the host and the tools expect plain files: a FIFO, a socket,
// a directory or a device in place of the settings file, the table file, the exec log or a
// script. Each is refused in one line and never waited on, and nothing is written over it.
// A settings file that cannot be read is not taken for a missing one; SIGTERM and SIGINT
// end the host within a second whatever it waits on.
#include "tests/hardening/hardening_support.h"
#include "tests/support/host_process.h"
#include "tests/support/other_users.h"
#include "tests/support/own_process.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct Kind {
    const char* name; // as the line names it
    std::function<bool(const std::string& path)> make;
    mode_t type;
};

bool MakeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd); // the socket file stays, with nobody behind it
    return made;
}

const Kind kKinds[] = {
    {"a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }, S_IFIFO},
    {"a socket", MakeSocket, S_IFSOCK},
    {"a directory", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }, S_IFDIR},
    // /dev/zero: reads never end. Only root may make a device, and not in every container.
    {"a character device",
     [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0; },
     S_IFCHR},
};

mode_t TypeOf(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

class OddFileTest : public HardeningTest {
  protected:
    // Button 1 of panel 1 touches a marker file, so that a launch shows through any log.
    void SetUp() override {
        HardeningTest::SetUp();
        marker_ = root_ + "/launched";
        settings_ =
            "[butsys]\nusenum=2\n[user1]\npanel=One\nbutton1=Touch\ncmd1=" + FindOnPath("touch") +
            "\narg1=" + marker_ +
            "\nsarg1=3\nbhotkey1=0\nhotkey1=0\nmodkey1=0\n[user2]\npanel=Two\n";
    }
    ChildResult RunHostWith(const std::vector<std::string>& args, const std::string& script) {
        ChildOptions options;
        options.timeoutSeconds = 20; // a host that waits for good is killed, and says so
        return RunHost(script, options, args);
    }

    std::string marker_;
    std::string settings_;
};

TEST_F(OddFileTest, EveryOddFileInEveryPlaceIsRefusedInOneLineAndNeverWaitedOn) {
    int devices = 0;
    for (const Kind& kind : kKinds) {
        for (std::string place : {"Tolvex.ini", "tl.tl", "exec log", "script"}) {
            SCOPED_TRACE(std::string(kind.name) + " in place of " + place);
            RemoveDirectoryTree(windir_);
            fs::create_directories(windir_);
            std::remove(marker_.c_str());
            bool settings = place == "Tolvex.ini", table = place == "tl.tl";
            std::string odd = settings ? Win("Tolvex.ini") : table ? Win("tl.tl") : root_ + "/odd";
            RemoveDirectoryTree(odd);
            if (!settings)
                WriteFileBytes(Win("Tolvex.ini"), settings_);
            if (!settings && !table)
                WriteFileBytes(Win("tl.tl"), TableFileBytes(2));
            if (!kind.make(odd)) {
                ASSERT_EQ(kind.type, mode_t(S_IFCHR)) << "cannot make " << kind.name;
                continue; // no devices here
            }
            devices += kind.type == S_IFCHR;
            // The notices of the files taken as missing, then a click on button 1.
            std::string script = std::string(settings ? "click MSGBOX 1\n" : "") +
                                 (settings || table ? "click MSGBOX 1\n" : "") +
                                 "click PANBAR 1540\n";
            std::vector<std::string> args;
            std::string line = odd + ": cannot read: " + kind.name +
                               "; the defaults are used and nothing is written over it\n";
            int status = settings ? 3 : 0; // a first run without its settings lives in memory
            if (place == "exec log") {
                args = {"--exec-log", odd};
                line = "the exec log " + odd + ": " + kind.name + "; nothing is written to it\n";
            } else if (place == "script") {
                args = {"--script", odd};
                line = "cannot open the script " + odd + ": " + kind.name + "\n";
                status = 2;
            }
            ChildResult r = RunHostWith(args, script);
            EXPECT_TRUE(r.exited) << r.output;
            EXPECT_EQ(r.status, status) << r.output;
            EXPECT_EQ(Occurrences(r.output, line), 1) << r.output;
            EXPECT_EQ(TypeOf(odd), kind.type) << "written over";
            if (!settings && status != 2) {
                EXPECT_TRUE(fs::exists(marker_)) << "the button did not start: " << r.output;
            }
        }
    }
    RecordProperty("device_rows", devices);
}

TEST_F(OddFileTest, TolvexInspectRefusesOddFilesWithoutWaiting) {
    for (const Kind& kind : kKinds) {
        for (const char* name : {"Tolvex.ini", "tl.tl"}) {
            SCOPED_TRACE(std::string(kind.name) + " in place of " + name);
            WriteSettingsAndTable(settings_, TableFileBytes(2));
            std::remove(Win(name).c_str());
            if (!kind.make(Win(name)))
                continue;
            ChildOptions options;
            options.timeoutSeconds = 20;
            ChildResult r = RunChild({BinPath("tolvex-inspect"), "--windir", windir_}, options);
            EXPECT_TRUE(r.exited) << r.output;
            EXPECT_EQ(r.status, 2) << r.output;
            EXPECT_EQ(r.output, "tolvex-inspect: " + Win(name) + ": " + kind.name + "\n");
            RemoveDirectoryTree(Win(name));
            std::remove(Win(name).c_str());
        }
    }
}

// Mode 000 means nothing to root: the host runs as an ordinary user.
TEST_F(OddFileTest, ASettingsFileThatCannotBeReadIsNamedNotCalledMissingAndKept) {
    auto users = TwoOtherUsers();
    if (!users)
        GTEST_SKIP() << "needs root, to run the host as an ordinary user";
    const OtherUser& user = users->first;
    std::string folder = root_ + "/settings";
    fs::create_directories(folder);
    WriteFileBytes(folder + "/Tolvex.ini", settings_);
    chmod((folder + "/Tolvex.ini").c_str(), 0);
    for (const std::string& path : {folder, folder + "/Tolvex.ini"})
        EXPECT_EQ(chown(path.c_str(), user.uid, user.gid), 0);
    std::string bin = root_ + "/bin";
    CopyBuildForOtherUsers(bin);
    std::string script = root_ + "/first.tsc";
    WriteFileBytes(script, "click MSGBOX 1\nclick MSGBOX 1\nexpect PANBAR 1540 \"Blank\"\n");
    ProgramRun run =
        RunProgram(AsUser(user, bin, "tolvex-host",
                          {"--display", "headless", "--windir", folder, "--script", script}));
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(Occurrences(run.err, folder + "/Tolvex.ini: cannot read: Permission denied; the "
                                            "defaults are used and nothing is written over it\n"),
              1)
        << run.err;
    struct stat info;
    ASSERT_EQ(stat((folder + "/Tolvex.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0u);
    chmod((folder + "/Tolvex.ini").c_str(), 0600);
    EXPECT_EQ(ReadFileBytes(folder + "/Tolvex.ini"), settings_);
}

// The host waits for the settings lock that another writer holds (5 seconds before it
// gives up, and as long again at its end): the signal ends it all the same, with its
// changes named.
TEST_F(OddFileTest, SigtermAndSigintEndTheHostWhileItWaitsForTheSettingsLock) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        WriteSettingsAndTable(settings_, TableFileBytes(2));
        std::string flag = root_ + "/locked";
        std::remove(flag.c_str());
        pid_t holder = StartChildRole("lock-holder",
                                      {{"TOLVEX_WINDIR", windir_}, {"TOLVEX_LOCKED_FLAG", flag}});
        ASSERT_TRUE(WaitUntilTrue([&] { return fs::exists(flag); }, 30));
        HostProcess host(
            {BinPath("tolvex-host"), "--display", "headless", "--windir", windir_, "--script", "-"},
            {}, root_);
        host.Send("click PANBAR 1537\ntype CUSTOMDLG 434 \"Waits\"\nclick CUSTOMDLG 437\n");
        ASSERT_TRUE(
            WaitUntilTrue([&] { return HasOpenForWriting(host.Pid(), Win(".tolvex.lock")); }));
        ASSERT_TRUE(SignalOwnChild(host.Pid(), signal));
        EXPECT_EQ(host.Wait(4), std::optional<int>(3)) << host.Errors();
        EXPECT_EQ(Occurrences(host.Errors(), "tolvex-host: not ended 0.8 s after the signal to "
                                             "end; ending now, 1 change not saved\n"),
                  1)
            << host.Errors();
        EXPECT_TRUE(SignalOwnChild(holder, SIGKILL));
        waitpid(holder, nullptr, 0);
    }
}

} // namespace
