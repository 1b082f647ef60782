// The table file as the kernel reads it, kept with its path.
#include "inspect.h"
#include "platform/kernel/hotkey_table_file.h"

namespace inspect {

std::optional<TableFile> ReadTableFile(const std::string& path, std::string* error) {
    std::optional<tolvex::HotkeyTableFile> read = tolvex::ReadHotkeyTableFile(path, error);
    if (!read)
        return std::nullopt;
    return TableFile{path, read->size, read->count, read->rows};
}

} // namespace inspect
