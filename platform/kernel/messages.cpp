// The program's name before each line it writes on standard error. Also linked into
// tolvex-ctl, which needs no library of the build.
#include "platform/kernel/messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>

namespace tolvex {
namespace {

std::string& Name() {
    static std::string name = program_invocation_short_name;
    return name;
}

} // namespace

void SetProgramName(std::string_view name) {
    Name() = name;
}

const std::string& ProgramName() {
    return Name();
}

void Warn(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string line = Name() + ": ";
    size_t start = line.size();
    if (length > 0) {
        line.resize(start + size_t(length) + 1);
        std::vsnprintf(line.data() + start, size_t(length) + 1, format, again);
        line.back() = '\n';
    } else {
        line += '\n';
    }
    va_end(again);
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace tolvex
