#include "tests/support/message_loop.h"

#include "platform/win16.h"

void RunMessageLoop() {
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0))
        DispatchMessage(&msg);
}
