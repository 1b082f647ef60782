// What several fuzz targets share: a Windows directory of their own, a display that
// answers every message box, so that no target ever waits for input, and the rule of what
// a command line carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Creates a fresh temporary Windows directory once, points TOLVEX_WINDIR at it and
// returns its path.
const std::string& WindowsDirectory();

// Replaces the file at path with the given bytes.
void WriteWholeFile(const std::string& path, const uint8_t* data, size_t size);
std::string ReadWholeFile(const std::string& path);

// Whether a command line can carry the text as one word: no double quote, no control
// character but the tab.
bool CommandLineCarries(const std::string& text);

// Installs a display that clicks OK in every message box and otherwise ends the input.
void InstallAnsweringDisplay();
int MessageBoxesAnswered();

} // namespace fuzz
