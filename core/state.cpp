// The one LibraryState of the process; static storage makes it zero at load.
#include "core/state.h"

LibraryState g_state;
