// What the host learns of the compositor process at the other end of its IPC socket:
// whether an X server is its XWayland, and its environment for reading its configuration.
#pragma once

#include "platform/compositor/sway_config.h"

#include <sys/types.h>

namespace tolvex::compositor {

// Whether the X server at the other end of serverConnection is the compositor's own (it
// listens for it, or is its child).
bool ServerOfCompositor(int serverConnection, pid_t compositor);

// Reads configuration files as they are, include paths expanded in the compositor's
// environment (its /proc entry), else in ours.
ConfigReader CompositorConfigReader(pid_t compositor);

} // namespace tolvex::compositor
