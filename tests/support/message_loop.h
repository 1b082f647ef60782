// The message loop as a host runs it, for tests that drive the platform in their own
// process (user layer).
#pragma once

// Gets and dispatches messages until WM_QUIT: the end of the display's input, or a quit.
void RunMessageLoop();
