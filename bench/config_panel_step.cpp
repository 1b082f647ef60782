// The cost of one "Group" arrow step in the configuration dialog on a 99-panel settings
// file: the full refresh reads about forty keys of the new panel.
#include "bench/bench_settings.h"
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "platform/user/reset.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

void BM_GroupArrowStep(benchmark::State& state) {
    std::string windir = (std::filesystem::temp_directory_path() / "tolvex-bench-config").string();
    std::filesystem::create_directories(windir);
    setenv("TOLVEX_WINDIR", windir.c_str(), 1);
    tolvex::ResetPlatformForTests();
    // Cleared before LoadLibrary, because the library's start-up routine stores the instance in
    // g_state and a later clearing would lose it.
    g_state = LibraryState{};
    std::ofstream(windir + "/" SETTINGS_FILE, std::ios::binary)
        << bench::PanelsOf(MAX_PANELS, "prog");
    HINSTANCE instance = LoadLibrary("TOLVEX");
    BUTIN(0, 0);
    // The count is otherwise read from the file when a bar is filled; no bar is opened here, so it
    // is set by hand.
    g_state.panelCount = 99;
    HWND dialog =
        CreateDialog(instance, "CUSTOMDLG", 0, (DLGPROC)GetProcAddress(instance, "SetCustomProc"));
    // A scroll message carries its control's handle in the high word of lParam, which tells the
    // procedure which scroll bar moved.
    LPARAM groupBar = MAKELONG(0, GetDlgItem(dialog, 127));
    for (auto _ : state) {
        // SendMessage returns only after the dialog procedure has handled the step, so its work
        // falls inside the timed iteration.
        SendMessage(dialog, WM_VSCROLL, SB_LINEUP, groupBar);
    }
    state.SetItemsProcessed(state.iterations());
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
    std::filesystem::remove_all(windir);
}
BENCHMARK(BM_GroupArrowStep);

void BM_FormatHotkeyName(benchmark::State& state) {
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
    HINSTANCE instance = LoadLibrary("TOLVEX");
    BUTIN(0, 0);
    char text[48];
    uint16_t key = 0;
    for (auto _ : state) {
        FormatHotkeyName(text, key, 7, instance);
        benchmark::DoNotOptimize(text);
        // Steps through codes 0 to 255 and wraps: after 255, 256 & 0xFF gives 0.
        key = (key + 1) & 0xFF;
    }
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
}
BENCHMARK(BM_FormatHotkeyName);

} // namespace

BENCHMARK_MAIN();
