// The launcher: the bar's buttons start their programs here, with the arguments of their
// modes. Below, the pieces its files share.
#pragma once

#include "core/state.h"

// Starts the program of button controlId - BUTTON_NUMBER_BASE of currentPanel.
int LaunchButton(HWND bar, WORD controlId);

enum {
    HOST_DIRECTORY_SIZE = 127, // at most 126 characters from the host's edit control
    COMPOSED_PATH_SIZE = HOST_DIRECTORY_SIZE + KEY_BUFFER_SIZE, // directory, '\', item
};

// Source Args: false when the launch cannot go on (no memory, or the library was
// finished while the source files dialog was open).
bool AddHostFiles(void);
bool AddChosenFiles(HWND bar);

// Tells the user, without a word, that some files were left off the command line.
void SignalFilesLeftOut(void);
