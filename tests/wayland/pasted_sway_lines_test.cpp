// The lines "tolvex-ctl bindings sway" prints, pasted into a real sway's configuration, for a
// host that binds nothing itself (TOLVEX_COMPOSITOR=off): only they bring the keys to the
// bar, through the tolvex-ctl on sway's PATH and the control socket that sway's own
// environment (its runtime folder and XWayland's display) leads it to.
#include "wayland_fixture.h"

#include "tests/support/child_process.h"
#include "tests/support/compositor_user.h"
#include "tests/support/file_bytes.h"
#include "tests/support/other_users.h"
#include "tests/support/wait_until.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace {

constexpr int kF9Key = 120, kQKey = 'Q';

// sway, the host and what sway runs are one user's, as in a desktop session: the
// compositor's user when the test is root. They run from a copy of the build it may read.
class PastedSwayLines : public WaylandHotkeys {
  protected:
    void SetUp() override {
        WaylandHotkeys::SetUp();
        if (IsSkipped())
            return;
        copy_ = work_ + "/bin";
        launches_ = work_ + "/launches";
        CopyBuildForOtherUsers(copy_);
        // The session's user passes through to the copy, the settings and the launches.
        fs::permissions(work_, fs::perms::owner_all | fs::perms::others_exec);
        fs::create_directories(launches_);
        GiveToCompositorUser(launches_);
    }

    std::vector<std::string> AsSessionUser(const std::string& program,
                                           const std::vector<std::string>& args) const {
        if (std::optional<OtherUser> nobody = Nobody())
            return AsUser(*nobody, copy_, program, args);
        std::vector<std::string> argv = {copy_ + "/" + program};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    // tolvex-ctl as the session's user in a terminal of the session: no --socket.
    ProgramRun Ctl(const std::vector<std::string>& words) const {
        return RunProgram(AsSessionUser("tolvex-ctl", words), sway_.Clients());
    }

    void WriteSettingsForTheSession(const std::vector<HotkeyButton>& buttons) {
        WriteHotkeySettings(windir_, copy_, buttons);
        ASSERT_TRUE(MakeHotkeyTableFile(windir_, bin_));
        GiveToCompositorUser(windir_);
        for (const fs::directory_entry& entry : fs::directory_iterator(windir_))
            GiveToCompositorUser(entry.path());
    }

    void StartSessionHost() {
        fs::create_directories(work_ + "/host");
        Environment environment = sway_.Clients();
        environment["TOLVEX_COMPOSITOR"] = "off";
        environment["HOME"] = sway_.RuntimeDirectory();
        host_ = std::make_unique<HostProcess>(AsSessionUser("tolvex-host", {"--windir", windir_}),
                                              environment, work_ + "/host");
        ASSERT_TRUE(WaitUntilTrue([&] {
            return Ctl({"status"}).status == 0 && sway_.HasWindow("Tolvex Host") &&
                   sway_.HasWindow("Tolvex");
        })) << "the host did not come up";
        ASSERT_NE(Ctl({"status"}).out.find("hotkeys x11"), std::string::npos)
            << "the host takes its hotkeys from the compositor itself";
    }

    std::string copy_, launches_;
};

TEST_F(PastedSwayLines, EachHotkeyFiresOncePerPressAndAKeyNotInTheTableFiresNothing) {
    WriteSettingsForTheSession(
        {{kF9Key, 0, launches_ + "/f9"}, {kQKey, 5, launches_ + "/ctrl-alt-q"}});
    StartSway("", {{"PATH", copy_ + ":/usr/local/bin:/usr/bin:/bin"}});
    StartFoot();
    StartKeyboard("us", "", 0);
    StartSessionHost();

    ProgramRun lines = Ctl({"bindings", "sway"});
    ASSERT_EQ(lines.status, 0) << lines.err;
    std::ofstream(sway_.ConfigFile(), std::ios::app) << lines.out;
    std::string reload = sway_.Message({"reload"});
    ASSERT_NE(reload.find("\"success\": true"), std::string::npos)
        << "sway did not read its configuration again:\n"
        << lines.out << reload;
    FocusFoot();

    struct Press {
        const char* combination;
        std::vector<std::string> keys; // for the test's keyboard, US keymap
        const char* launches;          // the file its hotkey's program adds to, or none
    };
    const Press presses[] = {
        {"F9", {"tap 75"}, "f9"},
        {"Ctrl+Alt+Q", {"press 37 64", "tap 24", "release 64 37"}, "ctrl-alt-q"},
        {"F8", {"tap 74"}, nullptr},
        {"Alt+Q", {"press 64", "tap 24", "release 64"}, nullptr},
        // These fire after the two above were handled, which must have fired nothing.
        {"Shift+F9", {"press 50", "tap 75", "release 50"}, "f9"},
        {"Ctrl+Alt+Shift+Q", {"press 37 64 50", "tap 24", "release 50 64 37"}, "ctrl-alt-q"},
    };
    std::map<std::string, int> expected;
    for (const Press& press : presses) {
        for (const std::string& line : press.keys)
            Keys(line);
        if (!press.launches)
            continue;
        const int times = ++expected[press.launches];
        const std::string file = launches_ + "/" + press.launches;
        EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(file) == times; }))
            << press.combination << " started " << press.launches << " " << CountLines(file)
            << " times in all, not " << times;
    }
    for (const auto& [launches, times] : expected)
        EXPECT_EQ(CountLines(launches_ + "/" + launches), times) << launches;
    if (HasFailure())
        std::printf("the lines pasted:\n%s", lines.out.c_str());
    EXPECT_EQ(EndHost(), 0);
}

} // namespace
