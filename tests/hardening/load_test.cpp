// Load: 10,000 launches in a row and 1,000,000 keystrokes through the hotkey hook on the
// headless display. Memory, descriptors and child processes must not grow.
#include "platform/headless/headless.h"
#include "platform/user/display.h"
#include "tests/hardening/hardening_support.h"
#include "tests/support/message_loop.h"
#include "tests/support/own_process.h"
#include "tests/support/text_parts.h"
#include "tests/support/wait_until.h"

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Under AddressSanitizer quarantine and shadow memory make the resident size move. GCC and
// clang tell of it apart.
#if defined(__SANITIZE_ADDRESS__)
const bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const bool SANITIZED = true;
#else
const bool SANITIZED = false;
#endif
#else
const bool SANITIZED = false;
#endif

struct Usage {
    long rssKb = 0;
    int descriptors = 0;
    int children = 0; // running or not yet reaped
};

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

Usage Measure() {
    // Programs still starting or ending are given time to be reaped.
    WaitUntilTrue([] { return ChildProcessCount() == 0; });
    return {ResidentKb(), OpenDescriptorCount(), ChildProcessCount()};
}

void Report(const char* what, const Usage& warm, const Usage& end, double seconds) {
    std::printf("%s: VmRSS %ld -> %ld kB, descriptors %d -> %d, children %d -> %d, %.1f s\n", what,
                warm.rssKb, end.rssKb, warm.descriptors, end.descriptors, warm.children,
                end.children, seconds);
    std::fflush(stdout);
}

void ExpectNoGrowth(const Usage& warm, const Usage& end) {
    EXPECT_EQ(end.descriptors, warm.descriptors);
    EXPECT_EQ(end.children, 0);
    if (!SANITIZED) {
        EXPECT_LT(end.rssKb - warm.rssKb, 1024) << "resident memory grew";
    }
}

// Keystrokes as the headless display hands them out: mostly letters, now and then
// Ctrl+F5, the hotkey of button 1.
class KeystrokeSource : public tolvex::InputSource {
  public:
    KeystrokeSource(long total, long hotkeyEvery, std::function<void()> atTenth)
        : total_(total), every_(hotkeyEvery), atTenth_(std::move(atTenth)) {}
    tolvex::InputEvent Next() override {
        tolvex::InputEvent event;
        if (sent_ == total_ / 10) {
            atTenth_();
        }
        if (sent_ >= total_) {
            return event; // the end
        }
        static const WORD HOTKEY[] = {VK_CONTROL, VK_F5, VK_F5, VK_CONTROL};
        static const bool HOTKEY_DOWN[] = {true, true, false, false};
        long round = sent_ / 4, step = sent_ % 4;
        event.kind = tolvex::InputEvent::Kind::Key;
        if (round % every_ == every_ - 1) {
            event.virtualKey = HOTKEY[step];
            event.down = HOTKEY_DOWN[step];
        } else {
            event.virtualKey = WORD('A' + (round % 26));
            event.down = step % 2 == 0;
        }
        ++sent_;
        return event;
    }
    long sent() const { return sent_; }

  private:
    long total_, every_, sent_ = 0;
    std::function<void()> atTenth_;
};

// Button 1 starts a program that adds a line to a file of its own: every launch is
// counted where it arrives, not only where it is asked for.
class LoadTest : public HardeningTest {
  protected:
    void SetUp() override {
        HardeningTest::SetUp();
        launches_ = root_ + "/launches";
        std::string stamp = root_ + "/stamp";
        WriteFileBytes(stamp, "#!/bin/sh\necho >> " + launches_ + "\n");
        chmod(stamp.c_str(), 0755);
        WriteFileBytes(Win("Tolvex.ini"), ReplacedOnce(LinuxSettingsTextWithEveryHotkeyKey(
                                                           3, {{1, 0, 1, VK_F5, MOD_CTRL}}),
                                                       "cmd1=prog1.1\n", "cmd1=" + stamp + "\n"));
        WriteFileBytes(Win("tl.tl"), TableFileBytes(3, {{1, 0, 1, VK_F5, MOD_CTRL}}));
        StartLibraryHere();
    }
    void OpenBar(std::unique_ptr<tolvex::InputSource> input) {
        ASSERT_TRUE(tolvex::StartDisplay("headless", std::move(input)));
        ASSERT_NE(DOBUT(0, 0, 0), 0);
    }
    // Waits until the started programs have counted that many launches.
    void ExpectLaunches(int count) {
        int counted = 0;
        EXPECT_TRUE(WaitUntilTrue([&] { return (counted = CountLines(launches_)) >= count; }, 120));
        EXPECT_EQ(counted, count) << "programs started";
    }
    std::string launches_;
};

TEST_F(LoadTest, TenThousandLaunchesInARow) {
    OpenBar(tolvex::ScriptFromText("", "launches"));
    auto launch = [] { SendMessage(g_state.barWindow, WM_COMMAND, 1540, 0); };
    for (int i = 0; i < 500; ++i) {
        launch();
    }
    Usage warm = Measure();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10000; ++i) {
        launch();
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ExpectLaunches(10500);
    Usage end = Measure();
    Report("10000 launches", warm, end, seconds);
    ExpectNoGrowth(warm, end);
}

TEST_F(LoadTest, AMillionKeystrokesThroughTheHook) {
    const long TOTAL = 1000000;
    setenv("TOLVEX_EXEC_LOG", execLog_.c_str(), 1);
    // The first tenth warms up; the rest must not grow.
    Usage warm;
    auto start = std::chrono::steady_clock::now();
    auto source = std::make_unique<KeystrokeSource>(TOTAL, 2500, [&] {
        warm = Measure();
        start = std::chrono::steady_clock::now();
    });
    KeystrokeSource* keys = source.get();
    OpenBar(std::move(source));
    RunMessageLoop();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(keys->sent(), TOTAL);
    // Every 2500th group of four keystrokes is Ctrl+F5: 100 presses of button 1.
    EXPECT_EQ(SplitLines(ExecLog()).size(), 100u);
    ExpectLaunches(100);
    Usage end = Measure();
    Report("900000 keystrokes after 100000 to warm up", warm, end, seconds);
    ExpectNoGrowth(warm, end);
}

} // namespace
