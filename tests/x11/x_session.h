// A private X server for one test, the host running on it, and the public tools that
// act as the user (xdotool) and look at the screen (xprop, import).
#pragma once

#include "tests/support/private_xvfb.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace x11test {

// A control as the X11 display publishes it on its window.
struct ShownControl {
    std::string text;
    int x = 0, y = 0, w = 0, h = 0; // pixels within the window
    bool checked = false;
    bool focused = false;
    int firstRow = 0, rowHeight = 0;                 // list boxes: first row shown, row height
    std::vector<std::pair<std::string, bool>> items; // list boxes: text, selected
    // What a push button shows beyond its label: its tooltip, its icon's file and side in
    // pixels, and its menu's lines (text, can be chosen) while the menu is open.
    std::string tooltip;
    std::string iconPath;
    int iconSide = 0;
    std::vector<std::pair<std::string, bool>> menu;
};

struct ShownWindow {
    std::string title;
    std::map<int, ShownControl> controls;
};

std::optional<ShownWindow> ParseShownWindow(const std::string& xpropOutput);

class XSession : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The Windows directory of the host: Tolvex.ini is written there before the start.
    std::string WindowsDirectory() const { return windir_; }
    std::string TempPath(const std::string& name) const { return work_ + "/" + name; }
    void WriteSettings(const std::string& text);
    std::string ReadSettings() const;

    // Starts tolvex-host on the private display and waits for its bar; the notice of a
    // missing table file is answered with OK. The host's command line follows prefix.
    void StartHost(const std::vector<std::string>& arguments = {},
                   const std::vector<std::string>& prefix = {});
    // Ends the host as a logout does (SIGTERM) and waits for it.
    void StopHost();
    int HostPid() const { return host_; }
    std::string HostErrors() const;

    // Starts openbox on the private display and waits until it manages windows.
    void StartWindowManager();
    int WindowManagerPid() const { return windowManager_; }
    // Whether a client holds the keyboard grabbed (the capture dialog).
    bool KeyboardGrabbed() const;

    // Runs a command with the private display; returns its standard output.
    std::string Run(const std::string& command) const;
    // Starts a program in the background; it is ended when the test ends.
    int Spawn(const std::vector<std::string>& argv);

    // The newest visible window whose title matches the regular expression, or "".
    std::string FindWindow(const std::string& titleRegex) const;
    std::string WaitForWindow(const std::string& titleRegex, double seconds = 10) const;
    bool WaitForNoWindow(const std::string& titleRegex, double seconds = 10) const;
    std::optional<ShownWindow> Shown(const std::string& window) const;
    std::string ControlText(const std::string& window, int id) const;
    // Waits until the control shows text; false if it never does.
    bool WaitForText(const std::string& window, int id, const std::string& text,
                     double seconds = 10) const;

    // Where a window is on the screen and how large.
    struct Geometry {
        int x = 0, y = 0, w = 0, h = 0;
    };
    std::optional<Geometry> WindowGeometry(const std::string& window) const;

    void ClickControl(const std::string& window, int id, int dx = -1, int dy = -1);
    // Opens the configuration dialog from the bar, then its hotkey capture dialog; the
    // windows of both, or "" for one that did not open.
    std::pair<std::string, std::string> OpenCaptureDialog();
    void ClickListRow(const std::string& window, int id, int row);
    void Screenshot(const std::string& window, const std::string& name) const;
    std::string ArtifactDirectory() const;

    std::string bin_ = TOLVEX_BIN_DIR;
    // Set in a fixture's constructor: the screen of the private server, and more options
    // for it ("-dpi", "192").
    std::string screen_ = "1280x1024x24";
    std::vector<std::string> serverOptions_;

  private:
    std::string work_;
    std::string windir_;
    PrivateXvfb server_;
    int host_ = 0;
    int windowManager_ = 0;
    std::vector<int> spawned_;
};

} // namespace x11test
