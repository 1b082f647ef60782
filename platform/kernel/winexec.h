// Pieces of WinExec that other code and the fuzz targets reach.
#pragma once

#include <string>
#include <vector>

namespace tolvex {

// The words of a command line as WinExec hands them to the program: split at blanks and
// tabs, double quotes group blanks into a word and are dropped ("" is an empty word).
std::vector<std::string> SplitWords(const char* line);

} // namespace tolvex
