// The library's number parsers, shared with the other programs around the library.
#include "inspect.h"
#include "platform/kernel/library_numbers.h"

namespace inspect {

uint16_t ParseDecimal(const std::string& text) {
    return tolvex::LibraryDecimal(text);
}

int16_t ParsePanelCount(const std::string& text) {
    return tolvex::LibraryPanelCount(text);
}

} // namespace inspect
