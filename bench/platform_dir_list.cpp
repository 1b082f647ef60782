// The cost of listing a directory into a sorted list box with DlgDirList: plain files and
// the drives-and-directories form, for directories of a few hundred to many thousand names.
#include "platform/user/display.h"
#include "platform/user/reset.h"
#include "platform/win16.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Both benchmarks pass their flags to List, which builds a Sandbox of the requested size and times
// DlgDirList filling the same list box again and again. Creating and removing the folder, platform
// and dialog stays outside the timed loop. The drive is mapped before the platform is reset and
// the dialog created.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DialogItemTemplate kItems[] = {
    {10, CC_LISTBOX, "", 4, 4, 80, 40, kChild | LBS_SORT | LBS_MULTIPLESEL},
    {11, CC_STATIC, "", 4, 50, 80, 8, kChild},
};
const DialogTemplate kDialog = {"BENCH", 0, "Bench", 0, 0, 100, 70, WS_POPUP | WS_VISIBLE,
                                "Helv",  8, kItems,  2};

BOOL Proc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

// A drive c: over a fresh folder of `files` files and a tenth as many subdirectories.
struct Sandbox {
    explicit Sandbox(int files) {
        std::string pattern = (fs::temp_directory_path() / "tolvex-dirlist-XXXXXX").string();
        root = mkdtemp(pattern.data());
        // Multiplying by 7919 scatters the order in which the names are created: with 300 files
        // the numbers run 0, 119, 238, 57. Each comes up once as long as the count is no multiple
        // of that prime.
        for (int i = 0; i < files; ++i)
            std::ofstream(root / ("file" + std::to_string(i * 7919 % files) + ".txt"));
        for (int i = 0; i < files / 10; ++i)
            fs::create_directory(root / ("dir" + std::to_string(i)));
        setenv("TOLVEX_DRIVES", ("c=" + root.string()).c_str(), 1);
        tolvex::ResetPlatformForTests();
        tolvex::StartDisplay("headless", nullptr);
        dialog = CreateDialogIndirect(0, &kDialog, 0, Proc);
    }
    ~Sandbox() {
        tolvex::ResetPlatformForTests();
        fs::remove_all(root);
    }
    fs::path root;
    HWND dialog = 0;
};

void List(benchmark::State& state, UINT attributes) {
    Sandbox sandbox(static_cast<int>(state.range(0)));
    char spec[256];
    for (auto _ : state) {
        // In the Windows API this buffer is also written to and can lose its drive and directory,
        // so the full pattern is copied in before each call.
        lstrcpy(spec, "c:\\*.*");
        DlgDirList(sandbox.dialog, spec, 10, 11, attributes);
    }
    state.counters["items"] =
        static_cast<double>(SendDlgItemMessage(sandbox.dialog, 10, LB_GETCOUNT, 0, 0));
}

void BM_DlgDirListFiles(benchmark::State& state) {
    List(state, DDL_READWRITE);
}
BENCHMARK(BM_DlgDirListFiles)->Arg(300)->Arg(3000)->Arg(30000)->Unit(benchmark::kMillisecond);

void BM_DlgDirListDirectoriesAndDrives(benchmark::State& state) {
    // DDL_EXCLUSIVE leaves out the plain files, so an argument of 3000 lists 300 directories and
    // the drives, from a folder that still holds all 3000 files.
    List(state, DDL_EXCLUSIVE | DDL_DRIVES | DDL_DIRECTORY);
}
BENCHMARK(BM_DlgDirListDirectoriesAndDrives)
    ->Arg(300)
    ->Arg(3000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
