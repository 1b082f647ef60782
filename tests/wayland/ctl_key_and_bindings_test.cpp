// Where no compositor IPC takes bindings: "tolvex-ctl key COMBO" sends one keystroke
// through the hook of a running host, and "tolvex-ctl bindings DESKTOP" prints the lines
// that bind every hotkey to it in that desktop's configuration.
#include "tests/support/control_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/host_process.h"
#include "tests/support/hotkey_settings.h"
#include "tests/support/sanitizer_report.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

namespace fs = std::filesystem;

namespace {

// The texts that stand for each {} of the pattern when the line is the pattern, joined by
// blanks; nullopt when it is not. A {} takes everything up to the text that follows it.
std::optional<std::string> Holes(const std::string& line, const std::string& pattern) {
    std::vector<std::string> pieces;
    for (size_t start = 0;;) {
        size_t hole = pattern.find("{}", start);
        pieces.push_back(pattern.substr(start, hole == std::string::npos ? hole : hole - start));
        if (hole == std::string::npos)
            break;
        start = hole + 2;
    }
    if (line.compare(0, pieces[0].size(), pieces[0]) != 0)
        return std::nullopt;
    size_t at = pieces[0].size();
    std::string holes;
    for (size_t i = 1; i < pieces.size(); ++i) {
        bool last = i + 1 == pieces.size();
        size_t next = last ? line.size() - pieces[i].size() : line.find(pieces[i], at);
        if (next == std::string::npos || next < at ||
            line.compare(next, pieces[i].size(), pieces[i]))
            return std::nullopt;
        holes += (i > 1 ? " " : "") + line.substr(at, next - at);
        at = next + pieces[i].size();
    }
    return at == line.size() ? std::optional(holes) : std::nullopt;
}

// A host on the headless display whose script never ends until the test closes it, so
// that it serves its control socket meanwhile.
class CtlKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        work_ = MakeTemporaryDirectory("tolvex-ctl-keys");
        windir_ = work_ + "/windows";
        socket_ = work_ + "/control";
        fs::create_directories(windir_);
        // Panel 1: F9; Ctrl+Alt+Q; Shift+Home; F9 again (never fires); a disabled entry.
        WriteHotkeySettings(windir_, bin_,
                            {{120, 0, Output("f9")},
                             {'Q', 5, Output("ctrl-alt-q")},
                             {0x24, 2, Output("shift-home")},
                             {120, 0, Output("f9-again")}});
        ASSERT_TRUE(MakeHotkeyTableFile(windir_, bin_));
        host_ = std::make_unique<HostProcess>(
            std::vector<std::string>{bin_ + "/tolvex-host", "--display", "headless", "--windir",
                                     windir_, "--socket", socket_, "--script", "-"},
            Environment{{"SWAYSOCK", ""}}, work_);
        ASSERT_TRUE(WaitUntilTrue([&] { return Ctl({"status"}).status == 0; })) << host_->Errors();
    }

    void TearDown() override {
        host_->CloseInput();
        EXPECT_EQ(host_->Wait(10), 0) << host_->Errors();
        ExpectNoSanitizerReport(host_->Errors());
        if (!HasFailure())
            RemoveDirectoryTree(work_);
    }

    ProgramRun Ctl(const std::vector<std::string>& words) const {
        std::vector<std::string> argv = {"--socket", socket_};
        argv.insert(argv.end(), words.begin(), words.end());
        return RunTolvexCtl(argv);
    }

    std::string Output(const std::string& name) const { return work_ + "/" + name; }

    std::string bin_ = TOLVEX_BIN_DIR;
    std::string work_, windir_, socket_;
    std::unique_ptr<HostProcess> host_;
};

TEST_F(CtlKeys, KeyGoesThroughTheHookOnceWithItsModifiersHeld) {
    EXPECT_EQ(Ctl({"key", "ctrl+alt+q"}).status, 0);
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("ctrl-alt-q")) == 1; }));
    // An entry fires whatever other modifiers are held; the first F9 entry shadows the other.
    EXPECT_EQ(Ctl({"key", "Ctrl+F9"}).status, 0);
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("f9")) == 1; }));
    // Without its Shift, Home fires nothing; with it, once. Keys act in order, so the launch
    // of Shift+Home also says that plain Home was done with.
    EXPECT_EQ(Ctl({"key", "home"}).status, 0);
    EXPECT_EQ(Ctl({"key", "shift+Home"}).status, 0);
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("shift-home")) == 1; }));
    EXPECT_EQ(CountLines(Output("shift-home")), 1);
    EXPECT_EQ(CountLines(Output("ctrl-alt-q")), 1);
    EXPECT_EQ(CountLines(Output("f9")), 1);
    EXPECT_EQ(CountLines(Output("f9-again")), 0);
}

// tolvex-ctl refuses them itself, as bad usage.
TEST_F(CtlKeys, AComboThatNamesNoKeyIsRefusedAndTheHostServesOn) {
    for (const char* bad : {"ctrl+", "hyper+q", "ctrl+alt", "q+ctrl", "f17", "+q", "ctrl++q", ""}) {
        ProgramRun result = Ctl({"key", bad});
        EXPECT_EQ(result.status, 2) << bad;
    }
    EXPECT_EQ(Ctl({"key"}).status, 2);
    EXPECT_EQ(Ctl({"status"}).status, 0);
    EXPECT_EQ(CountLines(Output("f9")), 0);
}

// Each output is parsed back: one line (GNOME: one command line) for every key name of
// every combination that fires a hotkey, its modifiers held alone or with others (Home
// and KP_Home), naming its keys and "tolvex-ctl key" with the same combination.
TEST_F(CtlKeys, BindingsGiveEachDesktopOneLinePerCombinationThatFires) {
    const std::vector<std::string> sway = {
        "F9 f9",
        "Mod1+F9 alt+f9",
        "Shift+F9 shift+f9",
        "Mod1+Shift+F9 alt+shift+f9",
        "Ctrl+F9 ctrl+f9",
        "Ctrl+Mod1+F9 ctrl+alt+f9",
        "Ctrl+Shift+F9 ctrl+shift+f9",
        "Ctrl+Mod1+Shift+F9 ctrl+alt+shift+f9",
        "Ctrl+Mod1+q ctrl+alt+q",
        "Ctrl+Mod1+Shift+q ctrl+alt+shift+q",
        "Shift+Home shift+home",
        "Shift+KP_Home shift+home",
        "Mod1+Shift+Home alt+shift+home",
        "Mod1+Shift+KP_Home alt+shift+home",
        "Ctrl+Shift+Home ctrl+shift+home",
        "Ctrl+Shift+KP_Home ctrl+shift+home",
        "Ctrl+Mod1+Shift+Home ctrl+alt+shift+home",
        "Ctrl+Mod1+Shift+KP_Home ctrl+alt+shift+home",
    };
    struct Case {
        const char* desktop;
        std::string pattern;
        std::vector<std::string> some; // the holes of lines it must have, in table order
    };
    const std::string gnomeSet =
        "gsettings set org.gnome.settings-daemon.plugins.media-keys.custom-keybinding:"
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tolvex-1-{}/";
    const std::vector<Case> cases = {
        {"sway", "bindsym --release {} exec tolvex-ctl key {}", sway},
        {"hyprland",
         "bind = {}, {}, exec, tolvex-ctl key {}",
         {" F9 f9", "SHIFT F9 shift+f9", "CTRL ALT q ctrl+alt+q",
          "CTRL ALT SHIFT q ctrl+alt+shift+q", "SHIFT Home shift+home",
          "CTRL SHIFT KP_Home ctrl+shift+home"}},
        {"gnome",
         gnomeSet + " name 'Tolvex panel 1 button {}' && " + gnomeSet +
             " command 'tolvex-ctl key {}' && " + gnomeSet + " binding '{}'",
         {"1 1 1 f9 1 F9",
          "1-ctrl-alt 1 (ctrl alt) 1-ctrl-alt ctrl+alt+f9 1-ctrl-alt <Control><Alt>F9",
          "2 2 2 ctrl+alt+q 2 <Control><Alt>q", "3 3 3 shift+home 3 <Shift>Home",
          "3-KP_Home 3 (KP_Home) 3-KP_Home shift+home 3-KP_Home <Shift>KP_Home",
          "3-ctrl-KP_Home 3 (ctrl KP_Home) 3-ctrl-KP_Home ctrl+shift+home 3-ctrl-KP_Home "
          "<Control><Shift>KP_Home"}},
    };
    const std::string folders = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";
    for (const Case& test : cases) {
        ProgramRun result = Ctl({"bindings", test.desktop});
        ASSERT_EQ(result.status, 0) << test.desktop;
        std::vector<std::string> lines = SplitLines(result.out);
        if (std::string(test.desktop) == "gnome") {
            ASSERT_FALSE(lines.empty());
            const std::string list = lines.front();
            EXPECT_EQ(list.rfind("gsettings set org.gnome.settings-daemon.plugins.media-keys "
                                 "custom-keybindings \"['" +
                                     folders + "tolvex-1-1/', '" + folders + "tolvex-1-1-alt/', ",
                                 0),
                      0u)
                << list;
            lines.erase(lines.begin());
            for (const std::string& line : lines) {
                std::string folder =
                    line.substr(line.find(folders), line.find("/ name") + 1 - line.find(folders));
                EXPECT_NE(list.find("'" + folder + "'"), std::string::npos) << folder;
            }
        }
        EXPECT_EQ(lines.size(), sway.size()) << test.desktop << ":\n" << result.out;
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            std::optional<std::string> holes = Holes(line, test.pattern);
            ASSERT_TRUE(holes) << test.desktop << ": " << line;
            if (std::find(test.some.begin(), test.some.end(), *holes) != test.some.end())
                found.push_back(*holes);
        }
        EXPECT_EQ(found, test.some) << test.desktop << ":\n" << result.out;
    }
    EXPECT_EQ(Ctl({"bindings", "kde"}).status, 2);
}

// The lines bind keys that tolvex-ctl key takes back: each printed combination fires.
TEST_F(CtlKeys, EveryCombinationThatBindingsPrintsIsOneThatKeyTakes) {
    ProgramRun result = Ctl({"bindings", "sway"});
    ASSERT_EQ(result.status, 0);
    for (const std::string& line : SplitLines(result.out)) {
        std::string combo = line.substr(line.rfind(' ') + 1);
        EXPECT_EQ(Ctl({"key", combo}).status, 0) << combo;
    }
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(Output("shift-home")) == 8; }));
    EXPECT_EQ(CountLines(Output("f9")), 8);
    EXPECT_EQ(CountLines(Output("ctrl-alt-q")), 2);
    EXPECT_EQ(CountLines(Output("f9-again")), 0);
}

// With no host, the settings file is read: a hotkey that only the settings have (the table
// file was never made) is in the lines, and a settings file without panels is named.
TEST(CtlBindingsWithoutHost, TheSettingsFileIsReadWhenNoHostRuns) {
    TemporaryWindowsDirectory folder("tolvex-ctl-no-host");
    // Ctrl+Shift+N before Ctrl+N: the first wins every combination holding both.
    WriteHotkeySettings(
        folder.Windows(), TOLVEX_BIN_DIR,
        {{'N', 6, folder.InRoot("ctrl-shift-n")}, {'N', 4, folder.InRoot("ctrl-n")}});
    const Environment env = {{"TOLVEX_WINDIR", folder.Windows()}};
    ProgramRun run = RunTolvexCtl({"--socket", folder.InRoot("no-host"), "bindings", "sway"}, env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "bindsym --release Ctrl+Shift+n exec tolvex-ctl key ctrl+shift+n\n"
                       "bindsym --release Ctrl+Mod1+Shift+n exec tolvex-ctl key ctrl+alt+shift+n\n"
                       "bindsym --release Ctrl+n exec tolvex-ctl key ctrl+n\n"
                       "bindsym --release Ctrl+Mod1+n exec tolvex-ctl key ctrl+alt+n\n");
    run = RunTolvexCtl({"--socket", folder.InRoot("no-host"), "bindings", "gnome"}, env);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        SplitLines(run.out).front(),
        "gsettings set org.gnome.settings-daemon.plugins.media-keys custom-keybindings "
        "\"['/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tolvex-1-1/', "
        "'/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tolvex-1-1-alt/', "
        "'/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tolvex-1-2/', "
        "'/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/tolvex-1-2-alt/']\"")
        << run.out;
    EXPECT_EQ(RunTolvexCtl({"--socket", folder.InRoot("no-host"), "bindings", "kde"}, env).status,
              2)
        << "bad usage";
    WriteFileBytes(folder.Windows() + "/Tolvex.ini", "[user1]\n");
    run = RunTolvexCtl({"--socket", folder.InRoot("no-host"), "bindings", "gnome"}, env);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no panel count"), std::string::npos) << run.err;
}

} // namespace
