// The connections' own bookkeeping, for the calls beside them.
#pragma once

#include "platform/bus/bus.h"

namespace tolvex::bus {

// Hands the message loop what the connection waits for now (its events and its
// time-out): after anything that may have queued or read messages.
void ServeLater(sd_bus* connection);

// The process is ending: handlers no longer run, so that nothing reaches back into what
// is being torn down.
bool Ending();

} // namespace tolvex::bus
