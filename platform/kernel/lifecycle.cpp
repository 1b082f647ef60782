// Ending the process with everything that must reach the disk written.
#include "platform/kernel/lifecycle.h"
#include "platform/kernel/profile.h"

#include <cstdlib>

namespace tolvex {

void PlatformExit(int status) {
    ProfileFlushBeforeExit();
    bool unsaved = ReportUnsavedProfiles() > 0;
    std::exit(unsaved && status == 0 ? kUnsavedChangesStatus : status);
}

} // namespace tolvex
