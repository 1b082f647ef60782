/*
 * Runs a bar host inside a private sway session and lets a test press keys and see who received
 * them. Sway comes up first, since the environment every client gets is taken from it. A foot
 * terminal writes the keys that reach it to a file, a keyboard program types lines sent to it, and
 * an optional swaymsg subscription records bindings that fired. Most steps wait for a visible
 * sign, such as a window, a log line or an answer, before the next one begins.
 */
#include "wayland_fixture.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/own_process.h"
#include "tests/support/sanitizer_report.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

void WaylandHotkeys::SetUp() {
    std::string missing = SwaySession::MissingPrograms();
    // The skip leaves SetUp at once with work_ still empty; TearDown runs all the same, hence its
    // check for an empty path.
    if (!missing.empty())
        GTEST_SKIP() << "not found: " << missing << " (tools/setup-packages.sh installs them)";
    work_ = MakeTemporaryDirectory("tolvex-wayland");
    windir_ = work_ + "/windows";
    fs::create_directories(windir_);
}

void WaylandHotkeys::TearDown() {
    ExpectNoSanitizerReport(HostLog());
    if (HasFailure())
        std::printf("host said:\n%s\n", HostLog().c_str());
    // The clients go before sway, whose session they live in, and only after the host's log has
    // been checked and printed.
    host_.reset();
    keyboard_.reset();
    watch_.reset();
    foot_.reset();
    sway_.Stop();
    if (!HasFailure() && !work_.empty())
        RemoveDirectoryTree(work_);
}

void WaylandHotkeys::StartSway(const std::string& config, const Environment& extra) {
    std::string why;
    ASSERT_TRUE(sway_.Start(config, &why, extra)) << why;
}

void WaylandHotkeys::StartWithKeyboard(const std::vector<HotkeyButton>& buttons) {
    StartSway();
    WriteSettings(buttons);
    StartFoot();
    StartKeyboard("us", "", 0);
    StartHost();
    // Focus is given to foot a second time because the host's windows take it as they come up.
    FocusFoot();
}

void WaylandHotkeys::WriteSettings(const std::vector<HotkeyButton>& buttons) {
    WriteHotkeySettings(windir_, bin_, buttons);
    ASSERT_TRUE(MakeHotkeyTableFile(windir_, bin_));
}

std::unique_ptr<HostProcess> WaylandHotkeys::StartClient(const std::string& name,
                                                         const std::vector<std::string>& argv,
                                                         const Environment& extra) {
    fs::create_directories(work_ + "/" + name);
    Environment environment = sway_.Clients();
    // Entries in extra win over the session's own values of the same name.
    for (const auto& [key, value] : extra)
        environment[key] = value;
    return std::make_unique<HostProcess>(argv, environment, work_ + "/" + name);
}

void WaylandHotkeys::StartFoot() {
    footOutput_ = work_ + "/foot.txt";
    // The shell opens the output file only after stty has run, so the file's existence also shows
    // that the terminal is already in raw mode and passes keys on unedited.
    foot_ = StartClient("foot", {FindOnPath("foot"), "-e", "sh", "-c",
                                 "stty raw -echo; exec cat > " + footOutput_});
    ASSERT_TRUE(WaitUntilTrue([&] { return sway_.HasWindow("foot") && FileExists(footOutput_); }))
        << foot_->Errors();
    FocusFoot();
}

void WaylandHotkeys::FocusFoot() {
    ASSERT_TRUE(sway_.Focus("foot")) << sway_.FocusedWindow();
}

void WaylandHotkeys::StartHost(const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {bin_ + "/tolvex-host", "--windir", windir_};
    // A test that names its own socket replaces the default one.
    if (std::find(extra.begin(), extra.end(), "--socket") == extra.end())
        argv.insert(argv.end(), {"--socket", Control()});
    argv.insert(argv.end(), extra.begin(), extra.end());
    host_ = StartClient(
        "host", argv,
        {{"TOLVEX_COMPOSITOR_TRACE", "1"}, {"TOLVEX_COMPOSITOR", "on"}}); // scripted runs too
    ASSERT_TRUE(WaitUntilTrue([&] { return Occurrences(HostLog(), "compositor: bound") == 1; }))
        << "the host bound nothing";
    // Its windows take the focus when they come up; the test gives it away after that.
    bool x11 = std::find(extra.begin(), extra.end(), "headless") == extra.end();
    ASSERT_TRUE(!x11 || WaitUntilTrue([&] {
        return sway_.HasWindow("Tolvex Host") && sway_.HasWindow("Tolvex");
    })) << "the host's windows did not come up";
}

int WaylandHotkeys::EndHost() {
    EXPECT_TRUE(SignalOwnChild(host_->Pid(), SIGTERM));
    return WaitForHost();
}

void WaylandHotkeys::WatchBindings() {
    watch_ = StartClient("watch",
                         {FindOnPath("swaymsg"), "-t", "subscribe", "-m", "-r", "[\"binding\"]"});
    // The subscription is in place once a binding of the watch's own has been seen.
    sway_.Message({"bindsym --release F20 nop watch"});
    // F20 is typed again on every poll, because a press made before the subscription is in place
    // would go unrecorded.
    ASSERT_TRUE(WaitUntilTrue([&] {
        sway_.Type({"-k", "F20"});
        return watch_->Output().find("nop watch") != std::string::npos;
    })) << "the binding watch saw nothing";
    sway_.Message({"unbindsym --release F20"});
}

int WaylandHotkeys::BindingEventsOf(int key) const {
    // The space after the number keeps key 12 from matching key 120.
    return watch_ ? Occurrences(watch_->Output(), "\"nop tolvex " + std::to_string(key) + " ") : 0;
}

void WaylandHotkeys::StartKeyboard(const std::string& layout, const std::string& variant,
                                   int group) {
    keyboard_ =
        StartClient("keyboard-" + std::to_string(++keyboards_),
                    {bin_ + "/tolvex-wayland-keyboard", layout, variant, std::to_string(group)});
    // Answers are counted per keyboard process, so a new one starts from zero.
    keyboardAnswers_ = 0;
    ASSERT_TRUE(keyboard_->WaitForOutput("ready\n", 1, 10)) << keyboard_->Errors();
}

void WaylandHotkeys::StopKeyboard() {
    if (!keyboard_)
        return;
    keyboard_->CloseInput();
    EXPECT_EQ(keyboard_->Wait(10), 0) << keyboard_->Errors();
    keyboard_.reset();
}

void WaylandHotkeys::Keys(const std::string& line) {
    ASSERT_TRUE(keyboard_);
    keyboard_->Send(line + "\n");
    // Waits for the running total of answers: the third line needs three "ok", so earlier ones
    // cannot pass for it.
    ASSERT_TRUE(keyboard_->WaitForOutput("ok\n", ++keyboardAnswers_, 10))
        << line << ": " << keyboard_->Errors();
}

bool WaylandHotkeys::FootGot(const std::string& keys, int times) const {
    // At least this many matches are enough; extra ones do not fail the check.
    return WaitUntilTrue([&] { return Occurrences(ReadFileBytes(footOutput_), keys) >= times; });
}
