// Parts of a text: how often one stands in it or in its lines, and the text with one of
// them replaced.
#pragma once

#include <string>

// How many times part stands in text, overlapping ones too.
int Occurrences(const std::string& text, const std::string& part);

// How many lines of the text hold part.
int LinesWith(const std::string& text, const std::string& part);

// The text with the first from replaced by to; a missing from fails the test.
std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to);
