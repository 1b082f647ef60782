// Waits for a positive sign, polling: what every test uses instead of a fixed sleep.
#pragma once

#include <functional>

// Waits until done() holds, polling; false after the time.
bool WaitUntilTrue(const std::function<bool()>& done, double seconds = 10);
