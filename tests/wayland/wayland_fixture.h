// A real headless sway with XWayland, foot, the host and the test's own virtual keyboard,
// for the tests of hotkeys under a compositor.
#pragma once

#include "tests/support/host_process.h"
#include "tests/support/hotkey_settings.h"
#include "tests/support/sway_session.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

const std::string kF9 = "\x1b[20~"; // what foot writes for F9
const std::string kF8 = "\x1b[19~";

class WaylandHotkeys : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void StartSway(const std::string& config = "", const Environment& extra = {});
    // sway, these hotkeys, foot with the focus, the test's keyboard (US) and the host.
    void StartWithKeyboard(const std::vector<HotkeyButton>& buttons);
    void WriteSettings(const std::vector<HotkeyButton>& buttons);
    // A client of the session in a folder of its own, for its output.
    std::unique_ptr<HostProcess> StartClient(const std::string& name,
                                             const std::vector<std::string>& argv,
                                             const Environment& extra = {});
    // foot with the focus, writing what it receives to a file.
    void StartFoot();
    void FocusFoot();
    // The host on XWayland (or the display extra names), holding the control socket
    // Control() unless extra names another, taking its hotkeys from sway; ready once it
    // has bound them.
    void StartHost(const std::vector<std::string>& extra = {});
    // The host ends as a logout does (SIGTERM): closing its window would ask first.
    int EndHost();
    int WaitForHost() { return host_->Wait(10).value_or(-1); }

    // Every binding event of the session from now on, for telling whether a key was taken.
    void WatchBindings();
    // How many binding events so far ran our command for that key ("nop tolvex 120 ").
    int BindingEventsOf(int key) const;

    // The test's own virtual keyboard with the keymap of the layout, the group locked.
    void StartKeyboard(const std::string& layout, const std::string& variant, int group);
    void StopKeyboard();
    // One line for the keyboard (press, release, tap, group), done when it answers.
    void Keys(const std::string& line);

    std::string HostLog() const { return host_ ? host_->Errors() : ""; }
    std::string Output(const std::string& name) const { return work_ + "/" + name; }
    std::string Control() const { return work_ + "/control"; }
    bool FootGot(const std::string& keys, int times = 1) const;

    SwaySession sway_;
    std::string bin_ = TOLVEX_BIN_DIR;
    std::string work_;
    std::string windir_;
    std::string footOutput_;
    std::unique_ptr<HostProcess> host_;
    std::unique_ptr<HostProcess> foot_;
    std::unique_ptr<HostProcess> watch_;
    std::unique_ptr<HostProcess> keyboard_;
    int keyboardAnswers_ = 0;
    int keyboards_ = 0;
};
