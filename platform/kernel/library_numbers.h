// The library's two number readers, for the programs around it that must read the settings
// file as the bar does: no digit check, characters as signed 8-bit codes, 16-bit sums.
#pragma once

#include <cstdint>
#include <string>

namespace tolvex {

// Hotkey keys and modifiers: up to five characters, else 0.
uint16_t LibraryDecimal(const std::string& text);
// The panel count: one or two characters, else 0.
int16_t LibraryPanelCount(const std::string& text);

} // namespace tolvex
