/*
 * Searches the whole text for either sanitizer's marker and shows all of it on a match.
 */
#include "tests/support/sanitizer_report.h"

#include <gtest/gtest.h>

void ExpectNoSanitizerReport(const std::string& errors) {
    for (const char* fault : {"ERROR: AddressSanitizer", "runtime error:"})
        EXPECT_EQ(errors.find(fault), std::string::npos) << errors;
}
