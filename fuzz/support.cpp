/*
 * Gives the fuzz targets a scratch folder, whole-file reads and writes, and a display that clicks
 * OK on message boxes. The folder is made on first use and shared for the rest of the process.
 * Each click raises one count, so a target compares the count before and after a call.
 */
#include "fuzz/support.h"

#include "platform/user/display.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fuzz {
namespace {

int g_answered = 0;

class AnsweringDisplay : public tolvex::Display {
  public:
    void WindowCreated(HWND) override {}
    void WindowChanged(HWND) override {}
    void WindowDestroyed(HWND) override {}
    void Beep(UINT) override {}
    // With no MSGBOX window open, the event goes back as constructed and the count stays.
    tolvex::InputEvent NextInput() override {
        tolvex::InputEvent event;
        if (HWND box = tolvex::FindOpenWindow("MSGBOX")) {
            ++g_answered;
            event.kind = tolvex::InputEvent::Kind::Click;
            event.window = box;
            event.control = IDOK;
        }
        return event;
    }
};

} // namespace

const std::string& WindowsDirectory() {
    static const std::string directory = [] {
        // On tmpfs where there is one: every flush syncs the file.
        std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm/tolvex-fuzz-XXXXXX"
                                                            : "/tmp/tolvex-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern.data());
        if (!made) {
            std::perror("mkdtemp");
            std::abort();
        }
        // The 1 replaces a value inherited from the environment.
        setenv("TOLVEX_WINDIR", made, 1);
        // mkdtemp fills in the X's in place, so made points into pattern and is copied before
        // pattern goes.
        return std::string(made);
    }();
    return directory;
}

void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool CommandLineCarries(const std::string& text) {
    // Unsigned, so UTF-8 bytes pass: 0xC3 is 195 here, but as a signed char -61, below 0x20.
    for (unsigned char c : text) {
        if (c == '"' || c == 0x7F || (c < 0x20 && c != '\t')) {
            return false;
        }
    }
    return true;
}

void InstallAnsweringDisplay() {
    tolvex::SetDisplay(std::make_unique<AnsweringDisplay>());
}

int MessageBoxesAnswered() {
    return g_answered;
}

} // namespace fuzz
