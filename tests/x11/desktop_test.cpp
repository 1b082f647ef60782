// The product as a desktop citizen: what the window manager is told about its windows,
// the bar's place kept across restarts and monitors, and sizes that follow the DPI.
#include "x_session.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace x11test {
namespace {

const char kSection[] = "[Tolvex Desktop]";

class DesktopTest : public XSession {
  protected:
    std::string Property(const std::string& window, const std::string& name) const {
        return Run("xprop -id " + window + " " + name);
    }
    void SetDesktopKey(const std::string& key, const std::string& value) const {
        Run(bin_ + "/tolvex-ini --file " + WindowsDirectory() +
            "/Tolvex.ini set 'Tolvex Desktop' " + key + " " + value);
    }
    Geometry BarGeometry() const {
        std::optional<Geometry> geometry = WindowGeometry(FindWindow("^Tolvex$"));
        EXPECT_TRUE(geometry);
        return geometry.value_or(Geometry{});
    }
    // Moves the bar as a user would and waits until the place is saved.
    void MoveBar(int x, int y, const std::string& savedMonitor, int savedX, int savedY) {
        Run("xdotool windowmove " + FindWindow("^Tolvex$") + " " + std::to_string(x) + " " +
            std::to_string(y));
        std::string expected = "barmonitor=" + savedMonitor + "\nbarx=" + std::to_string(savedX) +
                               "\nbary=" + std::to_string(savedY) + "\n";
        EXPECT_TRUE(
            WaitUntilTrue([&] { return ReadSettings().find(expected) != std::string::npos; }, 10))
            << "wanted\n"
            << expected << "in\n"
            << ReadSettings();
    }
    // The bar's size at the first start, and again after Xft.dpi is set to dpi.
    std::pair<Geometry, Geometry> BarBeforeAndAfterXftDpi(int dpi) {
        StartHost();
        Geometry before = BarGeometry();
        StopHost();
        WriteFileBytes(TempPath("dpi.xrdb"), "Xft.dpi: " + std::to_string(dpi) + "\n");
        Run("xrdb -merge " + TempPath("dpi.xrdb"));
        StartHost();
        return {before, BarGeometry()};
    }
    static void ExpectTwiceAsLarge(const Geometry& large, const Geometry& small) {
        ASSERT_GT(small.w, 0);
        EXPECT_NEAR(double(large.w) / small.w, 2.0, 0.15) << large.w << " against " << small.w;
        EXPECT_NEAR(double(large.h) / small.h, 2.0, 0.2) << large.h << " against " << small.h;
    }
    void Restart() {
        StopHost();
        StartHost();
    }
};

TEST_F(DesktopTest, EveryWindowHasOurClassAndTheBarIsAUtilityWindowOwnedByTheHost) {
    StartHost();
    std::string bar = FindWindow("^Tolvex$");
    std::string host = FindWindow("^Tolvex Host$");
    ASSERT_FALSE(bar.empty());
    ASSERT_FALSE(host.empty());
    ClickControl(bar, 1537);
    std::string config = WaitForWindow("^Config panel");
    ASSERT_FALSE(config.empty());
    for (const std::string& window : {bar, host, config})
        EXPECT_NE(Property(window, "WM_CLASS").find("= \"tolvex\", \"Tolvex\""), std::string::npos)
            << Property(window, "WM_CLASS");
    EXPECT_NE(Property(bar, "_NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_UTILITY"),
              std::string::npos)
        << Property(bar, "_NET_WM_WINDOW_TYPE");
    char hexHost[32];
    std::snprintf(hexHost, sizeof hexHost, "0x%lx", std::stoul(host));
    EXPECT_NE(Property(bar, "WM_TRANSIENT_FOR").find(hexHost), std::string::npos);
    EXPECT_EQ(Property(bar, "_NET_WM_STATE").find("ABOVE"), std::string::npos)
        << "\"always on top\" is off by default";
}

// The setting is read at start and again at the next input after it changed.
TEST_F(DesktopTest, AlwaysOnTopAsksToKeepTheBarAbove) {
    WriteSettings(std::string(kSection) + "\nalwaysontop=1\n");
    StartHost();
    std::string bar = FindWindow("^Tolvex$");
    EXPECT_NE(Property(bar, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos)
        << Property(bar, "_NET_WM_STATE");

    SetDesktopKey("alwaysontop", "0");
    ClickControl(bar, 176, -1, 2); // any input: the next panel
    ASSERT_TRUE(WaitForText(bar, 178, "2"));
    EXPECT_TRUE(WaitUntilTrue([&] {
        return Property(bar, "_NET_WM_STATE").find("ABOVE") == std::string::npos;
    })) << Property(bar, "_NET_WM_STATE");
    SetDesktopKey("alwaysontop", "1");
    ClickControl(bar, 176, -1, 2);
    ASSERT_TRUE(WaitForText(bar, 178, "1"));
    EXPECT_TRUE(WaitUntilTrue(
        [&] { return Property(bar, "_NET_WM_STATE").find("ABOVE") != std::string::npos; }));
}

TEST_F(DesktopTest, AMovedBarComesBackWhereItWasLeft) {
    StartHost();
    Geometry first = BarGeometry();
    EXPECT_EQ(ReadSettings().find(kSection), std::string::npos)
        << "a place was saved before the bar moved";
    Restart();
    Geometry again = BarGeometry();
    EXPECT_EQ(again.x, first.x) << "the first start's place changed";
    EXPECT_EQ(again.y, first.y);

    MoveBar(400, 300, "screen", 400, 300);
    Restart();
    Geometry moved = BarGeometry();
    EXPECT_EQ(moved.x, 400);
    EXPECT_EQ(moved.y, 300);
    EXPECT_NE(ReadSettings().find("[user1]"), std::string::npos) << "the library's settings went";
}

// Exit right after a move, before the place would be saved on its own: it is saved on the way.
TEST_F(DesktopTest, ExitRightAfterAMoveKeepsThePlace) {
    StartHost();
    std::string bar = FindWindow("^Tolvex$");
    std::string host = FindWindow("^Tolvex Host$");
    Run("xdotool windowmove " + bar + " 500 350");
    ClickControl(host, 2); // Exit
    ASSERT_TRUE(WaitForNoWindow("^Tolvex Host$"));
    // Ended: gone, or a zombie that the test has not reaped yet.
    std::string stat = "/proc/" + std::to_string(HostPid()) + "/stat";
    EXPECT_TRUE(WaitUntilTrue(
        [&] {
            std::string state = ReadFileBytes(stat);
            return state.empty() || state.find(") Z") != std::string::npos;
        },
        10))
        << "the host did not end";
    EXPECT_NE(ReadSettings().find("barmonitor=screen\nbarx=500\nbary=350\n"), std::string::npos)
        << ReadSettings();
}

// A place off the screen (a smaller screen than before) is pulled inside it.
TEST_F(DesktopTest, ABarSavedOutsideTheScreenIsPulledInside) {
    StartHost();
    Geometry size = BarGeometry();
    StopHost();
    const std::pair<std::string, std::pair<int, int>> cases[] = {
        {"barx=5000\nbary=4000", {1280 - size.w, 1024 - size.h}},
        {"barx=-300\nbary=-20", {0, 0}},
        {"barx=100\nbary=2000", {100, 1024 - size.h}},
    };
    for (const auto& [keys, expected] : cases) {
        std::string settings = ReadSettings();
        settings = settings.substr(0, settings.find(kSection));
        WriteSettings(settings + kSection + "\nbarmonitor=screen\n" + keys + "\n");
        StartHost();
        Geometry placed = BarGeometry();
        EXPECT_TRUE(placed.x >= 0 && placed.x + placed.w <= 1280 && placed.y >= 0 &&
                    placed.y + placed.h <= 1024)
            << keys << ": at " << placed.x << "," << placed.y;
        // FLTK keeps room for a frame and a title bar at the edges of the screen.
        EXPECT_NEAR(placed.x, expected.first, 2) << keys;
        EXPECT_NEAR(placed.y, expected.second, 20) << keys;
        StopHost();
    }
}

// FLTK keeps preferences of its own; the bar neither reads nor writes them.
TEST_F(DesktopTest, NothingIsWrittenToTheToolkitsPreferenceFolder) {
    const std::string home = TempPath("home");
    std::filesystem::create_directories(home);
    const char* before = std::getenv("HOME");
    const std::string saved = before ? before : "";
    setenv("HOME", home.c_str(), 1);
    StartHost();
    ClickControl(FindWindow("^Tolvex$"), 1537); // a dialog full of widgets that ask options
    EXPECT_FALSE(WaitForWindow("^Config panel").empty());
    StopHost();
    setenv("HOME", saved.c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(home + "/.fltk")) << "~/.fltk was made";
}

class TwoMonitorTest : public DesktopTest {
  protected:
    TwoMonitorTest() { screen_ = "2560x1024x24"; }
    void SetMonitors(const std::string& left, const std::string& right) {
        Run("xrandr --delmonitor LEFT; xrandr --delmonitor RIGHT");
        Run("xrandr --setmonitor LEFT 1280/338x1024/270+" + left + "+0 screen");
        if (!right.empty())
            Run("xrandr --setmonitor RIGHT 1280/338x1024/270+" + right + "+0 none");
    }
};

TEST_F(TwoMonitorTest, TheBarComesBackOnTheMonitorWhereItWasLeft) {
    SetMonitors("0", "1280");
    ASSERT_NE(Run("xrandr --listmonitors").find("RIGHT"), std::string::npos)
        << Run("xrandr --listmonitors");
    StartHost();
    MoveBar(1500, 200, "RIGHT", 220, 200);
    Restart();
    EXPECT_EQ(BarGeometry().x, 1500);
    EXPECT_EQ(BarGeometry().y, 200);

    // The monitors change places: the bar goes with its monitor.
    StopHost();
    SetMonitors("1280", "0");
    StartHost();
    EXPECT_EQ(BarGeometry().x, 220);
    EXPECT_EQ(BarGeometry().y, 200);

    // Its monitor unplugged: the same offset on the monitor that is left.
    StopHost();
    SetMonitors("0", "");
    StartHost();
    EXPECT_EQ(BarGeometry().x, 220);
    EXPECT_EQ(BarGeometry().y, 200);
}

// Under a window manager, which may place and move windows of its own accord.
class ManagedTwoMonitorTest : public TwoMonitorTest {
  protected:
    void SetUp() override {
        TwoMonitorTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            StartWindowManager();
    }
    static constexpr char kRightPlace[] = "barmonitor=RIGHT\nbarx=220\nbary=200\n";
};

// A start without the bar's monitor puts it on the other one and forgets nothing: the place
// stays saved, and the bar goes back as soon as its monitor is there again.
TEST_F(ManagedTwoMonitorTest, ThePlaceIsKeptAcrossAStartWithoutItsMonitor) {
    SetMonitors("0", "1280");
    StartHost();
    MoveBar(1500, 200, "RIGHT", 220, 200);
    StopHost();

    SetMonitors("0", "");
    StartHost();
    EXPECT_EQ(BarGeometry().x, 220);
    EXPECT_EQ(BarGeometry().y, 200);
    Restart(); // a session that ends without the monitor
    EXPECT_NE(ReadSettings().find(kRightPlace), std::string::npos) << ReadSettings();

    SetMonitors("0", "1280");
    EXPECT_TRUE(WaitUntilTrue([&] { return BarGeometry().x == 1500; }, 10))
        << "the bar stayed at " << BarGeometry().x << " when its monitor came back";
    EXPECT_EQ(BarGeometry().y, 200);
    StopHost();
    EXPECT_NE(ReadSettings().find(kRightPlace), std::string::npos) << ReadSettings();
}

class ManagedDesktopTest : public DesktopTest {
  protected:
    void SetUp() override {
        DesktopTest::SetUp();
        if (!IsSkipped() && !HasFatalFailure())
            StartWindowManager();
    }
    // What the window manager draws around the bar: left, right, top, bottom.
    std::vector<int> FrameOfBar() const {
        std::string text = Property(FindWindow("^Tolvex$"), "_NET_FRAME_EXTENTS");
        std::vector<int> sides;
        for (size_t at = text.find('='); at != std::string::npos; at = text.find(',', at + 1))
            sides.push_back(std::atoi(text.c_str() + at + 1));
        return sides;
    }
};

// A panel keeps a strip of the screen; the bar, placed where it was saved or where a first
// start puts it, stays out of it with its title bar, and the saved place is not changed.
TEST_F(ManagedDesktopTest, TheBarIsKeptInsideTheWorkAreaOfAPanel) {
    struct Case {
        const char* edge;
        const char* saved; // the desktop section's keys, or none for a first start
    };
    const Case cases[] = {{"top", "barmonitor=screen\nbarx=100\nbary=0\n"}, {"bottom", ""}};
    const int thickness = 40;
    for (const Case& c : cases) {
        WriteSettings(*c.saved ? std::string(kSection) + "\n" + c.saved : "");
        std::string panelOut = TempPath(std::string("panel-") + c.edge + ".txt");
        int panel = Spawn(
            {bin_ + "/tolvex-x11-panel", panelOut, c.edge, std::to_string(thickness), "0", "1280"});
        ASSERT_TRUE(WaitUntilTrue([&] { return ReadFileBytes(panelOut).find("ready") == 0; }, 10))
            << TempPath("spawned.log") << ": " << ReadFileBytes(TempPath("spawned.log"));
        StartHost();
        Geometry bar = BarGeometry();
        std::vector<int> frame = FrameOfBar();
        ASSERT_EQ(frame.size(), 4u) << Property(FindWindow("^Tolvex$"), "_NET_FRAME_EXTENTS");
        int top = bar.y - frame[2], bottom = bar.y + bar.h + frame[3];
        if (std::string(c.edge) == "top") {
            EXPECT_GE(top, thickness) << "the bar's frame covers the panel";
        } else {
            EXPECT_LE(bottom, 1024 - thickness) << "the bar's frame covers the panel";
        }
        StopHost();
        if (*c.saved) {
            EXPECT_NE(ReadSettings().find(c.saved), std::string::npos) << ReadSettings();
        }
        StopProgram(panel);
    }
}

TEST_F(DesktopTest, WithXftDpi192TheBarIsTwiceAsLargeAndNoTextIsClipped) {
    auto [plain, scaled] = BarBeforeAndAfterXftDpi(192);
    ExpectTwiceAsLarge(scaled, plain);
    EXPECT_EQ(HostErrors().find("clipped"), std::string::npos) << HostErrors();
}

// Xvfb's physical size says 192 dpi; Xft.dpi, when set, wins over it.
class PhysicalDpiTest : public DesktopTest {
  protected:
    PhysicalDpiTest() { serverOptions_ = {"-dpi", "192"}; }
};

TEST_F(PhysicalDpiTest, WithoutXftDpiTheBarFollowsThePhysicalDpi) {
    auto [physical, plain] = BarBeforeAndAfterXftDpi(96);
    ExpectTwiceAsLarge(physical, plain);
}

} // namespace
} // namespace x11test
