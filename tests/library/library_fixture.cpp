/*
 * Gives each test its own Windows directory, drive c: and exec log in a temporary folder, then
 * loads the library anew. The paths go into environment variables before Restart, so that the new
 * platform and library find them. A test writes its files first; StartBar then makes the host
 * window, starts the input if need be and opens the bar, and RunInput runs the message loop. A
 * test with several rounds calls Restart between them.
 */
#include "tests/library/library_fixture.h"

#include "platform/headless/headless.h"
#include "platform/kernel/profile.h"
#include "platform/user/reset.h"
#include "tests/support/message_loop.h"

#include <cstdlib>
#include <filesystem>

namespace {

int g_barClosed = 0;

BOOL TestHostProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && wParam == 200) {
        ++g_barClosed;
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

// The list has no LBS_SORT, so items keep the order in which they were added and the indexes given
// to SetHostFiles fit.
const DialogItemTemplate TEST_HOST_ITEMS[] = {
    {101, CC_EDIT, "", 6, 6, 188, 12, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER},
    {102, CC_LISTBOX, "", 6, 22, 188, 110,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | LBS_NOTIFY | LBS_MULTIPLESEL},
};

const DialogTemplate TEST_HOST = {
    "HOST", 1, "Test host",     0, 0, 200, 140, WS_POPUP | WS_VISIBLE | WS_CAPTION,
    "Helv", 8, TEST_HOST_ITEMS, 2,
};

} // namespace

void LibraryTest::SetUp() {
    directory_ = std::make_unique<TemporaryWindowsDirectory>("tolvex-library");
    root_ = directory_->Root();
    windir_ = directory_->Windows();
    disk_ = root_ + "/disk";
    std::filesystem::create_directories(disk_);
    setenv("TOLVEX_DRIVES", ("c=" + disk_).c_str(), 1);
    setenv("TOLVEX_EXEC_LOG", (root_ + "/exec.log").c_str(), 1);
    Restart();
}

void LibraryTest::Restart() {
    g_barClosed = 0;
    host_ = 0;
    ForgetInput();
    instance_ = StartFreshLibrary();
    // In 16-bit Windows a value below 32 is a load error, not an instance.
    ASSERT_GE(instance_, 32);
}

void LibraryTest::TearDown() {
    // The library goes first, while the directory it works in still exists.
    ForgetLibrary();
    directory_.reset();
}

void LibraryTest::RunInput() {
    if (!tolvex::CurrentDisplay()) {
        StartInput();
    }
    RunMessageLoop();
}

HWND LibraryTest::MakeHost() {
    if (host_ == 0) {
        host_ = CreateDialogIndirect(0, &TEST_HOST, 0, TestHostProc);
    }
    return host_;
}

void LibraryTest::SetHostFiles(const std::string& directory, const std::vector<std::string>& items,
                               const std::vector<int>& selected) {
    HWND host = MakeHost();
    SetDlgItemText(host, 101, directory.c_str());
    HWND list = GetDlgItem(host, 102);
    // Emptied first, so a second call replaces the files.
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
        SendMessage(list, LB_ADDSTRING, 0, PointerParam(item.c_str()));
    }
    for (int index : selected) {
        SendMessage(list, LB_SETSEL, 1, index);
    }
}

int LibraryTest::BarClosedCount() {
    return g_barClosed;
}

HWND LibraryTest::StartBar(bool withFileList) {
    HWND host = MakeHost();
    if (!tolvex::CurrentDisplay()) {
        StartInput();
    }
    // DOBUT returns 0 and opens no bar unless BUTIN has run.
    BUTIN(host, 0);
    return withFileList ? DOBUT(host, 101, 102) : DOBUT(host, 0, 0);
}

std::string LibraryTest::WinPath(const std::string& name) const {
    return windir_ + "/" + name;
}

std::string LibraryTest::DiskPath(const std::string& name) const {
    return disk_ + "/" + name;
}

std::string LibraryTest::ExecLog() const {
    return ReadFileBytes(root_ + "/exec.log");
}

void LibraryTest::WriteSettings(const std::string& text) const {
    WriteFileBytes(WinPath("Tolvex.ini"), text);
}
