/*
 * Polls a condition every 10 ms against a steady clock, testing it at least once even when the
 * time is zero.
 */
#include "tests/support/wait_until.h"

#include <chrono>
#include <thread>

bool WaitUntilTrue(const std::function<bool()>& done, double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}
