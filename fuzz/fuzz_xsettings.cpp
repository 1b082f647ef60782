// The XSETTINGS manager's list of settings, as any program that owns the selection may
// leave it: any bytes never read past their end and give a setting's value from among
// them; a list written here in either byte order gives the first string of the name
// asked for, and cut anywhere, that value exactly when the cut leaves it whole, else "".
#include "platform/x11/xsettings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

const char* const kWanted = "Net/IconThemeName";

struct List {
    std::vector<unsigned char> bytes;
    std::string expected;
    std::optional<size_t> valueEnd; // where the expected value's last byte ends
};

void Card16(List& list, bool big, uint16_t value) {
    if (big) {
        list.bytes.insert(list.bytes.end(), {uint8_t(value >> 8), uint8_t(value)});
    } else {
        list.bytes.insert(list.bytes.end(), {uint8_t(value), uint8_t(value >> 8)});
    }
}

void Card32(List& list, bool big, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        list.bytes.push_back(uint8_t(value >> (big ? 24 - 8 * i : 8 * i)));
    }
}

void Padded(List& list, const std::string& text) {
    list.bytes.insert(list.bytes.end(), text.begin(), text.end());
    list.bytes.resize(list.bytes.size() + (4 - text.size() % 4) % 4, 0);
}

std::string Name(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0: return kWanted;
    case 1: return "Net/ThemeName";
    case 2: return std::string(kWanted) + "x";
    default: return data.ConsumeRandomLengthString(24);
    }
}

List Written(FuzzedDataProvider& data) {
    List list;
    const bool big = data.ConsumeBool();
    list.bytes = {uint8_t(big ? 1 : 0), 0, 0, 0};
    Card32(list, big, data.ConsumeIntegral<uint32_t>());
    const int count = data.ConsumeIntegralInRange(0, 8);
    Card32(list, big, uint32_t(count));
    for (int i = 0; i < count; ++i) {
        const int type = data.ConsumeIntegralInRange(0, 2);
        const std::string name = Name(data);
        list.bytes.insert(list.bytes.end(), {uint8_t(type), 0});
        Card16(list, big, uint16_t(name.size()));
        Padded(list, name);
        Card32(list, big, data.ConsumeIntegral<uint32_t>()); // the serial of its change
        if (type == 0) {
            Card32(list, big, data.ConsumeIntegral<uint32_t>());
        } else if (type == 1) {
            const std::string value = data.ConsumeRandomLengthString(40);
            Card32(list, big, uint32_t(value.size()));
            if (name == kWanted && !list.valueEnd) {
                list.expected = value;
                list.valueEnd = list.bytes.size() + value.size();
            }
            Padded(list, value);
        } else {
            for (int c = 0; c < 4; ++c) {
                Card16(list, big, data.ConsumeIntegral<uint16_t>());
            }
        }
    }
    return list;
}

bool Within(const std::string& part, const unsigned char* data, size_t size) {
    if (part.empty()) {
        return true;
    }
    const auto* begin = reinterpret_cast<const char*>(data);
    return std::search(begin, begin + size, part.begin(), part.end()) != begin + size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // The bytes as they are, in a buffer of their own size.
    std::vector<unsigned char> raw(bytes, bytes + size);
    const std::string found = tolvex::x11::XSettingsString(raw.data(), raw.size(), kWanted);
    Check(found.size() <= size && Within(found, raw.data(), raw.size()));

    FuzzedDataProvider data(bytes, size);
    const List list = Written(data);
    Check(tolvex::x11::XSettingsString(list.bytes.data(), list.bytes.size(), kWanted) ==
          list.expected);
    const size_t cut = data.ConsumeIntegralInRange<size_t>(0, list.bytes.size());
    const std::vector<unsigned char> shorter(list.bytes.begin(), list.bytes.begin() + cut);
    const bool whole = list.valueEnd && *list.valueEnd <= cut;
    Check(tolvex::x11::XSettingsString(shorter.data(), shorter.size(), kWanted) ==
          (whole ? list.expected : ""));
    return 0;
}
