// The library as a new process finds it, for the groups that link the library's objects:
// the platform reset, the library's state cleared and, to start, its module loaded.
#pragma once

#include "core/core.h"
#include "core/tolvex.h"
#include "hotkeys/hotkeys.h"
#include "launch/launch.h"
#include "platform/user/reset.h"

inline void ForgetLibrary() {
    tolvex::ResetPlatformForTests();
    g_state = LibraryState{};
}

// ForgetLibrary, then LoadLibrary("TOLVEX"): the instance, 32 or more when it loaded.
inline HINSTANCE StartFreshLibrary() {
    ForgetLibrary();
    return LoadLibrary("TOLVEX");
}
