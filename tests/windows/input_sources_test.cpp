// Descriptors served by the message loop beside a script that has no line yet, and a quit
// asked for from one of them.
#include "platform/user/input_sources.h"
#include "windows_fixture.h"

#include <fcntl.h>
#include <unistd.h>

using namespace windows_test;

namespace {

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        read = ends[0];
        write = ends[1];
    }
    ~Pipe() {
        CloseWrite();
        if (read >= 0)
            close(read);
    }
    void Send(const std::string& text) const {
        ASSERT_EQ(::write(write, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void CloseWrite() {
        if (write >= 0)
            close(write);
        write = -1;
    }
    std::string Path() const { return "/dev/fd/" + std::to_string(read); }
};

class InputSourcesTest : public WindowsTest {
  protected:
    // The script comes from a pipe that stays open and empty unless a test writes to it.
    void StartPipedScript() {
        ASSERT_TRUE(tolvex::StartDisplay("headless", tolvex::OpenScript(script_.Path())));
    }
    Pipe script_;
    Pipe control_;
};

std::string Drain(int descriptor) {
    char buffer[64];
    ssize_t count = read(descriptor, buffer, sizeof buffer);
    return count > 0 ? std::string(buffer, static_cast<size_t>(count)) : std::string();
}

BOOL LoggingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_CLOSE) {
        Log(NameOf(dialog) + " close");
        DestroyWindow(dialog);
        return TRUE;
    }
    if (message == WM_COMMAND && wParam == IDCANCEL) {
        Log(NameOf(dialog) + " cancel");
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

TEST_F(InputSourcesTest, AWatchedDescriptorIsServedWhileTheScriptWaitsForALine) {
    StartPipedScript();
    CreateDialogIndirect(0, &kForm, 0, LoggingProc);
    static Pipe* script = &script_;
    tolvex::WatchDescriptor(
        control_.read,
        [](int descriptor, void*) {
            Log("served " + Drain(descriptor));
            // Only now does the script get its next line, and then its end.
            script->Send("close FORM\n");
            script->CloseWrite();
        },
        nullptr);
    control_.Send("go");
    RunMessageLoop();
    EXPECT_EQ(g_log, (std::vector<std::string>{"served go", "FORM close"}));
}

TEST_F(InputSourcesTest, AnUnwatchedDescriptorIsLeftAlone) {
    StartPipedScript();
    tolvex::WatchDescriptor(
        control_.read, [](int, void*) { Log("served"); }, nullptr);
    tolvex::UnwatchDescriptor(control_.read);
    control_.Send("go");
    script_.Send("close FORM\n");
    script_.CloseWrite();
    CreateDialogIndirect(0, &kForm, 0, LoggingProc);
    RunMessageLoop();
    EXPECT_EQ(g_log, (std::vector<std::string>{"FORM close"}));
    EXPECT_EQ(Drain(control_.read), "go");
}

// A quit asked for inside a message box inside a modal dialog closes both, the newest
// first, and then ends the loop although the script never ends.
TEST_F(InputSourcesTest, AQuitClosesTheOpenModalDialogsAsCancelAndEndsTheLoop) {
    StartPipedScript();
    tolvex::WatchDescriptor(
        control_.read,
        [](int descriptor, void*) {
            Drain(descriptor);
            Log("quit");
            tolvex::RequestQuit();
        },
        nullptr);
    static Pipe* control = &control_;
    DLGPROC form = [](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
        if (message == WM_INITDIALOG) {
            PostMessage(dialog, WM_USER, 0, 0);
            return TRUE;
        }
        if (message == WM_USER) {
            control->Send("q");
            Log("box " + std::to_string(MessageBox(dialog, "Sure?", "Form", MB_OK)));
            return TRUE;
        }
        return LoggingProc(dialog, message, wParam, lParam);
    };
    Log("form " + std::to_string(DialogBoxIndirect(0, &kForm, 0, form)));
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(g_log, (std::vector<std::string>{"quit", "box 1", "FORM cancel", "form 2"}));
}

} // namespace
