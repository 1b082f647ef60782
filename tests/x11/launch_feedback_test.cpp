// What a launch shows on a real X server: startup notification seen by a monitor of the
// test's own, and each program that cannot start told by a real notification server
// (dunst) on a session bus of the test's own, after real clicks on the bar.
#include "tests/support/button_keys.h"
#include "tests/support/child_process.h"
#include "tests/support/failing_programs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/own_process.h"
#include "tests/support/private_session_bus.h"
#include "tests/support/text_parts.h"
#include "x_session.h"

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sys/wait.h>

namespace x11test {
namespace {

// Runs the host on the test's own X display and session bus, clicks buttons of its bar and checks
// what other programs on that display and bus then see. The bus is started once the X session is
// up, and its address is put into the environment before a test starts the host or the
// notification server. One test reads startup sequences from a monitor's log, the other compares
// the host's error lines and the server's history with the list of failing programs. Both first
// wait until their observer answers, since anything sent earlier would be missed.
class X11LaunchTest : public XSession {
  protected:
    void SetUp() override {
        XSession::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!PrivateSessionBus::Available())
            GTEST_SKIP() << "dbus-daemon not found (tools/setup-packages.sh installs it)";
        std::string why;
        ASSERT_TRUE(bus_.Start(TempPath(""), &why)) << why;
        setenv("DBUS_SESSION_BUS_ADDRESS", bus_.Address().c_str(), 1);
    }
    void TearDown() override {
        // The bus outlives the X session's teardown; the variable goes last, so that no later test
        // inherits the address of a stopped bus.
        XSession::TearDown();
        bus_.Stop();
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    PrivateSessionBus bus_;
};

// Lines of the monitor: "watching", then "new ID NAME ICON" and "remove ID".
std::vector<std::string> Words(const std::string& line) {
    // Splits at every single blank: "remove 7" gives 2 words, two blanks in a row give an empty
    // word between them, and an empty line gives one empty word.
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t end; (end = line.find(' ', start)) != std::string::npos; start = end + 1)
        words.push_back(line.substr(start, end - start));
    words.push_back(line.substr(start));
    return words;
}

// The program with a window outlives the host; orphaned, it becomes the test's child, to
// be ended by it.
TEST_F(X11LaunchTest, AStartIsAnnouncedAndEndsWhenItsWindowMapsOrTheProgramEnds) {
    AdoptingOrphans adopting;
    std::string child = bin_ + "/tolvex-x11-snchild";
    std::string idFile = TempPath("id");
    WriteSettings("[butsys]\nusenum=1\n[user1]\npanel=Startup\n" +
                  ButtonKeysText(1, {"Window", child, idFile, 3}) +
                  ButtonKeysText(2, {"Ends", child, "exit", 3}));
    std::string log = TempPath("monitor.log");
    pid_t monitor = SpawnProgram({bin_ + "/tolvex-x11-snmonitor"}, log);
    ASSERT_TRUE(
        WaitUntilTrue([&] { return ReadFileBytes(log).find("watching") != std::string::npos; }));
    StartHost();
    std::string bar = FindWindow("^Tolvex$");
    auto lines = [&] { return SplitLines(ReadFileBytes(log)); };

    ClickControl(bar, 1540);
    // The log and the id file are written by different processes, in no fixed order, so both are
    // awaited.
    ASSERT_TRUE(WaitUntilTrue([&] {
        return lines().size() >= 2 && std::filesystem::exists(idFile);
    })) << ReadFileBytes(log)
        << HostErrors();
    std::vector<std::string> announced = Words(lines()[1]);
    ASSERT_EQ(announced.size(), 4u) << lines()[1];
    EXPECT_EQ(announced[0], "new");
    EXPECT_EQ(announced[2], "tolvex-x11-snchild");
    EXPECT_EQ(announced[3], "tolvex-x11-snchild");
    EXPECT_EQ(ReadFileBytes(idFile), announced[1] + "\n") << "DESKTOP_STARTUP_ID of the child";
    // No window yet: the sequence goes on until the window maps.
    EXPECT_FALSE(WaitUntilTrue([&] { return lines().size() > 2; }, 1)) << ReadFileBytes(log);
    WriteFileBytes(TempPath("GO"), "");
    ASSERT_TRUE(WaitUntilTrue([&] { return lines().size() >= 3; })) << ReadFileBytes(log);
    EXPECT_EQ(lines()[2], "remove " + announced[1]);

    // A program that ends without a window ends its sequence too.
    ClickControl(bar, 1541);
    // Five lines by now: "watching", then a "new" and a "remove" for each of the two programs, the
    // second pair at 3 and 4.
    ASSERT_TRUE(WaitUntilTrue([&] { return lines().size() >= 5; })) << ReadFileBytes(log);
    std::vector<std::string> second = Words(lines()[3]);
    ASSERT_EQ(second.size(), 4u);
    EXPECT_NE(second[1], announced[1]);
    EXPECT_EQ(lines()[4], "remove " + second[1]);
    StopProgram(monitor);
    std::optional<pid_t> windowed = PidInFile(idFile + ".pid");
    ASSERT_TRUE(windowed) << "no process id in " << idFile << ".pid";
    // The host has to end first: until then the windowed program is not the test's child and
    // cannot be reaped by it.
    StopHost();
    StopProgram(*windowed);
}

TEST_F(X11LaunchTest, EachProgramThatCannotStartIsToldOnceByARealNotificationServer) {
    std::string dunst = FindOnPath("dunst"), dunstctl = FindOnPath("dunstctl");
    if (dunst.empty() || dunstctl.empty())
        GTEST_SKIP() << "dunst not found (tools/setup-packages.sh installs it)";
    std::vector<FailingProgram> failing = MakeFailingPrograms(TempPath("programs"));
    WriteSettings("[butsys]\nusenum=1\n" + FailingPanelText(1, failing));
    Spawn({dunst});
    Environment env{{"DBUS_SESSION_BUS_ADDRESS", bus_.Address()}};
    // The command succeeds only once the server answers on the bus.
    ASSERT_TRUE(WaitUntilTrue([&] {
        return RunProgram({dunstctl, "is-paused"}, env).status == 0;
    }));
    StartHost({}, WithoutPermissionOverrideCommand());
    std::string bar = FindWindow("^Tolvex$");
    std::string expected;
    for (size_t i = 0; i < failing.size(); ++i) {
        ClickControl(bar, int(1540 + i));
        expected += FailureLine(failing[i]);
        // Waiting for failure i + 1 before the next click keeps the error lines in the order in
        // which expected is built.
        ASSERT_TRUE(WaitUntilTrue([&] {
            return Occurrences(HostErrors(), "tolvex-host: cannot start") == int(i + 1);
        })) << HostErrors();
    }
    std::string told;
    for (const std::string& line : SplitLines(HostErrors()))
        if (line.rfind("tolvex-host: ", 0) == 0)
            told += line + "\n";
    EXPECT_EQ(told, expected);
    // Closing moves shown notifications into the history. It is repeated in each round because one
    // may arrive after the previous close.
    ASSERT_TRUE(WaitUntilTrue([&] {
        RunProgram({dunstctl, "close-all"}, env);
        return RunProgram({dunstctl, "count", "history"}, env).out ==
               std::to_string(failing.size()) + "\n";
    })) << RunProgram({dunstctl, "count"}, env).out;
    nlohmann::json history = nlohmann::json::parse(RunProgram({dunstctl, "history"}, env).out);
    const nlohmann::json& shown = history["data"][0];
    ASSERT_EQ(shown.size(), failing.size());
    for (size_t i = 0; i < failing.size(); ++i) {
        // With 3 programs, i = 0 reads entry 2, the oldest.
        const nlohmann::json& notification = shown[failing.size() - 1 - i]; // newest first
        EXPECT_EQ(notification["summary"]["data"], "Cannot start \"" + failing[i].label + "\"");
        EXPECT_EQ(notification["body"]["data"],
                  "\"" + failing[i].program + "\": " + failing[i].reason);
    }
}

} // namespace
} // namespace x11test
