// The desktop's D-Bus over a session bus of the test's own: calls, signals and owners
// served by the message loop, a real notification server, and a bus that is missing or
// goes away.
#include "platform/bus/bus.h"
#include "platform/bus/notifications.h"
#include "platform/bus/scopes.h"
#include "platform/kernel/messages.h"
#include "platform/user/input_sources.h"
#include "tests/support/bus_peer.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/private_xvfb.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using tolvex::bus::Bus;
using tolvex::bus::CallOptions;
using tolvex::bus::Method;

namespace {

// The one string is both the peer's bus name and its interface, and the signal test spells it out
// again in its match rule, so a change has to be made in both places.
const char kPeerName[] = "org.tolvex.TestPeer";
const char kPeerPath[] = "/org/tolvex/TestPeer";
const Method kEcho{kPeerName, kPeerPath, kPeerName, "Echo"};
const Method kSilent{kPeerName, kPeerPath, kPeerName, "Silent"};

// Echo answers with its string; Silent never answers.
int AnswerPeerCall(sd_bus_message* call) {
    // A positive return tells sd-bus the message is handled. As no reply is sent, the caller's
    // pending call can end only by its time-out or by the loss of the bus.
    if (sd_bus_message_is_method_call(call, kPeerName, "Silent"))
        return 1;
    const char* text = nullptr;
    // The string read still belongs to the message, so it is used while the call is alive; the
    // reply takes its own copy.
    int result = sd_bus_message_read(call, "s", &text);
    return result < 0 ? result : sd_bus_reply_method_return(call, "s", text);
}

// The message loop's own serving of watched descriptors, until done() holds.
bool ServeUntil(const std::function<bool()>& done, double seconds = 10) {
    // done() is asked before the clock, so a condition that already holds succeeds without any
    // polling. The steady clock keeps the deadline right when the system time is changed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (tolvex::PollDescriptors(-1, 20))
            tolvex::RunReadyDescriptors();
    }
    return true;
}

// The condition never holds, so ServeUntil runs out its full time and its false result is dropped.
// Unlike a sleep, callbacks keep running meanwhile.
void ServeFor(double seconds) {
    ServeUntil([] { return false; }, seconds);
}

// An error reply becomes "error " and the D-Bus error name, which is what the tests look for with
// starts_with. The result is a copy, since the text read lives no longer than the reply.
std::string ReplyText(sd_bus_message* reply) {
    const char* text = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr))
        return std::string("error ") + sd_bus_message_get_error(reply)->name;
    return sd_bus_message_read(reply, "s", &text) >= 0 ? text : "unreadable";
}

// The buses are reached through process-wide state and environment variables, so a test must leave
// nothing behind for the next one. Google Test runs TearDown after a skipped SetUp too, where
// neither the daemon nor the peer was started.
class BusTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!PrivateSessionBus::Available())
            GTEST_SKIP() << "dbus-daemon not found (tools/setup-packages.sh installs it)";
        // Bus::User is looked up in this folder, so leaving the variable set could lead a test to
        // the bus of whoever runs it. The tests that need a runtime folder set their own.
        unsetenv("XDG_RUNTIME_DIR");
        std::string why;
        ASSERT_TRUE(daemon_.Start(folder_, &why)) << why;
        // Calls name a bus and pass no address, so this variable is what leads them to the private
        // daemon. It has to be set before a test first asks for a connection.
        setenv("DBUS_SESSION_BUS_ADDRESS", daemon_.Address().c_str(), 1);
    }
    void TearDown() override {
        // The order matters: the buses are reset while the daemon still runs, so its end is not
        // met as a lost connection, and the folder goes last because the daemon was started in it.
        tolvex::bus::ResetBusesForTests();
        tolvex::ResetInputSourcesForTests();
        peer_.Stop();
        daemon_.Stop();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        RemoveDirectoryTree(folder_);
    }
    // Kept out of SetUp because the tests of notifications and of missing buses need no peer.
    void StartPeer() {
        std::string why;
        ASSERT_TRUE(peer_.Start(daemon_.Address(), kPeerName, kPeerPath, AnswerPeerCall, &why))
            << why;
    }
    // The reply text of a call, served through the loop.
    std::optional<std::string> Call(const Method& method, const std::string& text,
                                    const CallOptions& options = {}) {
        // An empty result means that the call could not be sent or that nothing came back within
        // ServeUntil's ten seconds. An error reply is not empty: it is a text that starts with
        // "error ".
        std::optional<std::string> answer;
        bool sent = tolvex::bus::CallAsync(
            Bus::Session, method,
            [&](sd_bus_message* call) { return sd_bus_message_append(call, "s", text.c_str()); },
            [&](sd_bus_message* reply) { answer = ReplyText(reply); }, nullptr, options);
        if (sent)
            ServeUntil([&] { return answer.has_value(); });
        return answer;
    }

    std::string folder_ = MakeTemporaryDirectory("bus");
    PrivateSessionBus daemon_;
    BusPeer peer_;
};

TEST_F(BusTest, CallsAndOwnersAreAnsweredThroughTheMessageLoop) {
    StartPeer();
    // The optional tells three cases apart: true for an owned name, false for one without an
    // owner, and nullopt when there is no bus to ask.
    EXPECT_EQ(tolvex::bus::NameHasOwner(Bus::Session, kPeerName), std::optional<bool>(true));
    EXPECT_EQ(tolvex::bus::NameHasOwner(Bus::Session, "org.tolvex.Nobody"),
              std::optional<bool>(false));
    EXPECT_EQ(Call(kEcho, "hello"), std::optional<std::string>("hello"));
}

// More than a socket's buffer holds (sd-bus asks for 8 MiB), sent while the daemon does not
// read, goes out only as the descriptor becomes writable again.
TEST_F(BusTest, ALargeCallGoesOutAsTheBusTakesIt) {
    StartPeer();
    // The small call brings the connection up first, so what the paused daemon holds back below is
    // the large message and not the handshake.
    ASSERT_EQ(Call(kEcho, "first"), std::optional<std::string>("first"));
    // 24 << 20 is 25,165,824 bytes, three times the 8 MiB buffer, so a good part of the message
    // must wait in the sender.
    std::string large(24 << 20, 'x');
    std::optional<std::string> answer;
    CallOptions slowBuilds; // sanitizers take seconds over the bytes
    // 120 seconds in microseconds, the same limit as the ServeUntil below, so neither gives up
    // well before the other.
    slowBuilds.timeoutUsec = 120'000'000;
    // The daemon must stop reading before the call is made. CallAsync then has to accept the
    // message and return, although the socket cannot take all of it.
    daemon_.Pause(true);
    ASSERT_TRUE(tolvex::bus::CallAsync(
        Bus::Session, kEcho,
        [&](sd_bus_message* call) { return sd_bus_message_append(call, "s", large.c_str()); },
        [&](sd_bus_message* reply) { answer = ReplyText(reply); }, nullptr, slowBuilds));
    // The loop runs while the daemon is still paused, so the rest of the message has to wait for
    // the descriptor to become writable.
    ServeFor(0.2);
    daemon_.Pause(false);
    ASSERT_TRUE(ServeUntil([&] { return answer.has_value(); }, 120));
    // An error text would have another length, and comparing sizes keeps 24 MiB of text out of a
    // failure message.
    EXPECT_EQ(answer->size(), large.size());
}

// Without DBUS_SESSION_BUS_ADDRESS the session bus is the user bus, $XDG_RUNTIME_DIR/bus,
// also in a folder whose name needs escaping in an address.
TEST_F(BusTest, TheUserBusIsFoundInTheRuntimeFolder) {
    StartPeer();
    // In a D-Bus address a comma separates key=value pairs and a percent sign starts an escape, so
    // this name pasted in as it stands would not give the right path.
    std::string runtime = folder_ + "/run time,=%";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    ASSERT_EQ(symlink(daemon_.SocketPath().c_str(), (runtime + "/bus").c_str()), 0);
    // The daemon keeps running, but from here the product can find it only through the "bus" link
    // in the runtime folder.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    EXPECT_EQ(tolvex::bus::NameHasOwner(Bus::User, kPeerName), std::optional<bool>(true));
    // Two null connections would be equal as well; the answer on the line above shows that the
    // user bus was really reached.
    EXPECT_EQ(tolvex::bus::Connection(Bus::Session), tolvex::bus::Connection(Bus::User));
    unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(BusTest, ACallWithoutAnAnswerEndsAtItsTimeOut) {
    StartPeer();
    CallOptions options;
    // 200,000 microseconds are 0.2 s, far less than the ten seconds Call waits, so the time-out's
    // error arrives before Call gives up.
    options.timeoutUsec = 200'000;
    auto start = std::chrono::steady_clock::now();
    std::optional<std::string> answer = Call(kSilent, "", options);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->starts_with("error ")) << *answer;
    // A lower bound shows that the error came from the time-out and not from an immediate refusal.
    // There is no tight upper bound, as a busy machine may deliver it late.
    EXPECT_GE(seconds, 0.2);
}

TEST_F(BusTest, ASignalReachesItsSubscriberUntilTheSlotIsDropped) {
    StartPeer();
    int seen = 0;
    // The slot holds the subscription and the callback refers to seen, so seen is declared first
    // and outlives the slot.
    tolvex::bus::Slot slot = tolvex::bus::Subscribe(
        Bus::Session, "type='signal',interface='org.tolvex.TestPeer',member='Ping'",
        [&](sd_bus_message*) { ++seen; });
    ASSERT_TRUE(slot);
    // The signal has to leave from the peer's own connection, so this function is handed to Post
    // and gets the peer's sd_bus there.
    auto ping = [](sd_bus* bus) { sd_bus_emit_signal(bus, kPeerPath, kPeerName, "Ping", ""); };
    // The match is installed asynchronously: the peer pings until one arrives.
    ASSERT_TRUE(ServeUntil([&] {
        peer_.Post(ping);
        ServeFor(0.05);
        return seen > 0;
    }));
    slot = tolvex::bus::Slot();
    // Several pings may have been posted by now. One that is still under way and arrives after the
    // slot is dropped would raise seen above this value and fail the test.
    int before = seen;
    peer_.Post(ping);
    ServeFor(0.3);
    EXPECT_EQ(seen, before);
}

TEST_F(BusTest, TheNotificationReachesARealServer) {
    std::string dunst = FindOnPath("dunst");
    if (dunst.empty() || FindOnPath("dunstctl").empty() || !PrivateXvfb::Available())
        GTEST_SKIP() << "dunst or Xvfb not found (tools/setup-packages.sh installs them)";
    PrivateXvfb xvfb;
    std::string why;
    ASSERT_TRUE(xvfb.Start(folder_ + "/xvfb.log", &why)) << why;
    // Going through env sets the display and the bus address for dunst alone and leaves the test's
    // own environment as it is.
    pid_t server = SpawnProgram({FindOnPath("env"), "DISPLAY=" + xvfb.Display(),
                                 "DBUS_SESSION_BUS_ADDRESS=" + daemon_.Address(), dunst},
                                folder_ + "/dunst.log");
    // The new process needs time to claim its name, and a notification sent earlier would find no
    // server. NameHasOwner returns its answer directly, so this wait does not serve the loop.
    ASSERT_TRUE(WaitUntilTrue([] {
        return tolvex::bus::NameHasOwner(Bus::Session, "org.freedesktop.Notifications") ==
               std::optional<bool>(true);
    }));
    tolvex::bus::NotifyUser("Cannot start \"Clock\"", "\"xclokc\": no such program on PATH");
    Environment env{{"DBUS_SESSION_BUS_ADDRESS", daemon_.Address()}};
    std::string dunstctl = FindOnPath("dunstctl");
    // The loop is served between the questions, so that the notification's own traffic can go on
    // while dunst is asked for its count.
    ASSERT_TRUE(ServeUntil([&] {
        return RunProgram({dunstctl, "count", "displayed"}, env).out == "1\n";
    }));
    // dunst puts a notification into its history when it is closed, so the one on display must be
    // closed before the history is read.
    RunProgram({dunstctl, "close-all"}, env);
    nlohmann::json history;
    ASSERT_TRUE(WaitUntilTrue([&] {
        // With exceptions turned off, incomplete output parses to a discarded value. That is no
        // object, so the wait simply asks again.
        history = nlohmann::json::parse(RunProgram({dunstctl, "history"}, env).out, nullptr, false);
        return history.is_object() && history["data"][0].size() == 1;
    })) << history.dump();
    const nlohmann::json& shown = history["data"][0][0];
    EXPECT_EQ(shown["summary"]["data"], "Cannot start \"Clock\"");
    EXPECT_EQ(shown["body"]["data"], "\"xclokc\": no such program on PATH");
    EXPECT_EQ(shown["appname"]["data"], "Tolvex");
    StopProgram(server);
}

TEST_F(BusTest, ABusThatGoesAwayIsToldInOneLineAndTheLoopGoesOn) {
    StartPeer();
    std::optional<std::string> answer;
    // Silent leaves this call pending, so the answer awaited below can only come from the loss of
    // the bus. No argument is needed, because the peer returns for Silent before it reads any.
    ASSERT_TRUE(tolvex::bus::CallAsync(Bus::Session, kSilent, nullptr,
                                       [&](sd_bus_message* reply) { answer = ReplyText(reply); }));
    ServeFor(0.1);
    // Capture starts before the daemon is killed, so the line about the loss is caught together
    // with anything the later calls might add.
    testing::internal::CaptureStderr();
    daemon_.Kill();
    bool served = ServeUntil([&] { return answer.has_value(); });
    // What needs the bus now finds none, and says nothing more; other descriptors are
    // still served.
    tolvex::bus::NotifyUser("summary", "body");
    // A second message in this time, or from the calls around it, would break the exact comparison
    // of errors below.
    ServeFor(1.1);
    bool called = tolvex::bus::CallAsync(Bus::Session, kEcho, nullptr, nullptr);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    bool piped = false;
    // The pipe stands for any other descriptor the loop watches. The callback is a lambda without
    // captures, so the flag reaches it through the void pointer.
    tolvex::WatchDescriptor(
        ends[0], [](int, void* seen) { *static_cast<bool*>(seen) = true; }, &piped);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    ServeUntil([&] { return piped; }, 2);
    // Unwatch before closing: the loop would otherwise poll a closed number, which the system may
    // give to another file.
    tolvex::UnwatchDescriptor(ends[0]);
    close(ends[0]);
    close(ends[1]);
    std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(served) << "the pending call got no answer";
    EXPECT_TRUE(answer->starts_with("error ")) << *answer;
    EXPECT_FALSE(called);
    EXPECT_TRUE(piped);
    EXPECT_EQ(errors, tolvex::ProgramName() +
                          ": the session bus went away; notifications, scopes and the portal "
                          "are off until it is back\n");
}

TEST_F(BusTest, ANamedBusThatCannotBeReachedIsToldOnce) {
    // This replaces the working address from SetUp before anything has connected. An address that
    // is set but leads nowhere is reported, while a missing one is silent, as the next test shows.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder_ + "/none").c_str(), 1);
    testing::internal::CaptureStderr();
    tolvex::bus::NotifyUser("summary", "body");
    ServeFor(1.1);
    tolvex::bus::NotifyUser("summary", "body");
    std::string errors = testing::internal::GetCapturedStderr();
    // One line break for two notifications more than a second apart: the second failure is not
    // reported again.
    EXPECT_EQ(Occurrences(errors, "\n"), 1) << errors;
    EXPECT_TRUE(
        errors.starts_with(tolvex::ProgramName() + ": cannot reach the session bus at unix:path="))
        << errors;
}

TEST_F(BusTest, NoBusAtAllIsSilentAndHarmless) {
    // SetUp has already removed XDG_RUNTIME_DIR, so neither way to a bus is left, although the
    // daemon is running.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    testing::internal::CaptureStderr();
    EXPECT_EQ(tolvex::bus::Connection(Bus::Session), nullptr);
    EXPECT_EQ(tolvex::bus::Connection(Bus::User), nullptr);
    EXPECT_FALSE(tolvex::bus::CallAsync(Bus::Session, kEcho, nullptr, nullptr));
    EXPECT_FALSE(tolvex::bus::Subscribe(Bus::User, "type='signal'", nullptr));
    EXPECT_EQ(tolvex::bus::NameHasOwner(Bus::Session, kPeerName), std::nullopt);
    tolvex::bus::NotifyUser("summary", "body");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace

namespace {

// What a unit name cannot hold, and the "-" that separates its parts, become \xHH.
TEST(ScopeUnitNameTest, TheProgramsFileNameIsEscapedAsUnitNamesRequire) {
    // The part after the last slash is kept and escaped byte by byte: "-" is 0x2d and becomes
    // \x2d, and the two UTF-8 bytes of the accented letter become \xc3\xa9. A dot is escaped only
    // at the start, so .hidden changes and run.sh does not.
    struct Case {
        const char* path;
        const char* unit;
    } cases[] = {
        {"/usr/bin/xclock", "app-tolvex-xclock-0123.scope"},
        {"/usr/bin/gnome-terminal", "app-tolvex-gnome\\x2dterminal-0123.scope"},
        {"/opt/My Tools/run.sh", "app-tolvex-run.sh-0123.scope"},
        {"/home/u/.hidden", "app-tolvex-\\x2ehidden-0123.scope"},
        {"/x/caf\xc3\xa9 b\\c:d_e", "app-tolvex-caf\\xc3\\xa9\\x20b\\x5cc:d_e-0123.scope"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tolvex::bus::ScopeUnitName(c.path, "0123"), c.unit) << c.path;
    // Sixty hyphens of four characters each would make 240. The part is cut to 100, which is 25
    // whole escapes, the last one starting at 96.
    std::string longName = tolvex::bus::UnitNamePart(std::string(60, '-'));
    EXPECT_EQ(longName.size(), 100u) << "whole escapes only";
    EXPECT_EQ(longName.substr(96), "\\x2d");
}

} // namespace

namespace {

const char kProbeReport[] = "TOLVEX_RUNNER_SESSION_PROBE";

// The session of whoever runs a test program: a bus, a user bus in a runtime folder,
// displays and a compositor. The test program runs itself inside it, as ctest would.
class RunnerSessionTest : public BusTest {};

TEST_F(RunnerSessionTest, ATestProgramReachesNoBusOrDisplayOfWhoeverRunsIt) {
    std::string runtime = folder_ + "/runner";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    // The runner's session offers a live bus by both routes, so "none" in the report means that
    // the test program turned away from it, not that nothing was there.
    ASSERT_EQ(symlink(daemon_.SocketPath().c_str(), (runtime + "/bus").c_str()), 0);
    std::string report = folder_ + "/report.txt";
    // /proc/self/exe starts this same binary again, and the filter picks the probe alone, so the
    // run does not start itself over and over.
    ProgramRun probe =
        RunProgram({"/proc/self/exe", "--gtest_filter=RunnerSessionProbe.*"},
                   {{"DBUS_SESSION_BUS_ADDRESS", daemon_.Address()},
                    {"XDG_RUNTIME_DIR", runtime},
                    {"DISPLAY", ":0"},
                    {"WAYLAND_DISPLAY", "wayland-0"},
                    {"SWAYSOCK", runtime + "/sway-ipc.sock"},
                    {"XDG_SESSION_TYPE", "wayland"},
                    {"TOLVEX_TEST_RUNNER_SESSION_FORGOTTEN", ""}, // a program that ctest starts
                    {kProbeReport, report}});
    ASSERT_EQ(probe.status, 0) << probe.out << probe.err;
    std::string seen = ReadFileBytes(report);
    EXPECT_NE(seen.find("session bus: none\nuser bus: none\n"), std::string::npos) << seen;
    // The line break before the name ties it to the start of a line; without it "DISPLAY=" would
    // also be found inside "WAYLAND_DISPLAY=".
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR=", "DISPLAY=",
                             "WAYLAND_DISPLAY=", "SWAYSOCK=", "XDG_SESSION_TYPE="})
        EXPECT_EQ(seen.find("\n" + std::string(name)), std::string::npos)
            << name << " reached a program the test started:\n"
            << seen;
}

// Run by the test above inside the runner's session: what the product's buses find, and the
// environment of a program it starts.
TEST(RunnerSessionProbe, ReportsWhatATestAndItsProgramsSee) {
    // The variable is set by the test above. In an ordinary run of all tests it is missing and the
    // probe skips itself.
    const char* report = std::getenv(kProbeReport);
    if (!report || !*report)
        GTEST_SKIP() << "only run by RunnerSessionTest";
    std::string seen = std::string("session bus: ") +
                       (tolvex::bus::Connection(Bus::Session) ? "reached" : "none") +
                       "\nuser bus: " + (tolvex::bus::Connection(Bus::User) ? "reached" : "none") +
                       "\n";
    // No environment is passed, so env prints what a program started by a test gets by default.
    ProgramRun env = RunProgram({FindOnPath("env")});
    ASSERT_EQ(env.status, 0);
    WriteFileBytes(report, seen + "\n" + env.out);
}

} // namespace
