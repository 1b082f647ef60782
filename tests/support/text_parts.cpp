/*
 * Counts and replaces plain substrings for test checks.
 */
#include "tests/support/text_parts.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    // Moves on by one character, not by the part's length: "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

int LinesWith(const std::string& text, const std::string& part) {
    int count = 0;
    for (const std::string& line : SplitLines(text))
        count += line.find(part) != std::string::npos;
    return count;
}

std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to) {
    size_t at = text.find(from);
    // EXPECT_NE records the failure but carries on, so the next line must avoid replace at npos,
    // which would throw.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}
