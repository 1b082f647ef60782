// The record of a host's compositor bindings, as a killed host, a full disk or another
// program may have left it. Any bytes give only bindings whose unbind command is a line
// of the file as it stands; a second host is told the holder's pid line and never the
// lock; what is read writes back and reads again the same; bindings written are read
// back as they were.
#include "fuzz/support.h"
#include "platform/compositor/binding_record.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace tolvex::compositor;

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

std::set<std::string> Lines(const std::string& text) {
    std::set<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        lines.insert(text.substr(start, end == std::string::npos ? end : end - start));
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
}

SwayBinding MadeBinding(FuzzedDataProvider& data) {
    static const char kKeyChars[] = "abcXYZ019_";
    SwayBinding binding;
    binding.byCode = data.ConsumeBool();
    const int length = data.ConsumeIntegralInRange(1, 6);
    for (int i = 0; i < length; ++i) {
        binding.key += kKeyChars[data.ConsumeIntegralInRange<size_t>(0, sizeof kKeyChars - 2)];
    }
    binding.pressed.modifiers = data.ConsumeIntegralInRange<uint16_t>(0, 7);
    return binding;
}

void CheckRecord(const std::string& path, const std::string& text) {
    BindingRecord record;
    std::string why;
    Check(record.Take(path, &why) == BindingRecord::Taken::Held);
    const std::vector<SwayBinding> read = record.Read();
    const std::set<std::string> lines = Lines(text);
    for (const SwayBinding& binding : read) {
        Check(lines.count(UnbindCommand(binding)) == 1 && binding.pressed.key == 0);
    }

    BindingRecord second;
    std::string holder;
    Check(second.Take(path, &holder) == BindingRecord::Taken::Busy);
    const std::string firstLine = text.substr(0, text.find('\n'));
    Check(holder == (firstLine.rfind("pid ", 0) == 0 ? firstLine.substr(4) : "unknown"));

    Check(record.Write(read, &why));
    Check(record.Read() == read);
    record.Remove();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string path = fuzz::WindowsDirectory() + "/sway-ipc.sock.bindings";
    fuzz::WriteWholeFile(path, bytes, size);
    CheckRecord(path, std::string(reinterpret_cast<const char*>(bytes), size));

    FuzzedDataProvider data(bytes, size);
    std::vector<SwayBinding> written;
    const int count = data.ConsumeIntegralInRange(0, 8);
    for (int i = 0; i < count; ++i) {
        written.push_back(MadeBinding(data));
    }
    BindingRecord record;
    std::string why;
    Check(record.Take(path, &why) == BindingRecord::Taken::Held && record.Write(written, &why));
    Check(record.Read() == written);
    record.Remove();
    return 0;
}
