// The host driven from outside on the headless display: its script comes from a pipe that
// stays open while tolvex-ctl, tolvex-ini, a second start and signals act on it.
#include "tests/support/button_keys.h"
#include "tests/support/child_process.h"
#include "tests/support/control_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/other_users.h"
#include "tests/support/own_process.h"
#include "tests/support/sanitizer_report.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string BIN = TOLVEX_BIN_DIR;

struct Button {
    const char* label;
    const char* program;
    int mode; // sarg: 0 none, 1 source files, 2 typed line, 3 fixed
    const char* fixed;
    int hotkey; // virtual key, 0 none
};

// Panel 1: one button of each argument mode, the first on F9. Panel 2: fixed arguments.
const Button PANEL_ONE[] = {
    {"None", "/bin/true", 0, "none", 120},
    {"Files", "/bin/echo", 1, "none", 0},
    {"Typed", "/bin/echo", 2, "none", 0},
    {"Fixed", "/bin/echo", 3, "fixed words", 0},
};
const Button PANEL_TWO[] = {
    {"Other", "/bin/echo", 3, "panel two", 0},
    {"Sleeper", "/bin/sh", 3, "-c \"echo $$ > $SLEEPER_PID; exec sleep 30\"", 0},
};

template <size_t N> std::string PanelText(int panel, const char* name, const Button (&buttons)[N]) {
    std::string text = "[user" + std::to_string(panel) + "]\npanel=" + name + "\n";
    for (int n = 1; n <= 12; ++n) {
        const Button blank = {"Blank", "none", 0, "none", 0};
        const Button& b = n <= static_cast<int>(N) ? buttons[n - 1] : blank;
        text += ButtonKeysText(n, {b.label, b.program, b.fixed, b.mode, b.hotkey != 0, b.hotkey});
    }
    return text;
}

// A bare connection to the socket, with a time limit on what it reads.
int ConnectTo(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

class HostControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = MakeTemporaryDirectory("tolvex-control");
        fs::create_directories(Win(""));
        fs::create_directories(root_ + "/files");
        WriteFileBytes(root_ + "/files/a.txt", "a");
        WriteFileBytes(root_ + "/files/b.txt", "b");
        settings_ = "[butsys]\nusenum=2\n\n" + PanelText(1, "First", PANEL_ONE) +
                    PanelText(2, "Second", PANEL_TWO);
        WriteFileBytes(Win("Tolvex.ini"), settings_);
        socket_ = root_ + "/control";
        env_ = {{"TOLVEX_WINDIR", Win("")},         {"TOLVEX_EXEC_LOG", root_ + "/exec.log"},
                {"TOLVEX_DISPLAY", "headless"},     {"DISPLAY", ""},
                {"TOLVEX_SOCKET", socket_},         {"TOLVEX_DRIVES", "c=/"},
                {"XDG_RUNTIME_DIR", root_ + "/run"}};
        fs::create_directories(root_ + "/run");
    }
    void TearDown() override {
        if (host_)
            ExpectNoSanitizerReport(host_->Errors());
        host_.reset();
        RemoveDirectoryTree(root_);
    }

    std::string Win(const std::string& name) const { return root_ + "/win/" + name; }
    std::string ExecLog() const { return ReadFileBytes(root_ + "/exec.log"); }

    std::vector<std::string> HostArguments() const {
        return {BIN + "/tolvex-host", "--script", "-", "--socket", socket_, "--dir",
                root_ + "/files"};
    }

    // The first start creates the table file and says so; its notice is answered.
    void StartHost() {
        bool notice = !fs::exists(Win("tl.tl"));
        host_ = std::make_unique<HostProcess>(HostArguments(), env_, root_);
        if (notice)
            host_->Send("click MSGBOX 1\n");
        ASSERT_TRUE(WaitUntilTrue(
            [&] { return Ctl({"status"}).out.find("bar shown") != std::string::npos; }, 20))
            << host_->Errors();
    }

    ProgramRun Ctl(const std::vector<std::string>& words, const Environment& extra = {}) const {
        Environment env = env_;
        for (const auto& [name, value] : extra)
            env[name] = value;
        return RunTolvexCtl(words, env);
    }

    // Every line sent before this one has been handled once the dump shows.
    void Settle() {
        host_->Send("dump HOST\n");
        ASSERT_TRUE(host_->WaitForOutput("window HOST", ++dumps_)) << host_->Errors();
    }

    std::string StatusLine(const std::string& start) const {
        for (const std::string& line : SplitLines(Ctl({"status"}).out))
            if (line.rfind(start, 0) == 0)
                return line;
        return "";
    }

    std::string root_, socket_, settings_;
    Environment env_;
    std::unique_ptr<HostProcess> host_;
    int dumps_ = 0;
};

TEST_F(HostControlTest, StatusSaysWhatTheHostIsAndBadUseIsRefused) {
    StartHost();
    ProgramRun status = Ctl({"status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_EQ(SplitLines(status.out),
              (std::vector<std::string>{
                  "pid " + std::to_string(host_->Pid()), "display headless", "panel 1 of 2",
                  "bar shown", "settings " + Win("Tolvex.ini"), "hotkeys headless, 1 watched"}));

    struct Refusal {
        std::vector<std::string> words;
        int status;
        const char* says;
    };
    const Refusal refusals[] = {
        {{}, 2, "no command"},
        {{"jump"}, 2, "unknown verb \"jump\""},
        {{"press", "1"}, 2, "usage: press PANEL BUTTON"},
        {{"press", "1", "13"}, 2, "BUTTON must be a number from 1 to 12"},
        {{"--socket"}, 2, "--socket needs a value"},
        {{"--frob", "status"}, 2, "unknown option --frob"},
        {{"panel", "7"}, 1, "no panel 7: the bar has 2"},
        {{"press", "3", "1"}, 1, "no panel 3: the bar has 2"},
        {{"--socket", root_ + "/nothing", "status"}, 1, "no tolvex-host runs for"},
        // Its own arguments tolvex-ctl checks itself, with a host or without one.
        {{"top", "maybe"}, 2, "top takes on or off, not \"maybe\""},
        {{"bindings", "kde"}, 2, "bindings takes sway, hyprland, gnome or portal, not \"kde\""},
        {{"key", "ctrl+"}, 2, "COMBO must be modifiers (ctrl, alt, shift) and one key"},
        {{"key", ""}, 2, "COMBO must be"},
        {{"--socket", root_ + "/nothing", "top", "maybe"}, 2, "top takes on or off"},
        {{"--socket", root_ + "/nothing", "key", "ctrl+"}, 2, "COMBO must be"},
    };
    for (const Refusal& r : refusals) {
        ProgramRun run = Ctl(r.words);
        EXPECT_EQ(run.status, r.status) << r.says;
        EXPECT_NE(run.err.find(r.says), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    }
    ProgramRun help = Ctl({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* part :
         {"usage: tolvex-ctl", "press PANEL BUTTON", "Exit status:", "Examples:"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
}

// A press starts its button as a click on the bar does, in every argument mode, and a
// panel that is not shown needs no switching first.
TEST_F(HostControlTest, APressLaunchesAsAClickInEveryArgumentMode) {
    StartHost();
    host_->Send("select HOST 102 \"a.txt\" \"b.txt\"\n");
    // Script lines and requests reach the host by two ways; each step is seen handled
    // before the next one is sent, so the log holds them in this order.
    Settle();
    for (int button = 1; button <= 4; ++button) {
        std::string id = std::to_string(1539 + button);
        bool typed = button == 3;
        const std::string answer = "type CMDLINE 303 \"typed words\"\nclick CMDLINE 1\n";
        ProgramRun press = Ctl({"press", "1", std::to_string(button)});
        ASSERT_EQ(press.status, 0) << press.err;
        if (typed)
            host_->Send(answer);
        host_->Send("click PANBAR " + id + "\n" + (typed ? answer : ""));
        Settle();
    }
    ASSERT_EQ(Ctl({"press", "2", "1"}).status, 0);
    Settle();
    std::vector<std::string> log = SplitLines(ExecLog());
    ASSERT_EQ(log.size(), 9u) << ExecLog();
    for (size_t i = 0; i < 8; i += 2)
        EXPECT_EQ(log[i], log[i + 1]) << "button " << i / 2 + 1;
    EXPECT_EQ(log[0], "/bin/true ");
    EXPECT_NE(log[2].find("a.txt"), std::string::npos) << log[2];
    EXPECT_NE(log[2].find("b.txt"), std::string::npos) << log[2];
    EXPECT_EQ(log[4], "/bin/echo typed words");
    EXPECT_EQ(log[6], "/bin/echo fixed words");
    EXPECT_EQ(log[8], "/bin/echo panel two");
    // The bar still shows its own panel.
    EXPECT_EQ(StatusLine("panel"), "panel 1 of 2");
    host_->Send("expect PANBAR 116 \"First\"\n");
    Settle();
}

TEST_F(HostControlTest, PanelShowHideAndToggle) {
    StartHost();
    EXPECT_EQ(Ctl({"panel", "2"}).status, 0);
    host_->Send("expect PANBAR 116 \"Second\"\nexpect PANBAR 178 \"2\"\n");
    EXPECT_EQ(StatusLine("panel"), "panel 2 of 2");
    EXPECT_EQ(Ctl({"hide"}).status, 0);
    EXPECT_EQ(StatusLine("bar"), "bar hidden");
    EXPECT_EQ(Ctl({"toggle"}).status, 0);
    EXPECT_EQ(StatusLine("bar"), "bar shown");
    EXPECT_EQ(Ctl({"toggle"}).status, 0);
    EXPECT_EQ(StatusLine("bar"), "bar hidden");
    EXPECT_EQ(Ctl({"show"}).status, 0);
    EXPECT_EQ(StatusLine("bar"), "bar shown");
    // A bar closed from its system menu is opened again by show.
    host_->Send("close PANBAR\n");
    Settle();
    EXPECT_EQ(StatusLine("bar"), "bar hidden");
    EXPECT_EQ(Ctl({"press", "1", "1"}).status, 1);
    EXPECT_EQ(Ctl({"show"}).status, 0);
    host_->Send("expect PANBAR 116 \"Second\"\n");
    Settle();
    EXPECT_EQ(StatusLine("bar"), "bar shown");
}

// A second start finds the first, has it show its bar and ends; the first keeps running,
// and a hotkey still starts its program once.
TEST_F(HostControlTest, ASecondStartHandsOverAndAHotkeyLaunchesOnce) {
    StartHost();
    ASSERT_EQ(Ctl({"hide"}).status, 0);
    std::vector<std::string> second = {BIN + "/tolvex-host", "--socket", socket_};
    ProgramRun run = RunProgram(second, env_);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(SplitLines(run.out).size(), 1u) << run.out;
    EXPECT_NE(run.out.find("already runs"), std::string::npos) << run.out;
    EXPECT_TRUE(host_->Running());
    EXPECT_EQ(StatusLine("bar"), "bar shown");
    // The same through the usual socket of the display, without --socket or TOLVEX_SOCKET.
    host_->Send("key press f9\n");
    Settle();
    EXPECT_EQ(SplitLines(ExecLog()), std::vector<std::string>{"/bin/true "});
}

TEST_F(HostControlTest, OnlyItsUserCanReachTheSocketFile) {
    StartHost();
    struct stat info;
    ASSERT_EQ(stat(socket_.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(HostControlTest, AStaleSocketIsReplaced) {
    int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socket_.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale); // bound, never listening: what a host that died leaves
    StartHost();
    EXPECT_EQ(Ctl({"status"}).status, 0);
}

// tolvex-ini changes a hotkey; the running bar reloads at once: the new key fires, the old
// one no longer does, and the table file holds the new key.
TEST_F(HostControlTest, ReloadAfterTolvexIniSetMakesTheNewHotkeyFire) {
    StartHost();
    ProgramRun set = RunProgram({BIN + "/tolvex-ini", "set", "user1", "hotkey1", "121"}, env_);
    ASSERT_EQ(set.status, 0) << set.err;
    host_->Send("key press f9\n");
    Settle();
    EXPECT_EQ(ExecLog(), "");
    host_->Send("key press f10\n");
    Settle();
    EXPECT_EQ(SplitLines(ExecLog()), std::vector<std::string>{"/bin/true "});
    std::string table = ReadFileBytes(Win("tl.tl"));
    ASSERT_EQ(table.size(), 7202u);
    const size_t entry = 2 + (1 * 12 + 0) * 6;
    EXPECT_EQ(static_cast<unsigned char>(table[entry + 2]), 121);

    // A label changed by tolvex-ini shows at once; a reload asked for directly too.
    ASSERT_EQ(RunProgram({BIN + "/tolvex-ini", "set", "user1", "panel", "Renamed"}, env_).status,
              0);
    host_->Send("expect PANBAR 116 \"Renamed\"\n");
    Settle();
    EXPECT_EQ(Ctl({"reload"}).status, 0);
}

// tolvex-ini app programs a button from a desktop entry: the running bar shows its label at
// once, and a press starts the entry's program with its fixed arguments.
TEST_F(HostControlTest, TolvexIniAppProgramsAButtonTheRunningBarShowsAndStartsAtOnce) {
    StartHost();
    const std::string entry = root_ + "/files/notes.desktop";
    WriteFileBytes(entry, "[Desktop Entry]\nType=Application\nName=Notebook Pro\n"
                          "Exec=/bin/echo from the entry %F\n");
    ProgramRun app = RunProgram({BIN + "/tolvex-ini", "app", "1", "6", entry}, env_);
    ASSERT_EQ(app.status, 0) << app.err;
    host_->Send("expect PANBAR 1545 \"Notebook\"\n");
    Settle();
    ASSERT_EQ(Ctl({"press", "1", "6"}).status, 0);
    EXPECT_TRUE(WaitUntilTrue([&] { return !ExecLog().empty(); })) << host_->Errors();
    EXPECT_EQ(ExecLog(), "/bin/echo from the entry\n");
}

TEST_F(HostControlTest, WithoutAHostTolvexIniKeepsTheTableFileInStep) {
    StartHost();
    ASSERT_EQ(Ctl({"quit"}).status, 0);
    ASSERT_EQ(host_->Wait(), 0);
    ProgramRun set = RunProgram({BIN + "/tolvex-ini", "set", "user2", "hotkey1", "118"}, env_);
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err, "");
    std::string table = ReadFileBytes(Win("tl.tl"));
    ASSERT_EQ(table.size(), 7202u);
    const size_t entry = 2 + (2 * 12 + 0) * 6;
    EXPECT_EQ(static_cast<unsigned char>(table[entry + 2]), 118);
    // A key the bar neither shows nor matches leaves the table file alone.
    fs::remove(Win("tl.tl"));
    EXPECT_EQ(RunProgram({BIN + "/tolvex-ini", "set", "user2", "cmd1", "x"}, env_).status, 0);
    EXPECT_FALSE(fs::exists(Win("tl.tl")));
}

TEST_F(HostControlTest, SighupReadsTheSettingsAgain) {
    StartHost();
    std::string changed = ReplacedOnce(ReplacedOnce(settings_, "panel=First", "panel=Edited"),
                                       "hotkey1=120", "hotkey1=122");
    WriteFileBytes(Win("Tolvex.ini.new"), changed);
    fs::rename(Win("Tolvex.ini.new"), Win("Tolvex.ini"));
    ASSERT_TRUE(SignalOwnChild(host_->Pid(), SIGHUP));
    int dumps = 0;
    ASSERT_TRUE(WaitUntilTrue(
        [&] {
            host_->Send("dump PANBAR\n");
            return host_->WaitForOutput("window PANBAR", ++dumps) &&
                   host_->Output().find("\"Edited\"") != std::string::npos;
        },
        20));
    host_->Send("key press f11\n");
    Settle();
    EXPECT_EQ(SplitLines(ExecLog()), std::vector<std::string>{"/bin/true "});
    EXPECT_TRUE(host_->Running());
}

// A connection that sends nonsense gets an error a line and changes nothing; one that goes
// silent is dropped; none of them holds up another client.
TEST_F(HostControlTest, BadLinesGetErrorsAndTheHostKeepsServing) {
    StartHost();
    auto readLine = [](int fd) {
        std::string line;
        char c;
        while (recv(fd, &c, 1, 0) == 1 && c != '\n')
            line += c;
        return line;
    };
    int silent = ConnectTo(socket_); // never says anything: must not block the others
    int fd = ConnectTo(socket_);
    const std::pair<std::string, std::string> exchanges[] = {
        {std::string(5000, 'x') + "\n", "error request longer than 1024 bytes"},
        {std::string("status\0\n", 8), "error request holds a NUL byte"},
        {"\xFF\xFE status\n", "error request holds bytes that are not ASCII"},
        {"\n", "error empty request"},
        {"hide 1\n", "error usage: hide"},
        {"qq\\zz\n", "error unknown verb \"qq\\x5Czz\""}, // the backslash escaped once
        {"top maybe\n", "error top takes on or off, not \"maybe\""},
        {"key ctrl+\n", "error COMBO must be modifiers"},
        {"status\n", "ok pid " + std::to_string(host_->Pid())},
    };
    for (const auto& [sent, wanted] : exchanges) {
        ASSERT_EQ(send(fd, sent.data(), sent.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(sent.size()));
        EXPECT_EQ(readLine(fd).substr(0, wanted.size()), wanted) << sent.substr(0, 20);
    }
    EXPECT_EQ(StatusLine("bar"), "bar shown");
    // Half a line, then silence: the host drops the connection.
    ASSERT_EQ(send(fd, "sta", 3, MSG_NOSIGNAL), 3);
    char byte;
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "a half-sent line kept its connection";
    EXPECT_EQ(recv(silent, &byte, 1, 0), 0) << "a silent client kept its connection";
    close(fd);
    close(silent);
    EXPECT_EQ(Ctl({"status"}).status, 0);
    EXPECT_TRUE(host_->Running());
}

// What a bare connection of another user got from the socket: the first line, what a
// second request sent right after it got, and whether the connection came to its end.
struct ForeignConnection {
    bool connected = false;
    std::string firstLine;
    std::string secondReply;
    bool ended = false;
};

// A child of this test, as user; in the child, the child's own work follows.
pid_t ForkAs(const OtherUser& user) {
    pid_t child = fork();
    if (child == 0 && !BecomeUser(user))
        _exit(3);
    return child;
}

// A child of this test as another user speaks to the socket itself, so that only the host's
// check of the peer stands between it and the bar.
ForeignConnection ConnectAs(const OtherUser& user, const std::string& path,
                            const std::string& secondRequest) {
    int report[2];
    EXPECT_EQ(pipe(report), 0);
    pid_t child = ForkAs(user);
    if (child == 0) {
        close(report[0]);
        int fd = ConnectTo(path);
        std::string line, reply;
        char c;
        while (recv(fd, &c, 1, 0) == 1 && c != '\n')
            line += c;
        send(fd, secondRequest.data(), secondRequest.size(), MSG_NOSIGNAL);
        char chunk[256];
        ssize_t got;
        while ((got = recv(fd, chunk, sizeof chunk, 0)) > 0)
            reply.append(chunk, size_t(got));
        bool ended = got == 0 || (got < 0 && errno == ECONNRESET);
        std::string text = (ended ? "1" : "0") + line + '\n' + reply;
        _exit(write(report[1], text.data(), text.size()) == ssize_t(text.size()) ? 0 : 4);
    }
    close(report[1]);
    std::string text;
    char chunk[256];
    for (ssize_t got; (got = read(report[0], chunk, sizeof chunk)) > 0;)
        text.append(chunk, size_t(got));
    close(report[0]);
    int status = -1;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the client failed: " << status;
    ForeignConnection connection;
    size_t end = text.find('\n');
    if (end == std::string::npos)
        return connection;
    connection.connected = true;
    connection.ended = text[0] == '1';
    connection.firstLine = text.substr(1, end - 1);
    connection.secondReply = text.substr(end + 1);
    return connection;
}

// Root runs the host; nobody may reach its socket by the file's mode (the test opens it)
// and is still refused by the peer's credentials: the host answers with the reason and
// ends the connection, and serves nothing sent after it. tolvex-ctl will not talk to
// another user's host either.
TEST_F(HostControlTest, AnotherUserIsRefusedByItsCredentials) {
    std::optional<OtherUser> nobody = Nobody();
    if (!nobody)
        GTEST_SKIP() << "needs root to connect as nobody";
    const std::string id = std::to_string(nobody->uid);
    StartHost();
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(socket_.c_str(), 0666), 0);

    ForeignConnection foreign = ConnectAs(*nobody, socket_, "press 1 1\n");
    ASSERT_TRUE(foreign.connected);
    EXPECT_EQ(foreign.firstLine,
              "error refused: this bar serves user id 0 only, not user id " + id);
    EXPECT_EQ(foreign.secondReply, "") << "the host served a refused connection";
    EXPECT_TRUE(foreign.ended) << "the host kept the refused connection open";
    EXPECT_NE(host_->Errors().find("refused a control connection of user id " + id),
              std::string::npos)
        << host_->Errors();

    std::string copies = root_ + "/copies";
    CopyBuildForOtherUsers(copies);
    ProgramRun run = RunProgram(
        AsUser(*nobody, copies, "tolvex-ctl", {"--socket", socket_, "press", "1", "1"}), env_);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("is served by another user's program"), std::string::npos) << run.err;
    Settle();
    EXPECT_EQ(ExecLog(), "");
    EXPECT_EQ(Ctl({"status"}).status, 0) << "the bar stopped serving its own user";
}

// The refusals of a flood of connections, as the host has told them: how many in all, on
// how many lines.
struct Told {
    long refused = 0;
    int lines = 0;
};

Told RefusalsTold(const std::string& errors) {
    Told told;
    const std::string one = "tolvex-host: refused a control connection of ";
    const std::string more = "tolvex-host: refused ";
    for (const std::string& line : SplitLines(errors)) {
        if (line.rfind(one, 0) == 0) {
            told.refused += 1;
        } else if (line.rfind(more, 0) == 0) {
            told.refused += std::atol(line.c_str() + more.size());
        } else {
            continue;
        }
        ++told.lines;
    }
    return told;
}

// Connects as user that many times, in a child of this process; true when it could.
bool ConnectTimesAs(const OtherUser& user, const std::string& path, int times) {
    pid_t child = ForkAs(user);
    if (child == 0) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        for (int i = 0; i < times; ++i) {
            int connection = socket(AF_UNIX, SOCK_STREAM, 0);
            if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                _exit(2);
            close(connection);
        }
        _exit(0);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A thousand refused connections fill no screen: the first is told at once, the rest with
// their count at most once a second.
TEST_F(HostControlTest, RefusedConnectionsAreToldAtMostOnceASecondWithTheirCount) {
    std::optional<OtherUser> nobody = Nobody();
    if (!nobody)
        GTEST_SKIP() << "needs root to connect as nobody";
    StartHost();
    ASSERT_EQ(chmod(root_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(socket_.c_str(), 0666), 0);
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(ConnectTimesAs(*nobody, socket_, 1000));
    Told told;
    EXPECT_TRUE(WaitUntilTrue([&] {
        return (told = RefusalsTold(host_->Errors())).refused == 1000;
    })) << host_->Errors();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(told.lines, 2 + static_cast<int>(seconds)) << host_->Errors();
    EXPECT_EQ(host_->Errors().find("tolvex-host: refused a control connection of user id " +
                                   std::to_string(nobody->uid)),
              host_->Errors().find("tolvex-host: refused"))
        << "the first is told at once";
}

// The example of tolvex-ctl(1) that talks to the socket with socat, run as a reader of the
// page would type it, against a host at the socket the example names.
TEST_F(HostControlTest, TheManPagesSocatExampleWorks) {
    if (FindOnPath("socat").empty() || FindOnPath("groff").empty())
        GTEST_SKIP() << "socat or groff is missing; see tools/setup-packages.sh";
    std::string page =
        RunShellCommand("groff -man -Tascii -P-cbou " +
                        ShellQuoted(std::string(TOLVEX_SOURCE_DIR) + "/man/tolvex-ctl.1") +
                        " 2>/dev/null")
            .output;
    std::string typed;
    for (const std::string& line : SplitLines(page))
        if (size_t at = line.find_first_not_of(' ');
            at != std::string::npos && line.compare(at, 2, "$ ") == 0)
            typed += line.substr(at + 2) + "\n";
    ASSERT_NE(typed.find("socat"), std::string::npos) << page;
    fs::create_directories(root_ + "/run/tolvex");
    socket_ = root_ + "/run/tolvex/x11:0";
    env_["TOLVEX_SOCKET"] = socket_;
    StartHost();
    ChildResult run = RunShellCommand("XDG_RUNTIME_DIR=" + ShellQuoted(root_ + "/run") +
                                      " bash -c " + ShellQuoted(typed) + " 2>&1");
    EXPECT_NE(run.output.find("ok pid " + std::to_string(host_->Pid())), std::string::npos)
        << typed << run.output;
    EXPECT_NE(run.output.find("error no panel 7: the bar has 2"), std::string::npos)
        << typed << run.output;
}

// quit and SIGTERM end the host as Exit does: status 0, the socket and its lock file gone,
// the settings as they were, a started program still running. The program, orphaned,
// becomes this test's child, so that the test may check and end it.
TEST_F(HostControlTest, QuitSigtermAndSigintEndTheHostCleanly) {
    const std::string pidFile = root_ + "/sleeper.pid";
    env_["SLEEPER_PID"] = pidFile;
    AdoptingOrphans adopting;
    for (int signal : {0, SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal ? strsignal(signal) : "quit");
        StartHost();
        fs::remove(pidFile);
        ASSERT_EQ(Ctl({"press", "2", "2"}).status, 0);
        std::optional<pid_t> sleeper;
        ASSERT_TRUE(WaitUntilTrue([&] { return (sleeper = PidInFile(pidFile)).has_value(); }, 10))
            << "no whole process id in " << pidFile << ": \"" << ReadFileBytes(pidFile) << '"';
        if (signal)
            ASSERT_TRUE(SignalOwnChild(host_->Pid(), signal));
        else
            ASSERT_EQ(Ctl({"quit"}).status, 0);
        EXPECT_EQ(host_->Wait(), 0) << host_->Errors();
        EXPECT_FALSE(fs::exists(socket_));
        EXPECT_FALSE(fs::exists(socket_ + ".lock"));
        EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), settings_);
        EXPECT_EQ(Ctl({"status"}).status, 1);
        EXPECT_TRUE(IsRunningChild(*sleeper)) << "the started program did not outlive the host";
        StopProgram(*sleeper);
    }
}

// Cancel in the command line dialog still starts the program, without arguments; Cancel
// in the configuration dialog keeps what was saved.
TEST_F(HostControlTest, QuitWhileADialogIsOpenClosesItAsCancel) {
    struct OpenDialog {
        const char* name;
        std::vector<std::string> request; // or a click when empty
        const char* started;
    };
    const OpenDialog dialogs[] = {
        {"CMDLINE", {"press", "1", "3"}, "/bin/echo \n"},
        {"CUSTOMDLG", {}, ""},
    };
    for (const OpenDialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        fs::remove(root_ + "/exec.log");
        StartHost();
        if (dialog.request.empty())
            host_->Send("click PANBAR 1537\n");
        else
            ASSERT_EQ(Ctl(dialog.request).status, 0);
        std::string name = dialog.name;
        host_->Send("expect-open " + name + "\ndump " + name + "\n");
        ASSERT_TRUE(host_->WaitForOutput("window " + name)) << host_->Errors();
        EXPECT_EQ(Ctl({"panel", "2"}).status, 1) << "a busy bar switched its panel";
        ASSERT_EQ(Ctl({"quit"}).status, 0);
        EXPECT_EQ(host_->Wait(), 0) << host_->Errors();
        EXPECT_EQ(ExecLog(), dialog.started);
        EXPECT_FALSE(fs::exists(socket_));
        EXPECT_EQ(ReadFileBytes(Win("Tolvex.ini")), settings_);
    }
}

// The request has reached a host that does not answer in time: the client says that it
// may still be carried out, and it is, once the host goes on.
TEST_F(HostControlTest, ARequestTheClientGaveUpOnMayStillBeCarriedOutAndItSaysSo) {
    StartHost();
    ASSERT_TRUE(SignalOwnChild(host_->Pid(), SIGSTOP));
    ProgramRun press = Ctl({"press", "2", "1"});
    ASSERT_TRUE(SignalOwnChild(host_->Pid(), SIGCONT));
    EXPECT_EQ(press.status, 1);
    EXPECT_EQ(press.err, "tolvex-ctl: the host did not answer within 5 seconds; it may still "
                         "carry out the request when it goes on\n");
    EXPECT_TRUE(WaitUntilTrue([&] { return ExecLog() == "/bin/echo panel two\n"; })) << ExecLog();
}

// A runtime folder cleaned, or the socket or its lock removed by hand while the host runs:
// the host makes them again, and a second start still finds its bar.
TEST_F(HostControlTest, ARemovedFolderSocketOrLockIsMadeAgain) {
    const std::string folder = root_ + "/run/tolvex";
    socket_ = folder + "/headless";
    env_["TOLVEX_SOCKET"] = socket_;
    struct Removal {
        const char* what;
        std::function<void()> remove;
    };
    const Removal removals[] = {
        {"the folder", [&] { fs::remove_all(folder); }},
        {"the socket", [&] { fs::remove(socket_); }},
        {"the lock", [&] { fs::remove(socket_ + ".lock"); }},
    };
    for (const Removal& removal : removals) {
        SCOPED_TRACE(removal.what);
        fs::create_directories(folder);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
        StartHost();
        removal.remove();
        ASSERT_TRUE(WaitUntilTrue([&] {
            return fs::exists(socket_ + ".lock") && Ctl({"status"}).status == 0;
        })) << host_->Errors();
        EXPECT_NE(host_->Errors().find("was removed; it is made again"), std::string::npos)
            << host_->Errors();
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
        ProgramRun second = RunProgram({BIN + "/tolvex-host", "--socket", socket_}, env_);
        EXPECT_EQ(second.status, 0) << second.err;
        EXPECT_NE(second.out.find("already runs"), std::string::npos) << second.out;
        ASSERT_EQ(Ctl({"quit"}).status, 0);
        EXPECT_EQ(host_->Wait(), 0) << host_->Errors();
        EXPECT_FALSE(fs::exists(socket_));
    }
}

// The NUL-separated entries of /proc/PID/environ: the environment the process started with.
std::vector<std::string> StartingEnvironment(pid_t process) {
    std::vector<std::string> entries;
    std::string block = ReadFileBytes("/proc/" + std::to_string(process) + "/environ");
    for (size_t at = 0, end; at < block.size(); at = end + 1) {
        end = block.find('\0', at);
        entries.push_back(block.substr(at, end - at));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// "Max open files" of /proc/PID/limits: the soft limit.
std::string OpenFilesLimit(pid_t process) {
    for (const std::string& line :
         SplitLines(ReadFileBytes("/proc/" + std::to_string(process) + "/limits")))
        if (line.rfind("Max open files", 0) == 0) {
            std::istringstream words(line.substr(std::strlen("Max open files")));
            std::string soft;
            words >> soft;
            return soft;
        }
    return "";
}

// The host's options are its own: a program it starts gets the environment and the
// descriptor limit the host itself started with, whatever the host made of them.
TEST_F(HostControlTest, AStartedProgramGetsTheEnvironmentAndLimitTheHostStartedWith) {
    fs::copy_file("/bin/sleep", root_ + "/tolvex-sleeper");
    WriteFileBytes(Win("Tolvex.ini"),
                   "[butsys]\nusenum=2\n[user1]\npanel=One\n" +
                       ButtonKeysText(1, {"Sleep", root_ + "/tolvex-sleeper", "3600", 3}) +
                       "[user2]\npanel=Two\n");
    Environment hostEnv = {
        {"DISPLAY", ""}, {"XDG_RUNTIME_DIR", root_ + "/run"}, {"LAUNCH_MARK", "kept as it was"}};
    const std::vector<std::pair<std::string, std::string>> options = {
        {"--windir", Win("")},
        {"--exec-log", root_ + "/exec.log"},
        {"--display", "headless"},
        {"--drives", "c=/"}};
    std::vector<std::string> arguments = HostArguments();
    for (const auto& [option, value] : options) {
        arguments.push_back(option);
        arguments.push_back(value);
    }
    // A soft limit at the size select() can name, which the host raises for its own use.
    rlimit given{}, low{};
    getrlimit(RLIMIT_NOFILE, &given);
    low = given;
    low.rlim_cur = std::min<rlim_t>(given.rlim_max, FD_SETSIZE);
    setrlimit(RLIMIT_NOFILE, &low);
    host_ = std::make_unique<HostProcess>(arguments, hostEnv, root_);
    setrlimit(RLIMIT_NOFILE, &given);
    host_->Send("click MSGBOX 1\n");
    ASSERT_TRUE(WaitUntilTrue(
        [&] { return Ctl({"status"}).out.find("bar shown") != std::string::npos; }, 20))
        << host_->Errors();
    // The second starts after the host has raised its limit for the first one's sake.
    ASSERT_EQ(Ctl({"press", "1", "1"}).status, 0);
    ASSERT_EQ(Ctl({"press", "1", "1"}).status, 0);
    std::vector<pid_t> started;
    ASSERT_TRUE(WaitUntilTrue([&] {
        return (started = ChildProcessIds("tolvex-sleeper", host_->Pid())).size() == 2;
    })) << host_->Errors();
    std::vector<std::string> seen = StartingEnvironment(started[1]);
    std::vector<std::string> limits = {OpenFilesLimit(started[0]), OpenFilesLimit(started[1])};
    for (pid_t child : started)
        kill(child, SIGKILL);
    EXPECT_EQ(seen, StartingEnvironment(host_->Pid()));
    EXPECT_NE(std::find(seen.begin(), seen.end(), "LAUNCH_MARK=kept as it was"), seen.end());
    for (const std::string& variable :
         {"TOLVEX_WINDIR=" + Win(""), "TOLVEX_EXEC_LOG=" + root_ + "/exec.log",
          std::string("TOLVEX_DISPLAY=headless"), std::string("TOLVEX_DRIVES=c=/"),
          "TOLVEX_SOCKET=" + socket_})
        EXPECT_EQ(std::find(seen.begin(), seen.end(), variable), seen.end())
            << variable << " is the host's option, not the user's variable";
    EXPECT_EQ(limits, std::vector<std::string>(2, std::to_string(low.rlim_cur)));
}

} // namespace
