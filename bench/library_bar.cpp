// The costs a user feels: opening the bar, a keystroke through the hotkey hook, and a
// launch from the click to WinExec.
#include "bench/bench_settings.h"
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "platform/user/display.h"
#include "platform/user/message_loop.h"
#include "platform/user/reset.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A Windows directory with a 99-panel settings file and a fitting table file, the
// library loaded and started, and a headless display without input.
class World {
  public:
    World() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvex-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        root_ = pattern;
        setenv("TOLVEX_WINDIR", root_.c_str(), 1);
        unsetenv("TOLVEX_EXEC_LOG");
        std::ofstream(root_ + "/" SETTINGS_FILE, std::ios::binary)
            << bench::PanelsOf(MAX_PANELS, "/bin/true");
        std::string table(TABLE_FILE_BYTES, '\0');
        table[0] = MAX_PANELS;
        std::ofstream(root_ + "/" TABLE_FILE, std::ios::binary) << table;
        tolvex::ResetPlatformForTests();
        g_state = LibraryState{};
        LoadLibrary("TOLVEX");
        tolvex::StartDisplay("headless", nullptr);
        BUTIN(0, 0);
    }
    ~World() {
        BUTOUT();
        tolvex::ResetPlatformForTests();
        g_state = LibraryState{};
        std::filesystem::remove_all(root_);
    }

  private:
    std::string root_;
};

void OpenBar99Panels(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        HWND bar = DOBUT(0, 0, 0);
        benchmark::DoNotOptimize(bar);
        DestroyWindow(bar);
    }
}
BENCHMARK(OpenBar99Panels)->Unit(benchmark::kMicrosecond);

// 99 panels of 12 enabled hotkeys, none matching the keystroke.
void FillNonMatchingTable(uint16_t modifiers) {
    g_state.panelCount = 99;
    for (int p = 1; p <= 99; ++p) {
        for (int b = 0; b < 12; ++b) {
            g_state.HotkeyTable[p][b] = {1, uint16_t(0x41 + b), modifiers};
        }
    }
    IndexHotkeyTable(); // as a load of the table does
}

void KeystrokeThroughHook(benchmark::State& state) {
    World world;
    FillNonMatchingTable(static_cast<uint16_t>(state.range(0)));
    for (auto _ : state) {
        tolvex::DeliverKeystroke(VK_F5, true, true);
        tolvex::DeliverKeystroke(VK_F5, false, true);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
// 0: entries without modifiers; 4: entries that need Ctrl, which is not held.
BENCHMARK(KeystrokeThroughHook)->Arg(0)->Arg(MOD_CTRL)->Unit(benchmark::kNanosecond);

// The key of button 1 in all 99 panels, each entry asking for Ctrl, which is not held.
void KeystrokeOfAKeyInEveryPanel(benchmark::State& state) {
    World world;
    FillNonMatchingTable(MOD_CTRL);
    for (auto _ : state) {
        tolvex::DeliverKeystroke('A', true, true);
        tolvex::DeliverKeystroke('A', false, true);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(KeystrokeOfAKeyInEveryPanel)->Unit(benchmark::kNanosecond);

void MatchHotkeyRelease(benchmark::State& state) {
    World world;
    FillNonMatchingTable(static_cast<uint16_t>(state.range(0)));
    for (auto _ : state) {
        HotkeyMatch match;
        benchmark::DoNotOptimize(MatchHotkey(VK_F5, static_cast<LPARAM>(0xC0000001u), &match));
    }
}
BENCHMARK(MatchHotkeyRelease)->Arg(0)->Arg(MOD_CTRL)->Unit(benchmark::kNanosecond);

// From the button's command to WinExec having started /bin/true.
void LaunchFromClick(benchmark::State& state) {
    World world;
    HWND bar = DOBUT(0, 0, 0);
    for (auto _ : state) {
        SendMessage(bar, WM_COMMAND, 1540, 0);
    }
}
BENCHMARK(LaunchFromClick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
