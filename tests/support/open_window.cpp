#include "tests/support/open_window.h"

#include "platform/headless/headless.h"
#include "platform/user/display.h"

#include <gtest/gtest.h>

namespace {

HWND OpenWindow(const char* templateName) {
    HWND window = tolvex::FindOpenWindow(templateName);
    EXPECT_NE(window, 0) << templateName << " is not open";
    return window;
}

} // namespace

std::string ControlText(const char* templateName, int id) {
    char text[1024] = "";
    GetDlgItemText(OpenWindow(templateName), id, text, sizeof text);
    return text;
}

std::string WindowTitle(const char* templateName) {
    char text[256] = "";
    GetWindowText(OpenWindow(templateName), text, sizeof text);
    return text;
}

UINT ControlChecked(const char* templateName, int id) {
    return IsDlgButtonChecked(OpenWindow(templateName), id);
}

size_t HeadlessBeepCount() {
    return tolvex::HeadlessBeeps().size();
}
