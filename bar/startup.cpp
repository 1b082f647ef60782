// Runs when the platform loads the library: nothing but the instance is set up here.
#include "bar/bar.h"

int LibraryStartup(HINSTANCE instance) {
    g_state.instance = instance;
    return 1;
}
