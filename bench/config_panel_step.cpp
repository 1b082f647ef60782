// The cost of one "Group" arrow step in the configuration dialog on a 99-panel settings
// file: the full refresh reads about forty keys of the new panel.
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "platform/user/reset.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Settings99() {
    std::ostringstream text;
    text << "[butsys]\r\nusenum=99\r\n";
    for (int p = 1; p <= 99; ++p) {
        text << "[user" << p << "]\r\npanel=Panel " << p << "\r\n";
        for (int n = 1; n <= 12; ++n) {
            text << "button" << n << "=L" << n << "\r\ncmd" << n << "=prog" << n << "\r\narg" << n
                 << "=none\r\nsarg" << n << "=0\r\nbhotkey" << n << "=1\r\nhotkey" << n << "="
                 << 64 + n << "\r\nmodkey" << n << "=4\r\n";
        }
    }
    return text.str();
}

void BM_GroupArrowStep(benchmark::State& state) {
    std::string windir = (std::filesystem::temp_directory_path() / "tolvex-bench-config").string();
    std::filesystem::create_directories(windir);
    setenv("TOLVEX_WINDIR", windir.c_str(), 1);
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
    std::ofstream(windir + "/Tolvex.ini", std::ios::binary) << Settings99();
    HINSTANCE instance = LoadLibrary("TOLVEX");
    BUTIN(0, 0);
    g_state.panelCount = 99;
    HWND dialog =
        CreateDialog(instance, "CUSTOMDLG", 0, (DLGPROC)GetProcAddress(instance, "SetCustomProc"));
    LPARAM groupBar = MAKELONG(0, GetDlgItem(dialog, 127));
    for (auto _ : state) {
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
        key = (key + 1) & 0xFF;
    }
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
}
BENCHMARK(BM_FormatHotkeyName);

} // namespace

BENCHMARK_MAIN();
