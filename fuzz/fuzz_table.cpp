// The hotkey table loader on any bytes, of any length, as the table file. A file that records the
// panel count fills the table with the bytes it holds and leaves the rest as it was, with
// no message and no write; any other file brings the notice once and is written anew as
// the count and the table built from the settings file.
#include "bar/bar.h"
#include "core/tolvex.h"
#include "fuzz/support.h"
#include "hotkeys/hotkeys.h"
#include "settings/settings_schema.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char SETTINGS[] = "[butsys]\r\nusenum=3\r\n[user1]\r\nbhotkey1=1\r\nhotkey1=116\r\n"
                        "modkey1=4\r\n[user3]\r\nbhotkey12=00\r\nhotkey12=65\r\nmodkey12=7\r\n";

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

std::string TableBytes() {
    std::string bytes;
    for (const auto& row : g_state.HotkeyTable) {
        for (const HotkeyEntry& e : row) {
            for (uint16_t word : {e.enabled, e.key, e.modifiers}) {
                bytes += char(word & 0xFF);
                bytes += char(word >> 8);
            }
        }
    }
    return bytes;
}

// A recognisable table from before the load.
void FillPattern() {
    uint16_t n = 0x1357;
    for (auto& row : g_state.HotkeyTable) {
        for (HotkeyEntry& e : row) {
            e = {n, uint16_t(n + 1), uint16_t(n + 2)};
            n = uint16_t(n * 31 + 7);
        }
    }
}

void Initialise() {
    std::string path = fuzz::WindowsDirectory() + "/" SETTINGS_FILE;
    fuzz::WriteWholeFile(path, reinterpret_cast<const uint8_t*>(SETTINGS), sizeof SETTINGS - 1);
    fuzz::InstallAnsweringDisplay();
    RegisterModuleDescriptor(&TOLVEX_MODULE);
    HINSTANCE instance = LoadLibrary("TOLVEX");
    Check(instance >= 32);
    BUTIN(0, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool initialised = (Initialise(), true);
    (void)initialised;
    if (size == 0) {
        return 0;
    }
    // The last byte chooses the panel count: the file's own, to reach the fitting path,
    // or another one from 0 to 99.
    uint8_t choice = data[size - 1];
    std::string file(reinterpret_cast<const char*>(data), size - 1);
    uint16_t recorded = file.size() >= 2 ? uint16_t(uint8_t(file[0]) | uint8_t(file[1]) << 8) : 0;
    g_state.panelCount = (choice & 1) && recorded <= 99 ? recorded : uint16_t((choice >> 1) % 100);

    std::string tablePath = fuzz::WindowsDirectory() + "/" TABLE_FILE;
    fuzz::WriteWholeFile(tablePath, reinterpret_cast<const uint8_t*>(file.data()), file.size());
    FillPattern();
    std::string before = TableBytes();
    int boxes = fuzz::MessageBoxesAnswered();
    LoadHotkeyTable();

    bool fits = file.size() >= 2 && recorded == g_state.panelCount;
    std::string after = TableBytes();
    if (fits) {
        size_t held = std::min<size_t>(file.size() - 2, 7200);
        Check(after.compare(0, held, file, 2, held) == 0);
        Check(after.compare(held, std::string::npos, before, held) == 0);
        Check(fuzz::MessageBoxesAnswered() == boxes);
        Check(fuzz::ReadWholeFile(tablePath) == file);
        return 0;
    }
    Check(fuzz::MessageBoxesAnswered() == boxes + 1);
    std::string written = fuzz::ReadWholeFile(tablePath);
    Check(written.size() == 7202);
    Check(uint8_t(written[0]) == (g_state.panelCount & 0xFF) && written[1] == 0);
    Check(written.compare(2, std::string::npos, after) == 0);
    // Rows 1 to the count come from the settings file, the others stay as they were.
    for (int row = 0; row < 100; ++row) {
        bool built = row >= 1 && row <= g_state.panelCount;
        if (!built) {
            Check(after.compare(row * 72, 72, before, row * 72, 72) == 0);
        }
    }
    if (g_state.panelCount >= 1) {
        const HotkeyEntry& e = g_state.HotkeyTable[1][0];
        Check(e.enabled == 1 && e.key == 116 && e.modifiers == 4);
    }
    if (g_state.panelCount >= 3) {
        const HotkeyEntry& e = g_state.HotkeyTable[3][11];
        Check(e.enabled == 1 && e.key == 65 && e.modifiers == 7);
    }
    return 0;
}
