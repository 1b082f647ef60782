// The bar's buttons beyond their labels, on a real X server: icons from an icon theme the
// test lays out (chosen through XSETTINGS or the desktop's setting), by path and missing,
// seen in the screenshot's pixels; tooltips; the right click's menu; the arrow keys; and
// drops through XDND from a drag source of our own, seen in the exec log.
#include "tests/support/button_keys.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/text_parts.h"
#include "x_session.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace x11test {
namespace {

namespace fs = std::filesystem;

const char THEME_INDEX[] = "[Icon Theme]\nName=Tolvex test\nInherits=tolvex-parent\n"
                           "Directories=16x16/apps,scalable/apps\n\n"
                           "[16x16/apps]\nSize=16\nType=Fixed\n\n"
                           "[scalable/apps]\nSize=48\nMinSize=8\nMaxSize=512\nType=Scalable\n";
const char PARENT_INDEX[] = "[Icon Theme]\nName=Parent\nDirectories=16x16/apps\n\n"
                            "[16x16/apps]\nSize=16\nType=Fixed\n";
// With a directory of numbers no icon has, whose sums overflow an int (the sanitizer build
// stops at that): it is ordered with the others and changes nothing.
const char HICOLOR_INDEX[] = "[Icon Theme]\nName=Hicolor\nDirectories=16x16/apps,48x48/apps,"
                             "broken\n\n"
                             "[16x16/apps]\nSize=16\nType=Threshold\n\n"
                             "[48x48/apps]\nSize=48\nType=Threshold\n\n"
                             "[broken]\nSize=2147483000\nScale=4\nThreshold=2147483000\n";

std::string SquareSvg(const std::string& colour) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\">"
           "<rect width=\"48\" height=\"48\" fill=\"" +
           colour + "\"/></svg>\n";
}

// Environment the host inherits, set for one test and put back after it.
class ScopedEnvironment {
  public:
    void Set(const std::string& name, const std::string& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

class BarExtras : public XSession {
  protected:
    void SetUp() override {
        XSession::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        data_ = TempPath("data");
        environment_.Set("XDG_DATA_DIRS", data_);
        environment_.Set("XDG_DATA_HOME", TempPath("home-data"));
        environment_.Set("XDG_CONFIG_HOME", TempPath("config"));
        environment_.Set("XDG_CURRENT_DESKTOP", "");
        environment_.Set("XDG_CACHE_HOME", TempPath("cache"));
        log_ = TempPath("exec.log");
        stamp_ = bin_ + "/tolvex-stamp";
    }

    // The test theme: red-app as SVG; yellow-app in its parent theme; green-app only in
    // hicolor, which it does not inherit, green at 16 and magenta at 48 pixels, so the
    // nearest size shows; blue.png outside any theme.
    void LayOutIcons() {
        const std::string icons = data_ + "/icons";
        WriteFileBytes(icons + "/tolvex-test/index.theme", THEME_INDEX);
        WriteFileBytes(icons + "/tolvex-test/scalable/apps/red-app.svg", SquareSvg("#ff0000"));
        WriteFileBytes(icons + "/tolvex-parent/index.theme", PARENT_INDEX);
        fs::create_directories(icons + "/tolvex-parent/16x16/apps");
        Run("convert -size 16x16 xc:'#ffff00' " + icons +
            "/tolvex-parent/16x16/apps/yellow-app.png");
        WriteFileBytes(icons + "/hicolor/index.theme", HICOLOR_INDEX);
        fs::create_directories(icons + "/hicolor/16x16/apps");
        fs::create_directories(icons + "/hicolor/48x48/apps");
        Run("convert -size 16x16 xc:'#00ff00' " + icons + "/hicolor/16x16/apps/green-app.png");
        Run("convert -size 48x48 xc:'#ff00ff' " + icons + "/hicolor/48x48/apps/green-app.png");
        Run("convert -size 48x48 xc:'#0000ff' " + TempPath("blue.png"));
    }

    // The user's theme through an XSETTINGS manager, as GNOME's and KDE's sessions run one.
    void RunXSettings(const std::string& theme) {
        ASSERT_FALSE(FindOnPath("xsettingsd").empty())
            << "xsettingsd is missing; see tools/setup-packages.sh";
        WriteFileBytes(TempPath("xsettingsd.conf"), "Net/IconThemeName \"" + theme + "\"\n");
        Spawn({FindOnPath("xsettingsd"), "-c", TempPath("xsettingsd.conf")});
        ASSERT_TRUE(WaitUntilTrue(
            [&] {
                return ReadFileBytes(TempPath("spawned.log")).find("Took ownership") !=
                       std::string::npos;
            },
            10))
            << ReadFileBytes(TempPath("spawned.log"));
    }

    // Panel 1: icons by name (theme, hicolor), by path, missing; a Fixed Args program with a
    // hotkey; Blank buttons; button 12 a marker whose start shows earlier input was handled.
    void WritePanel() {
        std::string text = "[butsys]\nusenum=1\n[user1]\npanel=Icons\n";
        const ButtonKeys buttons[] = {
            {"Red", stamp_, TempPath("red.txt"), 3, true, 120, 4},
            {"Green", stamp_, "none", 0},
            {"Blue", stamp_, "none", 0},
            {"Missing", stamp_, "none", 0},
        };
        const char* icons[] = {"red-app", "green-app", "", "no-such-icon", "yellow-app"};
        for (int n = 1; n <= 12; ++n) {
            ButtonKeys button = n <= 4 ? buttons[n - 1] : ButtonKeys{};
            if (n == 12)
                button = {"Marker", stamp_, TempPath("marker.txt"), 3};
            text += ButtonKeysText(n, button);
            std::string icon = n == 3 ? TempPath("blue.png") : n <= 5 ? icons[n - 1] : "";
            if (!icon.empty())
                text += "icon" + std::to_string(n) + "=" + icon + "\n";
        }
        WriteSettings(text);
    }

    void StartBar() {
        LayOutIcons();
        WritePanel();
        StartHost({"--exec-log", log_});
        bar_ = FindWindow("^Tolvex$");
    }

    // Pixels of exactly that colour inside a control, in a screenshot of the bar.
    int PixelsOf(const std::string& shot, int id, const std::string& colour) {
        std::optional<ShownWindow> shown = Shown(bar_);
        if (!shown || !shown->controls.count(id))
            return -1;
        const ShownControl& c = shown->controls.at(id);
        std::ostringstream crop;
        crop << c.w << "x" << c.h << "+" << c.x << "+" << c.y;
        std::string count = Run("convert '" + shot + "' -crop " + crop.str() +
                                " +repage txt:- | grep -ci '" + colour + "'");
        return std::atoi(count.c_str());
    }

    ShownControl Button(int id) {
        std::optional<ShownWindow> shown = Shown(bar_);
        return shown && shown->controls.count(id) ? shown->controls.at(id) : ShownControl{};
    }
    std::string IconLine(int id) {
        ShownControl button = Button(id);
        return button.iconPath.empty() ? ""
                                       : button.iconPath + " " + std::to_string(button.iconSide);
    }
    // Visible windows without a name: the tooltip's and the menu's.
    int NamelessWindows() {
        int count = 0;
        for (const std::string& window : SplitLines(Run("xdotool search --onlyvisible --name ''")))
            count += !window.empty() &&
                     Run("xprop -id " + window + " WM_NAME").find("\"") == std::string::npos;
        return count;
    }

    int Launches(const std::string& part) { return LinesWith(ReadFileBytes(log_), part); }
    // Starts the marker button and waits for it: what was asked before it has been handled.
    bool MarkerHandled(int markers) {
        ClickControl(bar_, 1551);
        return WaitUntilTrue([&] { return Launches(TempPath("marker.txt")) == markers; }, 10);
    }
    void RightClick(int id) {
        const ShownControl button = Button(id);
        Run("xdotool mousemove --window " + bar_ + " " + std::to_string(button.x + button.w / 2) +
            " " + std::to_string(button.y + button.h / 2) + " click 3");
    }
    std::string Drop(int id, const std::vector<std::string>& uris, int dx = -1) {
        std::optional<ShownWindow> shown = Shown(bar_);
        const ShownControl& c = shown->controls.at(id);
        std::string command = bin_ + "/tolvex-x11-xdnd " + bar_ + " " +
                              std::to_string(c.x + (dx < 0 ? c.w / 2 : dx)) + " " +
                              std::to_string(c.y + c.h / 2);
        for (const std::string& uri : uris)
            command += " '" + uri + "'";
        return Run(command);
    }

    ScopedEnvironment environment_;
    std::string data_, log_, stamp_, bar_;
};

TEST_F(BarExtras, IconsComeFromTheUsersThemeHicolorAndPathsSizedToTheButton) {
    RunXSettings("tolvex-test");
    StartBar();
    const std::string icons = data_ + "/icons";
    EXPECT_TRUE(WaitUntilTrue([&] { return !IconLine(1542).empty(); }));
    const int side = Button(1540).h - 6; // inside the frame, a pixel to spare
    const std::string size = " " + std::to_string(side);
    EXPECT_EQ(IconLine(1540), icons + "/tolvex-test/scalable/apps/red-app.svg" + size);
    EXPECT_EQ(IconLine(1541), icons + "/hicolor/16x16/apps/green-app.png" + size)
        << "hicolor after the theme and its parents, at the nearest size";
    EXPECT_EQ(IconLine(1544), icons + "/tolvex-parent/16x16/apps/yellow-app.png" + size)
        << "the theme's parent";
    EXPECT_EQ(IconLine(1542), TempPath("blue.png") + size);
    EXPECT_EQ(IconLine(1543), "") << "a missing icon shows the label alone";
    EXPECT_NE(HostErrors().find("no icon \"no-such-icon\""), std::string::npos) << HostErrors();
    EXPECT_EQ(ControlText(bar_, 1543), "Missing");

    Screenshot(bar_, "bar-icons");
    const std::string shot = ArtifactDirectory() + "/bar-icons.png";
    const int square = side * side;
    EXPECT_GE(PixelsOf(shot, 1540, "#FF0000"), square) << "the SVG drawn in button 1";
    EXPECT_GE(PixelsOf(shot, 1541, "#00FF00"), square) << "the 16 pixel PNG in button 2";
    EXPECT_EQ(PixelsOf(shot, 1541, "#FF00FF"), 0) << "the 48 pixel one is farther";
    EXPECT_GE(PixelsOf(shot, 1542, "#0000FF"), square) << "the PNG by path in button 3";
    EXPECT_GE(PixelsOf(shot, 1544, "#FFFF00"), square) << "the parent's PNG in button 5";
    for (const char* colour : {"#FF0000", "#00FF00", "#0000FF"})
        EXPECT_EQ(PixelsOf(shot, 1543, colour), 0) << colour << " in the button without icon";
    EXPECT_TRUE(HostErrors().find("clipped") == std::string::npos) << HostErrors();

    // The drawn SVG is kept for the next start; once the file changes it is drawn anew.
    EXPECT_EQ(DirectoryEntries(TempPath("cache") + "/tolvex/icons").size(), 1u);
    StopHost();
    WriteFileBytes(icons + "/tolvex-test/scalable/apps/red-app.svg", SquareSvg("#00ffff"));
    StartHost({"--exec-log", log_});
    bar_ = FindWindow("^Tolvex$");
    EXPECT_TRUE(WaitUntilTrue([&] { return !IconLine(1540).empty(); }));
    Screenshot(bar_, "bar-icons-changed");
    EXPECT_GE(PixelsOf(ArtifactDirectory() + "/bar-icons-changed.png", 1540, "#00FFFF"), square)
        << "the changed file";
}

// A 192 dpi desktop has a screen to match, on which the bar is seen whole.
class BarExtrasHighDpi : public BarExtras {
  protected:
    BarExtrasHighDpi() {
        screen_ = "2560x2048x24";
        serverOptions_ = {"-dpi", "192"};
    }
};

// Without XSETTINGS the desktop's own setting names the theme; icons follow the DPI.
TEST_F(BarExtrasHighDpi, WithoutXSettingsTheDesktopsSettingNamesTheThemeAndIconsFollowTheDpi) {
    WriteFileBytes(TempPath("config") + "/gtk-3.0/settings.ini",
                   "[Settings]\ngtk-icon-theme-name=tolvex-test\n");
    StartBar();
    EXPECT_TRUE(WaitUntilTrue([&] { return !IconLine(1540).empty(); }));
    const int side = Button(1540).h - 6;
    EXPECT_GE(side, 26) << "twice the size of a 96 dpi desktop's";
    EXPECT_EQ(IconLine(1540),
              data_ + "/icons/tolvex-test/scalable/apps/red-app.svg " + std::to_string(side));
    Screenshot(bar_, "bar-icons-192dpi");
    const std::string shot = ArtifactDirectory() + "/bar-icons-192dpi.png";
    EXPECT_GE(PixelsOf(shot, 1540, "#FF0000"), side * side);
    EXPECT_GE(PixelsOf(shot, 1541, "#FF00FF"), side * side) << "now the 48 pixel one is nearer";
}

TEST_F(BarExtras, TooltipsSayProgramModeAndHotkeyAndTheRightClickOpensTheMenu) {
    StartBar();
    EXPECT_TRUE(WaitUntilTrue([&] { return !Button(1540).tooltip.empty(); }));
    EXPECT_EQ(Button(1540).tooltip, "Program: " + stamp_ + "\nArguments: Fixed Args: " +
                                        TempPath("red.txt") + "\nHotkey: Ctl F9");
    EXPECT_EQ(Button(1541).tooltip, "Program: " + stamp_ + "\nArguments: No Args\nHotkey: None");
    EXPECT_EQ(Button(1544).tooltip, "") << "a Blank button has no tooltip";

    // Hovering shows it in a window of its own.
    const int before = NamelessWindows();
    const ShownControl red = Button(1540);
    Run("xdotool mousemove --window " + bar_ + " " + std::to_string(red.x + red.w / 2) + " " +
        std::to_string(red.y + red.h / 2));
    EXPECT_TRUE(WaitUntilTrue([&] { return NamelessWindows() == before + 1; }))
        << "no tooltip window appeared";
    Run("import -window root '" + ArtifactDirectory() + "/bar-tooltip.png'");

    // The menu: Start, Configure..., the hotkey greyed.
    Run("xdotool click 3");
    EXPECT_TRUE(WaitUntilTrue([&] { return !Button(1540).menu.empty(); }));
    using Lines = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(Button(1540).menu,
              (Lines{{"Start", true}, {"Configure\u2026", true}, {"Hotkey: Ctl F9", false}}));
    Run("import -window root '" + ArtifactDirectory() + "/bar-menu.png'");
    Run("xdotool key Escape");
    EXPECT_TRUE(WaitUntilTrue([&] { return Button(1540).menu.empty(); }));
    ASSERT_TRUE(MarkerHandled(1));
    EXPECT_EQ(Launches(TempPath("red.txt")), 0) << "Escape chose nothing";

    RightClick(1540);
    ASSERT_TRUE(WaitUntilTrue([&] { return !Button(1540).menu.empty(); }));
    Run("xdotool key Down Return");
    EXPECT_TRUE(WaitUntilTrue([&] { return Launches(TempPath("red.txt")) == 1; }, 10))
        << "Start did not start the button";

    // A middle click does nothing.
    Run("xdotool click 2");
    ASSERT_TRUE(MarkerHandled(2));
    EXPECT_EQ(Launches(TempPath("red.txt")), 1) << "the middle button started the program";

    // Configure...: the configuration dialog on this panel and button.
    ClickControl(bar_, 1541, -1, -1);
    ASSERT_TRUE(WaitUntilTrue([&] { return Launches(stamp_ + " ") >= 1; }, 10));
    RightClick(1541);
    ASSERT_TRUE(WaitUntilTrue([&] { return !Button(1541).menu.empty(); }));
    Run("xdotool key Down Down Return");
    std::string config = WaitForWindow("^Config panel");
    ASSERT_FALSE(config.empty()) << "Configure... opened no dialog";
    EXPECT_TRUE(
        WaitUntilTrue([&] { return Shown(config) && Shown(config)->controls[401].checked; }));
    EXPECT_EQ(ControlText(config, 434), "Green");
    EXPECT_EQ(ControlText(config, 435), stamp_);
    ClickControl(config, 2);
    EXPECT_TRUE(WaitForNoWindow("^Config panel"));
}

TEST_F(BarExtras, ArrowKeysMoveTheFocusAmongTheButtonsAndEnterOrSpaceStartsOne) {
    StartBar();
    auto focused = [&] {
        std::optional<ShownWindow> shown = Shown(bar_);
        for (const auto& [id, control] : shown ? shown->controls : std::map<int, ShownControl>{})
            if (control.focused)
                return id;
        return 0;
    };
    ClickControl(bar_, 116); // the panel name: the pointer over the bar, no button pressed
    ASSERT_TRUE(WaitUntilTrue([&] { return focused() == 1537; })) << focused();
    struct Step {
        const char* key;
        int to;
    } steps[] = {{"Right", 1540}, {"Right", 1541}, {"Down", 1547},  {"Left", 1546}, {"Up", 1540},
                 {"Up", 1537},    {"Left", 1551},  {"Right", 1537}, {"Down", 1540}};
    for (const Step& step : steps) {
        Run(std::string("xdotool key ") + step.key);
        EXPECT_TRUE(WaitUntilTrue([&] { return focused() == step.to; }))
            << step.key << " should go to " << step.to << ", focus on " << focused();
    }
    Run("xdotool key Return");
    EXPECT_TRUE(WaitUntilTrue([&] { return Launches(TempPath("red.txt")) == 1; }, 10));
    Run("xdotool key space");
    EXPECT_TRUE(WaitUntilTrue([&] { return Launches(TempPath("red.txt")) == 2; }, 10));
}

TEST_F(BarExtras, DroppedFilesStartTheProgramAndADroppedDesktopEntryProgramsTheButton) {
    StartBar();
    const std::string blanks = TempPath("two words.txt"), accented = TempPath("grüße.txt");
    WriteFileBytes(blanks, "");
    WriteFileBytes(accented, "");
    auto uri = [](const std::string& path) {
        std::string out = "file://";
        for (unsigned char c : path)
            out +=
                std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_'
                    ? std::string(1, char(c))
                    : (std::ostringstream() << "%" << std::hex << std::uppercase << int(c)).str();
        return out;
    };
    // Fixed Args: the fixed arguments, then every file in quotes, whatever it holds.
    EXPECT_EQ(Drop(1540, {uri(blanks), uri(accented)}), "finished accepted\n");
    EXPECT_TRUE(WaitUntilTrue(
        [&] {
            return ReadFileBytes(log_).find(stamp_ + " " + TempPath("red.txt") + " \"" + blanks +
                                            "\" \"" + accented + "\"\n") != std::string::npos;
        },
        10))
        << ReadFileBytes(log_);
    // No Args: the program and the file; the file reaches it as one argument.
    EXPECT_EQ(Drop(1541, {uri(blanks)}), "finished accepted\n");
    EXPECT_TRUE(WaitUntilTrue(
        [&] {
            return ReadFileBytes(log_).find(stamp_ + " \"" + blanks + "\"\n") != std::string::npos;
        },
        10));

    // Files on a Blank button, a name no command line can carry, links that are no file here:
    // nothing starts, and each is said in one line.
    const std::string quoted = TempPath("say \"hi\".txt");
    WriteFileBytes(quoted, "");
    EXPECT_EQ(Drop(1544, {uri(blanks)}), "finished accepted\n");
    EXPECT_EQ(Drop(1541, {uri(quoted)}), "finished accepted\n");
    EXPECT_EQ(Drop(1541, {"https://example.org/page"}), "finished refused\n");
    // A file URI of another machine (a drag from a remote X client) names no file here.
    EXPECT_EQ(Drop(1541, {"file://elsewhere.invalid" + uri(blanks).substr(7)}),
              "finished refused\n");
    ASSERT_TRUE(MarkerHandled(1));
    EXPECT_EQ(Launches(quoted), 0);
    EXPECT_EQ(Occurrences(ReadFileBytes(log_), "\n"), 3) << ReadFileBytes(log_);
    const std::string errors = HostErrors();
    EXPECT_NE(errors.find("files dropped on button 5 of panel 1 start nothing: it is Blank"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("holds a double quote"), std::string::npos) << errors;
    EXPECT_NE(errors.find("only local files"), std::string::npos) << errors;
    EXPECT_EQ(Drop(176, {uri(blanks)}), "refused at position\n") << "the arrows take no drops";

    // A desktop entry dropped on a Blank button programs it; the bar shows it at once.
    const std::string entry = TempPath("notes.desktop");
    WriteFileBytes(entry, "[Desktop Entry]\nType=Application\nName=Notebook Pro\nIcon=green-app\n"
                          "Exec=" +
                              stamp_ + " " + TempPath("notes.txt") + " %F\n");
    EXPECT_EQ(Drop(1545, {uri(entry)}), "finished accepted\n");
    EXPECT_TRUE(WaitForText(bar_, 1545, "Notebook")) << "cut to 9 characters, no blank at the end";
    EXPECT_TRUE(WaitUntilTrue([&] { return !IconLine(1545).empty(); }));
    const std::string settings = ReadSettings();
    for (const std::string& line :
         std::vector<std::string>{"button6=Notebook", "cmd6=" + stamp_,
                                  "arg6=" + TempPath("notes.txt"), "sarg6=3", "icon6=green-app"})
        EXPECT_NE(settings.find(line + "\n"), std::string::npos) << line << "\n" << settings;
    ClickControl(bar_, 1545);
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(TempPath("notes.txt")) == 1; }, 10));
    // Files dropped on it are added after its fixed arguments, as its %F asked for them.
    EXPECT_EQ(Drop(1545, {uri(accented)}), "finished accepted\n");
    EXPECT_TRUE(WaitUntilTrue([&] { return CountLines(TempPath("notes.txt")) == 2; }, 10));
    EXPECT_NE(
        ReadFileBytes(log_).find(stamp_ + " " + TempPath("notes.txt") + " \"" + accented + "\"\n"),
        std::string::npos)
        << ReadFileBytes(log_);
}

} // namespace
} // namespace x11test
