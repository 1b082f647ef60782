// What a launch tells, on the headless display with a session bus of the test's own: each
// reason a program cannot start through a click and through tolvex-ctl press, one
// notification each, each started program in a scope of its own when a service manager
// answers, and programs that start all the same without a manager or a bus.
#include "tests/support/bus_peer.h"
#include "tests/support/button_keys.h"
#include "tests/support/control_client.h"
#include "tests/support/failing_programs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/sanitizer_report.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <regex>

namespace fs = std::filesystem;

namespace {

// The tests run the host as a child process on a private session bus and set it off by script
// lines on its input and by runs of tolvex-ctl. This process plays the notification server or the
// service manager on that bus, and the handlers keep each call they can read in a vector that the
// tests copy under the peer's lock. Results are compared from several sides: the host's error
// lines, the exit status and output of tolvex-ctl, the calls that reached the bus, and a file the
// started programs write. Settings, environment and peers must be in place before the host starts,
// as each test does.
const std::string BIN = TOLVEX_BIN_DIR;

struct Notification {
    std::string summary, body;
    // The id of the notification this one takes the place of, or 0 for a new one.
    uint32_t replaces;
};

// Keeps what a Notify call asks to show; negative when the call does not read as one.
int KeepNotification(sd_bus_message* call, std::vector<Notification>* shown) {
    const char *application, *icon, *summary, *body;
    uint32_t replaces;
    // Only the first five arguments of Notify are read; the actions, hints and timeout after them
    // stay unread. The strings point into the message, so they are copied into the vector while
    // the call is still held.
    int result =
        sd_bus_message_read(call, "susss", &application, &replaces, &icon, &summary, &body);
    if (result >= 0)
        shown->push_back({summary, body, replaces});
    return result;
}

// Answers Notify as a notification server does, and keeps what it was asked to show.
int AnswerNotify(sd_bus_message* call, std::vector<Notification>* shown) {
    int result = KeepNotification(call, shown);
    if (result < 0)
        return result;
    // The id is the number of notifications kept so far: the first call gets 1, the second 2. A
    // repeat gets a new id too, and the tests' expected values rest on this count.
    return sd_bus_reply_method_return(call, "u", static_cast<uint32_t>(shown->size()));
}

struct ScopeCall {
    std::string unit, mode, slice;
    std::vector<uint32_t> pids;
};

// Answers StartTransientUnit as the service manager does, and keeps the unit asked for.
int AnswerStartTransientUnit(sd_bus_message* call, std::vector<ScopeCall>* calls) {
    // A call to another method is turned down before anything is read from it or kept.
    if (!sd_bus_message_is_method_call(call, "org.freedesktop.systemd1.Manager",
                                       "StartTransientUnit"))
        return -EINVAL;
    const char *unit, *mode;
    ScopeCall scope;
    int result = sd_bus_message_read(call, "ss", &unit, &mode);
    if (result >= 0)
        result = sd_bus_message_enter_container(call, 'a', "(sv)");
    // Entering a struct gives 1 while the array holds another property and 0 at its end, so a
    // complete read leaves the loop with 0 and a broken one with a negative result, which is
    // returned below.
    while (result >= 0 && (result = sd_bus_message_enter_container(call, 'r', "sv")) > 0) {
        const char* name;
        sd_bus_message_read(call, "s", &name);
        if (std::string(name) == "PIDs") {
            sd_bus_message_enter_container(call, 'v', "au");
            const void* pids;
            size_t size;
            // The size comes in bytes, so 4 bytes make one process id. The array lies inside the
            // message and is copied into the scope for that reason.
            sd_bus_message_read_array(call, 'u', &pids, &size);
            auto* first = static_cast<const uint32_t*>(pids);
            scope.pids.assign(first, first + size / sizeof(uint32_t));
            sd_bus_message_exit_container(call);
        } else if (std::string(name) == "Slice") {
            const char* slice;
            sd_bus_message_read(call, "v", "s", &slice);
            scope.slice = slice;
        } else {
            // Properties of no interest must still be read past, because a struct cannot be left
            // while part of it is unread.
            sd_bus_message_skip(call, "v");
        }
        sd_bus_message_exit_container(call);
    }
    if (result < 0)
        return result;
    scope.unit = unit;
    scope.mode = mode;
    calls->push_back(scope);
    return sd_bus_reply_method_return(call, "o", "/org/freedesktop/systemd1/job/1");
}

class LaunchFeedbackTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip here leaves root_ empty and host_ null. TearDown runs all the same, so it tests
        // both before using them.
        if (!PrivateSessionBus::Available())
            GTEST_SKIP() << "dbus-daemon not found (tools/setup-packages.sh installs it)";
        root_ = MakeTemporaryDirectory("tolvex-launch");
        fs::create_directories(root_ + "/win");
        fs::create_directories(root_ + "/run");
        std::string why;
        ASSERT_TRUE(bus_.Start(root_, &why)) << why;
        socket_ = root_ + "/control";
        // The host and tolvex-ctl are given this same environment and so meet at one socket. A
        // test that wants another value changes it before StartHost, since a running process keeps
        // what it was started with.
        env_ = {{"TOLVEX_WINDIR", root_ + "/win"},
                {"TOLVEX_DISPLAY", "headless"},
                {"DISPLAY", ""},
                {"TOLVEX_SOCKET", socket_},
                {"TOLVEX_DRIVES", "c=/"},
                {"TOLVEX_TRACE_LAUNCH", ""},
                {"XDG_RUNTIME_DIR", root_ + "/run"},
                {"DBUS_SESSION_BUS_ADDRESS", bus_.Address()}};
    }
    void TearDown() override {
        // The errors are read while the host object still exists. Then the host goes before the
        // peers and the peers before their bus, and the folder that holds the socket and settings
        // goes last.
        if (host_)
            ExpectNoSanitizerReport(host_->Errors());
        host_.reset();
        notifications_.Stop();
        manager_.Stop();
        bus_.Stop();
        if (!root_.empty())
            RemoveDirectoryTree(root_);
    }

    void StartHost(const std::string& panel, const std::vector<std::string>& prefix = {}) {
        WriteFileBytes(root_ + "/win/Tolvex.ini", "[butsys]\nusenum=1\n\n" + panel);
        // The prefix is a command that runs the host as its own arguments; when it is empty, the
        // host's path is the first word.
        std::vector<std::string> argv = prefix;
        for (const std::string& word : {BIN + "/tolvex-host", std::string("--script"),
                                        std::string("-"), std::string("--socket"), socket_})
            argv.push_back(word);
        host_ = std::make_unique<HostProcess>(argv, env_, root_);
        host_->Send("click MSGBOX 1\n"); // the first run's notice of a new table file
        // Clicks and presses make sense only once the bar is up, so the host is asked over its
        // control socket until it says so. This also proves that the socket answers before a test
        // relies on it.
        ASSERT_TRUE(WaitUntilTrue(
            [&] {
                return RunTolvexCtl({"status"}, env_).out.find("bar shown") != std::string::npos;
            },
            20))
            << host_->Errors();
    }
    void StartNotificationServer() {
        std::string why;
        ASSERT_TRUE(notifications_.Start(
            bus_.Address(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
            [this](sd_bus_message* call) { return AnswerNotify(call, &shown_); }, &why))
            << why;
    }
    void StartServiceManager() {
        std::string why;
        ASSERT_TRUE(manager_.Start(
            bus_.Address(), "org.freedesktop.systemd1", "/org/freedesktop/systemd1",
            [this](sd_bus_message* call) { return AnswerStartTransientUnit(call, &scopes_); },
            &why))
            << why;
    }
    std::vector<Notification> Shown() {
        // The handler adds to the vector on the peer's thread, so it is copied under the peer's
        // lock. The copy does not grow; a waiting test has to ask again.
        std::lock_guard<std::mutex> lock(notifications_.Mutex());
        return shown_;
    }
    std::vector<ScopeCall> Scopes() {
        std::lock_guard<std::mutex> lock(manager_.Mutex());
        return scopes_;
    }
    // The host's lines that start so, in order.
    std::vector<std::string> ErrorLines(const std::string& start) const {
        std::vector<std::string> lines;
        for (const std::string& line : SplitLines(host_->Errors()))
            if (line.rfind(start, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    bool WaitForErrorLines(const std::string& start, size_t count) const {
        // The count takes in all matching lines since the host started, not just new ones: to wait
        // for a second failure, ask for 2.
        return WaitUntilTrue([&] { return ErrorLines(start).size() >= count; });
    }

    // A button whose program notes its process id in the file, through /bin/sh.
    std::string NotingPanel(const std::string& file) const {
        ButtonKeys keys;
        keys.label = "Note";
        keys.program = "/bin/sh";
        // The shell replaces $$ with its own process id and appends it as a line, so the number of
        // lines in the file is the number of programs started.
        keys.arguments = "-c \"echo $$ >> " + file + "\"";
        keys.argumentMode = 3;
        return "[user1]\npanel=Noting\n" + ButtonKeysText(1, keys);
    }

    std::string root_, socket_;
    Environment env_;
    PrivateSessionBus bus_;
    BusPeer notifications_, manager_;
    // These two vectors are destroyed before the peers declared above them, whose handlers write
    // to them. TearDown therefore has to stop the peers first.
    std::vector<Notification> shown_;
    std::vector<ScopeCall> scopes_;
    std::unique_ptr<HostProcess> host_;
};

TEST_F(LaunchFeedbackTest, EachReasonIsToldByAClickAndByAPressWithOneNotificationEach) {
    std::vector<FailingProgram> failing = MakeFailingPrograms(root_ + "/programs");
    StartNotificationServer();
    StartHost(FailingPanelText(1, failing), WithoutPermissionOverrideCommand());
    std::vector<std::string> expected;
    for (size_t i = 0; i < failing.size(); ++i) {
        std::string line = FailureLine(failing[i]);
        // Control ids start at 1540 and tolvex-ctl counts buttons from 1, so for i = 2 the click
        // goes to 1542 and the press to button 3.
        host_->Send("click PANBAR " + std::to_string(1540 + i) + "\n");
        // The expected line ends in a line break, which the split error lines no longer have. The
        // output of tolvex-ctl keeps it and differs only in the program's name at the start.
        expected.push_back(line.substr(0, line.size() - 1));
        // Waiting for the click's line before pressing fixes the order: click first, press second,
        // for the lines and the notifications alike.
        ASSERT_TRUE(WaitForErrorLines("tolvex-host: cannot start", expected.size()))
            << host_->Errors();
        ProgramRun press = RunTolvexCtl({"press", "1", std::to_string(i + 1)}, env_);
        EXPECT_EQ(press.status, 1) << failing[i].label;
        EXPECT_EQ(press.err, "tolvex-ctl: " + line.substr(std::string("tolvex-host: ").size()));
        expected.push_back(expected.back());
        ASSERT_TRUE(WaitForErrorLines("tolvex-host: cannot start", expected.size()));
    }
    // Comparing the whole list also catches a failure told twice or out of order.
    EXPECT_EQ(ErrorLines("tolvex-host: cannot start"), expected);
    ASSERT_TRUE(WaitUntilTrue([&] { return Shown().size() >= 2 * failing.size(); }));
    std::vector<Notification> shown = Shown();
    ASSERT_EQ(shown.size(), 2 * failing.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        // Each program has two neighbouring entries: 0 and 1 belong to the first program, 2 and 3
        // to the second.
        const FailingProgram& program = failing[i / 2];
        EXPECT_EQ(shown[i].summary, "Cannot start \"" + program.label + "\"");
        // Entry 3, for example, is the press of the second program and must replace id 3, which
        // the server gave to entry 2, the click.
        EXPECT_EQ(shown[i].body, "\"" + program.program + "\": " + program.reason);
        // The same failure again replaces its notification (ids count from 1).
        EXPECT_EQ(shown[i].replaces, i % 2 ? i : 0) << program.label;
    }
}

// The server answers only when the test lets it: the same failure again before the answer
// to the first still replaces the first's notification, once the answer names it.
TEST_F(LaunchFeedbackTest, ARepeatBeforeTheServersAnswerStillReplacesTheNotification) {
    std::vector<FailingProgram> failing = MakeFailingPrograms(root_ + "/programs");
    std::vector<sd_bus_message*> held; // the peer's thread alone touches these
    std::atomic<bool> released = false;
    std::string why;
    ASSERT_TRUE(notifications_.Start(
        bus_.Address(), "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
        [&](sd_bus_message* call) {
            int result = KeepNotification(call, &shown_);
            if (result < 0)
                return result;
            // The extra reference keeps the call alive after the handler returns, so it can be
            // answered later. The positive result tells sd-bus that the call is dealt with, though
            // no reply has gone out.
            held.push_back(sd_bus_message_ref(call));
            return 1;
        },
        &why))
        << why;
    StartHost(FailingPanelText(1, failing), WithoutPermissionOverrideCommand());
    host_->Send("click PANBAR 1540\n");
    ASSERT_TRUE(WaitUntilTrue([&] { return Shown().size() == 1; })) << host_->Errors();
    // The press gets its failure status while the first Notify is still unanswered, so it does not
    // depend on the notification server.
    EXPECT_EQ(RunTolvexCtl({"press", "1", "1"}, env_).status, 1);
    notifications_.Post([&](sd_bus*) { sd_bus_reply_method_return(held[0], "u", uint32_t(1)); });
    // A failure here must not leave the test, as the held calls still have to be answered and
    // released below. The second entry is read only if it exists.
    EXPECT_TRUE(WaitUntilTrue([&] { return Shown().size() == 2; })) << "the repeat was not shown";
    if (Shown().size() == 2) {
        EXPECT_EQ(Shown()[1].replaces, 1u) << "the repeat did not replace the first";
    }
    notifications_.Post([&](sd_bus*) {
        for (size_t n = 1; n < held.size(); ++n)
            sd_bus_reply_method_return(held[n], "u", uint32_t(n + 1));
        for (sd_bus_message* call : held)
            sd_bus_message_unref(call);
        held.clear();
        released = true;
    });
    // The posted work uses local variables of this test by reference, so the test may not end
    // before it has run.
    EXPECT_TRUE(WaitUntilTrue([&] { return released.load(); }));
}

TEST_F(LaunchFeedbackTest, EachStartedProgramIsInAScopeOfItsOwn) {
    StartServiceManager();
    // Tracing makes the host write the scope and process id lines that are compared below.
    env_["TOLVEX_TRACE_LAUNCH"] = "1";
    std::string noted = root_ + "/noted";
    StartHost(NotingPanel(noted));
    ProgramRun press = RunTolvexCtl({"press", "1", "1"}, env_);
    EXPECT_EQ(press.status, 0) << press.err;
    host_->Send("click PANBAR 1540\n");
    // The scope call and the program's own line come from different processes and may arrive in
    // either order, so both are awaited.
    ASSERT_TRUE(WaitUntilTrue([&] { return Scopes().size() == 2 && CountLines(noted) == 2; }))
        << host_->Errors();
    ASSERT_TRUE(WaitForErrorLines("tolvex-host: launch \"/bin/sh\": in scope", 2))
        << host_->Errors();
    std::vector<std::string> pids = SplitLines(ReadFileBytes(noted));
    std::vector<std::string> traced = ErrorLines("tolvex-host: launch \"/bin/sh\": in scope ");
    std::vector<ScopeCall> scopes = Scopes();
    // Scopes, noted ids and trace lines are matched by position: 0 is the press, 1 the click.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(
            std::regex_match(scopes[i].unit, std::regex("app-tolvex-sh-[0-9a-f]{16}\\.scope")))
            << scopes[i].unit;
        EXPECT_EQ(scopes[i].mode, "fail");
        EXPECT_EQ(scopes[i].slice, "app.slice");
        // The scope must hold exactly one process, and it must be the shell that wrote its own id,
        // not the host.
        EXPECT_EQ(scopes[i].pids, std::vector<uint32_t>{uint32_t(std::stoul(pids[i]))});
        EXPECT_EQ(traced[i], "tolvex-host: launch \"/bin/sh\": in scope " + scopes[i].unit);
    }
    EXPECT_NE(scopes[0].unit, scopes[1].unit);
    EXPECT_EQ(
        ErrorLines("tolvex-host: launch \"/bin/sh\": started /bin/sh as pid " + pids[0]).size(), 1u)
        << host_->Errors();
}

TEST_F(LaunchFeedbackTest, ProgramsStartWithoutAServiceManagerAndWhileTheBusIsGone) {
    env_["TOLVEX_TRACE_LAUNCH"] = "1";
    std::string noted = root_ + "/noted";
    StartHost(NotingPanel(noted));
    host_->Send("click PANBAR 1540\n");
    ASSERT_TRUE(WaitUntilTrue([&] { return CountLines(noted) == 1; })) << host_->Errors();
    ASSERT_TRUE(
        WaitForErrorLines("tolvex-host: launch \"/bin/sh\": no scope: no service manager", 1))
        << host_->Errors();
    // The presses below travel over the control socket, so they still reach the host when the bus
    // is dead.
    bus_.Kill();
    // The click has already written one line, so the counter starts at 2 and is also the number of
    // lines expected after each press.
    for (int presses = 2; presses <= 3; ++presses) {
        ProgramRun press = RunTolvexCtl({"press", "1", "1"}, env_);
        EXPECT_EQ(press.status, 0) << press.err;
        EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(noted) == presses; })) << host_->Errors();
    }
    EXPECT_EQ(ErrorLines("tolvex-host: cannot start").size(), 0u) << host_->Errors();
    // Two programs start after the bus is gone, yet its loss is told once, not once for each
    // start.
    EXPECT_EQ(ErrorLines("tolvex-host: the session bus went away").size(), 1u) << host_->Errors();
}

} // namespace
