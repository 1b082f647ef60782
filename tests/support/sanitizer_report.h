// A program of the build that a test ran under the sanitizer build: its errors must hold no
// report of AddressSanitizer or UndefinedBehaviorSanitizer.
#pragma once

#include <string>

void ExpectNoSanitizerReport(const std::string& errors);
