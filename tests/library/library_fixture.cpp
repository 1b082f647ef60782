#include "tests/library/library_fixture.h"

#include "platform/headless/headless.h"
#include "platform/kernel/profile.h"
#include "platform/user/reset.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

int g_barClosed = 0;

BOOL TestHostProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && wParam == 200) {
        ++g_barClosed;
        return TRUE;
    }
    return message == WM_INITDIALOG;
}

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
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tolvex-library-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    windir_ = root_ + "/windows";
    disk_ = root_ + "/disk";
    std::filesystem::create_directories(windir_);
    std::filesystem::create_directories(disk_);
    setenv("TOLVEX_WINDIR", windir_.c_str(), 1);
    setenv("TOLVEX_DRIVES", ("c=" + disk_).c_str(), 1);
    setenv("TOLVEX_EXEC_LOG", (root_ + "/exec.log").c_str(), 1);
    Restart();
}

void LibraryTest::Restart() {
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
    g_barClosed = 0;
    host_ = 0;
    steps_.clear();
    instance_ = LoadLibrary("TOLVEX");
    ASSERT_GE(instance_, 32);
}

void LibraryTest::TearDown() {
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
    std::filesystem::remove_all(root_);
}

void LibraryTest::Script(const std::string& lines) {
    steps_.push_back({lines, nullptr});
}

void LibraryTest::Check(std::function<void()> check) {
    steps_.push_back({"", std::move(check)});
}

void LibraryTest::StartInput() {
    std::vector<ScriptStep> steps = std::move(steps_);
    steps_.clear();
    ASSERT_TRUE(tolvex::StartDisplay("headless", MakeStepSource(std::move(steps), "library test")));
}

void LibraryTest::RunInput() {
    if (!tolvex::CurrentDisplay()) {
        StartInput();
    }
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        DispatchMessage(&msg);
    }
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
    BUTIN(host, 0);
    return withFileList ? DOBUT(host, 101, 102) : DOBUT(host, 0, 0);
}

std::string LibraryTest::WinPath(const std::string& name) const {
    return windir_ + "/" + name;
}

std::string LibraryTest::DiskPath(const std::string& name) const {
    return disk_ + "/" + name;
}

void LibraryTest::WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string LibraryTest::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool LibraryTest::Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

std::string LibraryTest::ExecLog() const {
    return ReadFile(root_ + "/exec.log");
}

std::string LibraryTest::Setting(const std::string& section, const std::string& key) const {
    char value[256];
    GetPrivateProfileString(section.c_str(), key.c_str(), "<missing>", value, sizeof value,
                            "Tolvex.ini");
    return value;
}

std::string LibraryTest::SettingsText(int count) {
    std::ostringstream text;
    text << "[butsys]\r\nusenum=" << count << "\r\n";
    for (int p = 1; p <= count; ++p) {
        text << "[user" << p << "]\r\npanel=Panel " << p << "\r\n";
        for (int n = 1; n <= 12; ++n) {
            text << "button" << n << "=L" << p << "." << n << "\r\n";
            text << "cmd" << n << "=prog" << p << "." << n << "\r\n";
            text << "arg" << n << "=arg" << p << "." << n << "\r\n";
            text << "sarg" << n << "=0\r\nbhotkey" << n << "=0\r\n";
            text << "hotkey" << n << "=0\r\nmodkey" << n << "=0\r\n";
        }
    }
    return text.str();
}

void LibraryTest::Put(std::string& text, const std::string& section, const std::string& key,
                      const std::string& value) {
    const std::string head = "[" + section + "]\r\n";
    size_t start = text.find(head);
    if (start == std::string::npos) {
        text += head + key + "=" + value + "\r\n";
        return;
    }
    start += head.size();
    size_t end = text.find("\r\n[", start);
    end = end == std::string::npos ? text.size() : end + 2;
    for (size_t at = start; at < end;) {
        size_t lineEnd = text.find("\r\n", at);
        if (text.compare(at, key.size() + 1, key + "=") == 0) {
            text.replace(at, lineEnd - at, key + "=" + value);
            return;
        }
        at = lineEnd + 2;
    }
    text.insert(end, key + "=" + value + "\r\n");
}

void LibraryTest::WriteSettings(const std::string& text) const {
    WriteFile(WinPath("Tolvex.ini"), text);
}

std::string LibraryTest::TableBytes(uint16_t count, const std::vector<Entry>& entries) {
    std::string bytes(7202, '\0');
    bytes[0] = char(count & 0xFF);
    bytes[1] = char(count >> 8);
    for (const Entry& e : entries) {
        size_t at = 2 + (size_t(e.panel) * 12 + e.button) * 6;
        const uint16_t words[] = {e.enabled, e.key, e.modifiers};
        for (uint16_t word : words) {
            bytes[at++] = char(word & 0xFF);
            bytes[at++] = char(word >> 8);
        }
    }
    return bytes;
}

std::string LibraryTest::Text(const char* templateName, int id) {
    HWND window = tolvex::FindOpenWindow(templateName);
    EXPECT_NE(window, 0) << templateName << " is not open";
    char text[1024] = "";
    GetDlgItemText(window, id, text, sizeof text);
    return text;
}

size_t LibraryTest::BeepCount() {
    return tolvex::HeadlessBeeps().size();
}

uint16_t WordAt(const std::string& bytes, size_t offset) {
    return uint16_t(uint8_t(bytes[offset]) | uint8_t(bytes[offset + 1]) << 8);
}
