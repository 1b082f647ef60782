// Putting the platform back as a new process has it, for tests.
#include "platform/user/reset.h"
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/platform_settings.h"
#include "platform/kernel/profile.h"
#include "platform/user/input_sources.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_table.h"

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
    ResetPlatformSettingsForTests();
    ResetInputSourcesForTests();
}

} // namespace tolvex
