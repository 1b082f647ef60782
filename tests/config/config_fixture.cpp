#include "tests/config/config_fixture.h"

#include "platform/headless/headless.h"
#include "platform/kernel/profile.h"
#include "platform/user/reset.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

// The script interpreter reads its lines from here; a check runs when the script asks for
// the line after the ones queued before it, that is once every message of the actions
// before it has been delivered.
class StepBuffer : public std::streambuf {
  public:
    struct Step {
        std::string script;
        std::function<void()> check;
    };
    void Load(std::vector<Step> steps) {
        steps_ = std::move(steps);
        next_ = 0;
        setg(nullptr, nullptr, nullptr);
    }

  protected:
    int_type underflow() override {
        while (next_ < steps_.size()) {
            Step& step = steps_[next_++];
            if (step.check) {
                step.check();
                continue;
            }
            current_ = step.script + "\n";
            setg(current_.data(), current_.data(), current_.data() + current_.size());
            return traits_type::to_int_type(current_[0]);
        }
        return traits_type::eof();
    }

  private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::string current_;
};

StepBuffer g_steps;
std::streambuf* g_standardInput = nullptr;

} // namespace

void ConfigTest::SetUp() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "tolvex-config-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    windir_ = pattern;
    setenv("TOLVEX_WINDIR", windir_.c_str(), 1);
    unsetenv("TOLVEX_EXEC_LOG");
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
    instance_ = LoadLibrary("TOLVEX");
    ASSERT_GE(instance_, 32);
}

void ConfigTest::TearDown() {
    if (g_standardInput) {
        std::cin.rdbuf(g_standardInput);
        g_standardInput = nullptr;
    }
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
    std::filesystem::remove_all(windir_);
}

void ConfigTest::Script(const std::string& lines) {
    steps_.push_back({lines, nullptr});
}

void ConfigTest::Check(std::function<void()> check) {
    steps_.push_back({"", std::move(check)});
}

// The script reads standard input, which is this test's steps.
void ConfigTest::StartInput() {
    std::vector<StepBuffer::Step> steps;
    for (Step& step : steps_) {
        steps.push_back({step.script, step.check});
    }
    steps_.clear();
    g_steps.Load(std::move(steps));
    if (!g_standardInput) {
        g_standardInput = std::cin.rdbuf(&g_steps);
    }
    std::cin.clear();
    ASSERT_TRUE(tolvex::StartDisplay("headless", tolvex::OpenScript("-")));
}

std::string ConfigTest::WinPath(const std::string& name) const {
    return windir_ + "/" + name;
}

void ConfigTest::WriteFile(const std::string& name, const std::string& text) const {
    std::ofstream(WinPath(name), std::ios::binary) << text;
}

std::string ConfigTest::ReadFile(const std::string& name) const {
    std::ifstream in(WinPath(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<uint8_t> ConfigTest::ReadBytes(const std::string& name) const {
    std::string text = ReadFile(name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void ConfigTest::WriteTableFile(uint16_t count, size_t size) const {
    std::string bytes(size, '\0');
    bytes[0] = char(count & 0xFF);
    bytes[1] = char(count >> 8);
    WriteFile("tl.tl", bytes);
}

std::string ConfigTest::Setting(const std::string& section, const std::string& key) const {
    char value[256];
    GetPrivateProfileString(section.c_str(), key.c_str(), "<missing>", value, sizeof value,
                            "Tolvex.ini");
    return value;
}

void ConfigTest::FlushAndForgetProfiles() {
    EXPECT_TRUE(tolvex::ProfileFlush());
    tolvex::ResetProfilesForTests();
}

std::string ConfigTest::SettingsText(int count) {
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

static size_t KeyLine(const std::string& text, const std::string& section, const std::string& key) {
    size_t head = text.find("[" + section + "]\r\n");
    if (head == std::string::npos) {
        return std::string::npos;
    }
    size_t end = text.find("\r\n[", head + 1);
    size_t at = text.find("\r\n" + key + "=", head);
    return at < end ? at + 2 : std::string::npos;
}

void ConfigTest::Put(std::string& text, const std::string& section, const std::string& key,
                     const std::string& value) {
    size_t at = KeyLine(text, section, key);
    if (at == std::string::npos) {
        size_t head = text.find("[" + section + "]\r\n");
        if (head == std::string::npos) {
            text += "[" + section + "]\r\n" + key + "=" + value + "\r\n";
        } else {
            text.insert(head + section.size() + 4, key + "=" + value + "\r\n");
        }
        return;
    }
    size_t end = text.find("\r\n", at);
    text.replace(at, end - at, key + "=" + value);
}

void ConfigTest::Drop(std::string& text, const std::string& section, const std::string& key) {
    size_t at = KeyLine(text, section, key);
    if (at != std::string::npos) {
        text.erase(at, text.find("\r\n", at) + 2 - at);
    }
}

void ConfigTest::EditByHand(const std::string& text) const {
    WriteFile("Tolvex.ini.edit", text);
    std::filesystem::rename(WinPath("Tolvex.ini.edit"), WinPath("Tolvex.ini"));
}

void ConfigTest::StartLibrary(const std::string& settings, uint16_t count) {
    WriteFile("Tolvex.ini", settings);
    WriteTableFile(count);
    BUTIN(0, 0);
    g_state.panelCount = count;
    LoadHotkeyTable();
}

int ConfigTest::RunConfigDialog() {
    StartInput();
    DLGPROC proc = (DLGPROC)GetProcAddress(instance_, "SetCustomProc");
    return DialogBox(instance_, "CUSTOMDLG", 0, proc);
}

static HWND Control(const char* templateName, int id) {
    HWND dialog = tolvex::FindOpenWindow(templateName);
    EXPECT_NE(dialog, 0) << templateName << " is not open";
    return GetDlgItem(dialog, id);
}

std::string ConfigTest::Text(const char* templateName, int id) {
    char text[256] = "";
    GetWindowText(Control(templateName, id), text, sizeof text);
    return text;
}

std::string ConfigTest::Title(const char* templateName) {
    char text[256] = "";
    GetWindowText(tolvex::FindOpenWindow(templateName), text, sizeof text);
    return text;
}

UINT ConfigTest::Checked(const char* templateName, int id) {
    HWND dialog = tolvex::FindOpenWindow(templateName);
    EXPECT_NE(dialog, 0) << templateName << " is not open";
    return IsDlgButtonChecked(dialog, id);
}

uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint16_t(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

size_t ConfigTest::BeepCount() {
    return tolvex::HeadlessBeeps().size();
}
