// The profile parser, reader and writer on any bytes as a settings file. The file writes
// back byte for byte; a write followed by a read gives the value back, leaves every other
// line and every other value as it was, and reaches the disk exactly as the parsed file
// says; reads never overrun a buffer of any size.
#include "fuzz/support.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_document.h"
#include "platform/win16.h"
#include "settings/settings_schema.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace tolvex;

namespace {

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// A written value ends at its first line break; a read trims blanks around it (and a value
// quoted by the caller keeps its quotes).
std::string ExpectedValue(std::string value) {
    value = value.substr(0, value.find_first_of("\r\n"));
    size_t first = value.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return "";
    }
    return value.substr(first, value.find_last_not_of(" \t") - first + 1);
}

std::string PickName(FuzzedDataProvider& data, const std::vector<std::string>& existing) {
    if (!existing.empty() && data.ConsumeBool()) {
        std::string name = existing[data.ConsumeIntegralInRange<size_t>(0, existing.size() - 1)];
        return data.ConsumeBool() ? LowerCopy(name) : name;
    }
    return data.ConsumeRandomLengthString(12);
}

// Lines with their line ends (LF, CR LF or a lone CR); a byte-order mark is not part of
// the first line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            end = text.size();
        } else {
            end += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
        }
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

bool SameLine(const std::string& before, const std::string& after, bool last) {
    if (before == after) {
        return true;
    }
    // The last line may gain a line end when a line is added after it.
    return last && before.find('\n') == std::string::npos &&
           (after == before + "\n" || after == before + "\r\n" || after == before + "\r");
}

// Every line of before is still in after, in order, except at most one that was replaced;
// at most three lines were added (blank, header, key).
void CheckOtherLinesKept(const std::string& before, const std::string& after) {
    if (std::getenv("FUZZ_DEBUG")) {
        std::fprintf(stderr, "BEFORE[%s]\nAFTER[%s]\n", before.c_str(), after.c_str());
    }
    std::vector<std::string> o = Lines(before), n = Lines(after);
    if (o.size() == n.size()) {
        int changed = 0;
        for (size_t i = 0; i < o.size(); ++i) {
            changed += !SameLine(o[i], n[i], i + 1 == o.size());
        }
        Check(changed <= 1);
        return;
    }
    Check(n.size() > o.size() && n.size() <= o.size() + 3);
    size_t j = 0;
    for (size_t i = 0; i < o.size(); ++i) {
        while (j < n.size() && !SameLine(o[i], n[j], i + 1 == o.size())) {
            ++j;
        }
        Check(j < n.size());
        ++j;
    }
}

void CheckOtherValuesKept(const ProfileDocument& before, const ProfileDocument& after,
                          const std::string& section, const std::string& key) {
    for (const std::string& s : ProfileSectionNames(before)) {
        for (const std::string& k : ProfileKeyNames(before, s)) {
            if (EqualsNoCase(s, section) && EqualsNoCase(k, key)) {
                continue;
            }
            if (std::getenv("FUZZ_DEBUG") &&
                ProfileValue(before, s, k) != ProfileValue(after, s, k)) {
                std::fprintf(stderr, "WROTE [%s] %s; CHANGED [%s] %s: %s -> %s\n", section.c_str(),
                             key.c_str(), s.c_str(), k.c_str(),
                             std::string(ProfileValue(before, s, k).value_or("<none>")).c_str(),
                             std::string(ProfileValue(after, s, k).value_or("<none>")).c_str());
            }
            Check(ProfileValue(before, s, k) == ProfileValue(after, s, k));
        }
    }
}

void CheckReads(const char* section, const char* key, const std::string& full) {
    for (int size : {1, 2, 3, 9, 10, 31, 128, 256}) {
        auto buffer = std::make_unique<char[]>(size_t(size));
        int got =
            GetPrivateProfileString(section, key, "<default>", buffer.get(), size, SETTINGS_FILE);
        Check(got >= 0 && got <= size - 1 && buffer[size_t(got)] == '\0');
        Check(full.compare(0, size_t(got), buffer.get(), size_t(got)) == 0);
    }
}

void FuzzFileCalls(const std::string& bytes, const std::string& section, const std::string& key,
                   const std::string& value, const std::string& expectedFile) {
    const std::string path = fuzz::WindowsDirectory() + "/" SETTINGS_FILE;
    fuzz::WriteWholeFile(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ResetProfilesForTests();
    ProfileDocument before = ParseProfile(bytes);
    std::optional<std::string_view> old = ProfileValue(before, section, key);
    CheckReads(section.c_str(), key.c_str(), old ? std::string(*old) : "<default>");
    Check(WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), SETTINGS_FILE));
    Check(ProfileFlush());
    Check(fuzz::ReadWholeFile(path) == expectedFile);
    ResetProfilesForTests();
    CheckReads(section.c_str(), key.c_str(), ExpectedValue(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* raw, size_t size) {
    FuzzedDataProvider data(raw, size);
    std::string bytes =
        data.ConsumeBytesAsString(data.ConsumeIntegralInRange<size_t>(0, data.remaining_bytes()));
    ProfileDocument document = ParseProfile(bytes);
    Check(SerializeProfile(document) == bytes);

    std::string valueText = data.ConsumeRandomLengthString(300);
    std::string value(valueText.c_str()); // the calls take C strings
    FuzzedDataProvider& pick = data;
    std::vector<std::string> sections = ProfileSectionNames(document);
    std::string section = PickName(pick, sections);
    section = section.c_str();
    std::string key = PickName(pick, ProfileKeyNames(document, section));
    key = key.c_str();
    if (!IsWritableSectionName(section) || !IsWritableKeyName(key)) {
        return 0;
    }
    ProfileDocument edited = document;
    SetProfileValue(edited, section, key, value);
    std::string written = SerializeProfile(edited);
    ProfileDocument reread = ParseProfile(written);
    Check(ProfileValue(reread, section, key) == ExpectedValue(value));
    CheckOtherLinesKept(bytes, written);
    CheckOtherValuesKept(document, reread, section, key);
    FuzzFileCalls(bytes, section, key, value, written);
    return 0;
}
