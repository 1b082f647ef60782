/*
 * Gives a test a private X server and a scratch directory, starts the host there and drives it
 * from outside with command-line tools. SetUp prepares the server and the environment, StartHost
 * then has to bring up the bar before its windows can be used, and TearDown gathers evidence
 * before it stops the programs. What is known of a control comes by one path: Run calls xprop, and
 * ParseShownWindow turns the printed property into controls keyed by id. Clicks take their
 * coordinates from the same data. No window state is kept between calls, so the waiting methods
 * simply ask again.
 */
#include "x_session.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/sanitizer_report.h"
#include "tests/support/shell_command.h"
#include "tests/support/temporary_directory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

namespace x11test {

namespace fs = std::filesystem;

namespace {

// Undoes xprop's own escaping, the outer of two layers. A line break inside a control's text
// arrives as two backslashes and an n, becomes one backslash and an n here, and turns into a real
// line break only in ReadQuoted. A lone backslash at the end is kept.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char next = text[++i];
            out += next == 'n' ? '\n' : next;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Reads a quoted text of the published form from position at, which is past the quote.
std::string ReadQuoted(const std::string& line, size_t& at) {
    std::string text;
    // On entry at is the opening quote itself, which the first step skips; on return it is one
    // past the closing quote, so callers can go on reading from there.
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size()) {
            ++at;
            text += line[at] == 'n' ? '\n' : line[at];
            continue;
        }
        text += line[at];
    }
    ++at;
    return text;
}

// "tip ID "text"", "icon ID "path" WxH", "menu ID "line" -"greyed line"...": about the
// control published before them.
bool ParseExtraLine(const std::string& line, ShownWindow& window) {
    std::istringstream words(line);
    std::string kind;
    int id = 0;
    // A control's own line starts with its number and then a quote, so reading a word and an
    // integer fails on it and the caller parses it instead.
    if (!(words >> kind >> id) || (kind != "tip" && kind != "icon" && kind != "menu"))
        return false;
    ShownControl& control = window.controls[id];
    size_t at = line.find('"');
    if (kind == "tip" && at != std::string::npos) {
        control.tooltip = ReadQuoted(line, at);
    } else if (kind == "icon" && at != std::string::npos) {
        control.iconPath = ReadQuoted(line, at);
        // Only the width is read: for 16x16 the conversion stops at the x and iconSide becomes 16.
        std::sscanf(line.c_str() + at, " %d", &control.iconSide);
    } else {
        for (; at != std::string::npos; at = line.find('"', at)) {
            // The mark stands before the quote, so it has to be looked at before ReadQuoted moves
            // at. For "Open" -"Close" the menu gets Open as choosable and Close as not.
            bool greyed = at > 0 && line[at - 1] == '-';
            control.menu.emplace_back(ReadQuoted(line, at), !greyed);
        }
    }
    return true;
}

} // namespace

std::optional<ShownWindow> ParseShownWindow(const std::string& xpropOutput) {
    // A window without the property has no such text in xprop's answer and gives nullopt. An empty
    // property, printed as two quotes, passes the check below and gives a window with no controls.
    size_t start = xpropOutput.find("= \"");
    size_t end = xpropOutput.rfind('"');
    if (start == std::string::npos || end <= start + 2)
        return std::nullopt;
    // The outer escaping must go before the split into lines, because the breaks between published
    // lines are themselves escaped in xprop's output.
    std::string published = Unescape(xpropOutput.substr(start + 3, end - start - 3));
    ShownWindow window;
    std::stringstream lines(published);
    for (std::string line; std::getline(lines, line);) {
        if (ParseExtraLine(line, window))
            continue;
        size_t at = line.find(' ');
        if (at == std::string::npos || at + 1 >= line.size() || line[at + 1] != '"')
            continue;
        std::string head = line.substr(0, at);
        ++at;
        std::string text = ReadQuoted(line, at);
        if (head == "title") {
            window.title = text;
            continue;
        }
        ShownControl control;
        control.text = text;
        // What follows the text, for example: @10,20,60,24 focused rows 3,16 "a" *"b". This gives
        // the position, focused, firstRow 3, rowHeight 16, and the items a, not selected, and b,
        // selected. Parts that are absent keep their defaults.
        std::string rest = line.substr(at);
        std::sscanf(rest.c_str(), " @%d,%d,%d,%d", &control.x, &control.y, &control.w, &control.h);
        size_t quote = rest.find('"');
        // Flags are searched only up to the first item, so an item whose text contains a word like
        // checked cannot set one.
        std::string flags = rest.substr(0, quote);
        control.checked = flags.find(" checked") != std::string::npos;
        control.focused = flags.find(" focused") != std::string::npos;
        if (size_t rows = flags.find(" rows "); rows != std::string::npos)
            std::sscanf(flags.c_str() + rows, " rows %d,%d", &control.firstRow, &control.rowHeight);
        while (quote != std::string::npos) {
            bool selected = quote > 0 && rest[quote - 1] == '*';
            std::string item = ReadQuoted(rest, quote);
            control.items.emplace_back(item, selected);
            quote = rest.find('"', quote);
        }
        // Replaces the whole entry, so a tip, icon or menu line must come after its control's line
        // or its values would be lost. If an id is repeated, the last line wins.
        window.controls[std::atoi(head.c_str())] = control;
    }
    return window;
}

void XSession::SetUp() {
    if (!PrivateXvfb::Available())
        GTEST_SKIP() << "Xvfb not found: the X11 tests need it (Debian package xvfb)";
    for (const char* tool : {"xdotool", "xprop", "import"})
        ASSERT_FALSE(FindOnPath(tool).empty())
            << tool << " is missing; see tools/setup-packages.sh";
    work_ = MakeTemporaryDirectory("tolvex-x11");
    windir_ = work_ + "/windows";
    fs::create_directories(windir_);
    std::string why;
    ASSERT_TRUE(server_.Start(work_ + "/xvfb.log", &why, screen_, serverOptions_)) << why;
    // These variables are set in the test process itself, so they must be in place before any
    // program that is to inherit them is started.
    setenv("DISPLAY", server_.Display().c_str(), 1);
    // The control socket goes in a runtime folder of this test's own.
    UseOwnRuntimeFolder(work_ + "/run");
    setenv("TOLVEX_X11_PUBLISH", "1", 1);
    setenv("TOLVEX_X11_CHECK_LAYOUT", "1", 1);
    unsetenv("TOLVEX_DISPLAY");
    // Sanitizer builds: the host's system font library keeps its caches to the end.
    std::string suppressions =
        std::string("suppressions=") + TOLVEX_SOURCE_DIR + "/tests/lsan.supp";
    // The last argument 0 keeps an LSAN_OPTIONS that the caller has already set.
    setenv("LSAN_OPTIONS", suppressions.c_str(), 0);
    unsetenv("TOLVEX_X11_STEP_MS");
}

// GoogleTest calls this even when SetUp skipped or failed early, so the directory, server and host
// may not exist yet.
void XSession::TearDown() {
    // Comes first so that a failure recorded here also leads to the screenshot and keeps the
    // scratch directory.
    ExpectNoSanitizerReport(HostErrors());
    // The picture needs the windows, so it is taken while host and server still run.
    if (HasFailure() && server_.Running()) {
        fs::create_directories(ArtifactDirectory());
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name();
        Run("import -window root '" + ArtifactDirectory() + "/" + name + ".png'");
        std::printf("screenshot of the failure: %s/%s.png\nhost said:\n%s\n",
                    ArtifactDirectory().c_str(), name.c_str(), HostErrors().c_str());
    }
    // host_ is 0 here if no host was started or StopHost has already run. The server goes last,
    // after the programs that use its display.
    StopProgram(host_);
    for (int pid : spawned_)
        StopProgram(pid);
    server_.Stop();
    if (!work_.empty() && !HasFailure())
        RemoveDirectoryTree(work_);
}

std::string XSession::ArtifactDirectory() const {
    return bin_ + "/../x11-artifacts";
}

void XSession::WriteSettings(const std::string& text) {
    WriteFileBytes(windir_ + "/Tolvex.ini", text);
}

std::string XSession::ReadSettings() const {
    return ReadFileBytes(windir_ + "/Tolvex.ini");
}

std::string XSession::HostErrors() const {
    return ReadFileBytes(work_ + "/host.log");
}

void XSession::StartHost(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& prefix) {
    std::vector<std::string> argv = prefix;
    for (const std::string& word : {bin_ + "/tolvex-host", std::string("--windir"), windir_,
                                    std::string("--display"), std::string("x11")})
        argv.push_back(word);
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // With a prefix, the process started is the prefix's first word; HostPid is the host itself
    // only if that program replaces itself with it.
    host_ = SpawnProgram(argv, work_ + "/host.log");
    ASSERT_NE(host_, 0);
    // Each round first answers an open notice and then reports not ready, so the next round looks
    // at the screen afresh. The bar's window alone is not enough: the wait goes on while control
    // 178 still reads "Text".
    bool ready = WaitUntilTrue(
        [&] {
            std::string notice = FindWindow("^Alert$");
            if (!notice.empty()) {
                ClickControl(notice, 1);
                return false;
            }
            std::string bar = FindWindow("^Tolvex$");
            return !bar.empty() && ControlText(bar, 178) != "Text";
        },
        15);
    ASSERT_TRUE(ready) << "no bar appeared; the host said:\n" << HostErrors();
}

void XSession::StopHost() {
    StopProgram(host_);
    // Cleared so that TearDown does not signal the old process number, which the system may have
    // given to another program.
    host_ = 0;
}

void XSession::StartWindowManager() {
    for (const char* tool : {"openbox", "wmctrl"})
        ASSERT_FALSE(FindOnPath(tool).empty())
            << tool << " is missing; see tools/setup-packages.sh";
    // Its settings are the system's defaults, not those of whoever runs the tests.
    fs::create_directories(work_ + "/openbox-config");
    // Started through Spawn, so TearDown ends it with the other background programs.
    windowManager_ =
        Spawn({FindOnPath("env"), "XDG_CONFIG_HOME=" + work_ + "/openbox-config", "openbox"});
    // wmctrl -m fails until a window manager has announced itself on the display.
    ASSERT_TRUE(
        WaitUntilTrue([&] { return RunShellCommand("wmctrl -m >/dev/null 2>&1").status == 0; }, 10))
        << "openbox did not start";
}

bool XSession::KeyboardGrabbed() const {
    return Run(bin_ + "/tolvex-x11-grabbed").find("grabbed") != std::string::npos;
}

std::string XSession::Run(const std::string& command) const {
    // Error output and exit status are dropped, so a tool that fails usually shows up as empty
    // output. The text is parsed by a shell: callers must quote their arguments.
    return RunShellCommand(command + " 2>/dev/null").output;
}

int XSession::Spawn(const std::vector<std::string>& argv) {
    int pid = SpawnProgram(argv, work_ + "/spawned.log");
    spawned_.push_back(pid);
    return pid;
}

std::string XSession::FindWindow(const std::string& titleRegex) const {
    // The expression is put between single quotes and so must not contain one.
    std::string found = Run("xdotool search --onlyvisible --name '" + titleRegex + "'");
    std::stringstream lines(found);
    std::string last;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            last = line;
    return last;
}

std::string XSession::WaitForWindow(const std::string& titleRegex, double seconds) const {
    std::string window;
    // The timeout needs no handling: window is assigned in each round, so it is empty if the last
    // search found nothing.
    WaitUntilTrue([&] { return !(window = FindWindow(titleRegex)).empty(); }, seconds);
    return window;
}

bool XSession::WaitForNoWindow(const std::string& titleRegex, double seconds) const {
    return WaitUntilTrue([&] { return FindWindow(titleRegex).empty(); }, seconds);
}

std::optional<ShownWindow> XSession::Shown(const std::string& window) const {
    return ParseShownWindow(Run("xprop -id " + window + " _TOLVEX_WINDOW"));
}

std::string XSession::ControlText(const std::string& window, int id) const {
    std::optional<ShownWindow> shown = Shown(window);
    // A missing control gives a marker such as <no control 178> and not "", so it cannot be
    // mistaken for a control with empty text.
    if (!shown || !shown->controls.count(id))
        return "<no control " + std::to_string(id) + ">";
    return shown->controls.at(id).text;
}

bool XSession::WaitForText(const std::string& window, int id, const std::string& text,
                           double seconds) const {
    return WaitUntilTrue([&] { return ControlText(window, id) == text; }, seconds);
}

// xwininfo's absolute corner is the window's own, also inside a window manager's frame
// (xdotool adds the window's offset within the frame once more).
std::optional<XSession::Geometry> XSession::WindowGeometry(const std::string& window) const {
    std::string text = Run("xwininfo -id " + window);
    Geometry geometry;
    const std::pair<const char*, int*> fields[] = {{"Absolute upper-left X:", &geometry.x},
                                                   {"Absolute upper-left Y:", &geometry.y},
                                                   {"Width:", &geometry.w},
                                                   {"Height:", &geometry.h}};
    // atoi skips the blanks after the label and stops at the line's end. A label that is not
    // found, as when the window is gone, makes the whole result nullopt.
    for (const auto& [name, value] : fields) {
        size_t at = text.find(name);
        if (at == std::string::npos)
            return std::nullopt;
        *value = std::atoi(text.c_str() + at + std::strlen(name));
    }
    return geometry;
}

void XSession::ClickControl(const std::string& window, int id, int dx, int dy) {
    std::optional<ShownWindow> shown = Shown(window);
    // A failed assertion leaves only this function; the calling test runs on unless it checks for
    // fatal failures.
    ASSERT_TRUE(shown && shown->controls.count(id)) << "window " << window << " has no " << id;
    const ShownControl& control = shown->controls.at(id);
    // dx and dy count from the control's corner, and a negative one means the middle. With x 100
    // and w 60, the default -1 gives 130 and a dx of 10 gives 110.
    int x = control.x + (dx < 0 ? control.w / 2 : dx);
    int y = control.y + (dy < 0 ? control.h / 2 : dy);
    Run("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
        " click 1");
}

void XSession::ClickListRow(const std::string& window, int id, int row) {
    std::optional<ShownWindow> shown = Shown(window);
    ASSERT_TRUE(shown && shown->controls.count(id)) << "window " << window << " has no " << id;
    const ShownControl& list = shown->controls.at(id);
    // rowHeight stays 0 for a control that published no rows, so clicking a row of anything but a
    // list stops here.
    ASSERT_GT(list.rowHeight, 0);
    // row counts from the start of the list, not from the first row shown. With firstRow 3 and
    // rowHeight 16, row 5 gives 3 + 32 + 8 = 43, the middle of the third visible row.
    int y = 3 + (row - list.firstRow) * list.rowHeight + list.rowHeight / 2;
    ASSERT_LT(y, list.h) << "row " << row << " is not shown";
    ClickControl(window, id, 10, y);
}

std::pair<std::string, std::string> XSession::OpenCaptureDialog() {
    ClickControl(FindWindow("^Tolvex$"), 1537);
    std::string config = WaitForWindow("^Config panel");
    // Without the first dialog there is no window for the second click, so both names come back
    // empty.
    if (config.empty())
        return {"", ""};
    ClickControl(config, 143);
    return {config, WaitForWindow("Program Hot Keys")};
}

// A picture of this run's window: as large as the window and with more in it than one
// colour and a frame. A window is published a moment before it is drawn, so the picture
// is taken again until it shows something.
void XSession::Screenshot(const std::string& window, const std::string& name) const {
    fs::create_directories(ArtifactDirectory());
    std::string path = ArtifactDirectory() + "/" + name + ".png";
    std::optional<Geometry> geometry;
    int w = 0, h = 0, colours = 0;
    auto drawn = [&] {
        // Removes the picture of an earlier round or run, which could otherwise pass if import
        // fails this time.
        fs::remove(path);
        // The time limit keeps a hanging import from blocking the wait, which can only give up
        // between rounds.
        Run("timeout 10 import -window " + window + " '" + path + "'");
        geometry = WindowGeometry(window);
        std::string picture = Run("identify -format '%w %h %k' '" + path + "'");
        // Clears values left from the round before when identify could not read a picture.
        if (std::sscanf(picture.c_str(), "%d %d %d", &w, &h, &colours) != 3)
            w = h = colours = 0;
        return geometry && w == geometry->w && h == geometry->h && colours > 2;
    };
    if (WaitUntilTrue(drawn, 10))
        return;
    // Reached only after the wait ran out; the values are those of the last round. This check must
    // be fatal because the next lines dereference geometry, while the others may all report.
    ASSERT_TRUE(geometry) << "window " << window << " of " << name << " is gone";
    EXPECT_EQ(w, geometry->w) << name << " in " << path;
    EXPECT_EQ(h, geometry->h) << name << " in " << path;
    EXPECT_GT(colours, 2) << name << " shows nothing";
}

} // namespace x11test
