// Putting the platform back as a new process has it, for tests.
#include "platform/lifecycle.h"
#include "platform/message_loop.h"
#include "platform/profile.h"
#include "platform/user/input_sources.h"
#include "platform/window_table.h"

namespace tolvex {

void ResetWindowsForTests() {
    ForgetModalFrames();
    ForgetPostedMessages();
    ForgetAllWindows();
    SetFocusQuietly(0);
    SetDisplay(nullptr);
}

void ResetPlatformForTests() {
    ResetWindowsForTests();
    ResetKeyboardForTests();
    ResetModulesForTests();
    ResetMemoryForTests();
    ResetProfilesForTests();
    ResetInputSourcesForTests();
}

} // namespace tolvex
