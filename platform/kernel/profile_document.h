// A parsed profile file that writes back byte for byte: every line is kept as it was read,
// and a write replaces, adds or drops whole lines only.
#pragma once

#include "platform/ascii.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolvex {

struct NoCaseHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const {
        size_t hash = 14695981039346656037ull;
        for (char c : text)
            hash = (hash ^ (unsigned char)AsciiLower(c)) * 1099511628211ull;
        return hash;
    }
};

struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

template <typename Value>
using NoCaseMap = std::unordered_map<std::string, Value, NoCaseHash, NoCaseEqual>;

enum class LineEnd : uint8_t { None, LF, CRLF };

struct ProfileLine {
    std::string text; // without its line end
    LineEnd end = LineEnd::LF;
    bool removed = false;
};

struct ProfileSection {
    std::string name;               // trimmed, as the file spells it
    std::vector<ProfileLine> lines; // lines[0] is the header, except in the preamble
    NoCaseMap<size_t> keys;         // first line of each key
    bool repeatsKeys = false;       // some key has more than one line
    bool removed = false;
    bool shadowed = false; // a later header of a name already seen: kept, never read
};

struct ProfileDocument {
    std::string bom;
    std::vector<ProfileSection> sections; // sections[0]: the lines before any header
    NoCaseMap<size_t> index;              // first section of each name
    LineEnd style = LineEnd::LF;          // for lines we add
};

ProfileDocument ParseProfile(std::string_view bytes);
std::string SerializeProfile(const ProfileDocument& document);

// The trimmed value, or nullopt when the section or the key is missing.
std::optional<std::string_view> ProfileValue(const ProfileDocument& document,
                                             std::string_view section, std::string_view key);

// Returns whether anything changed. A value is cut at its first CR or LF so that no value
// can add a line of its own.
bool SetProfileValue(ProfileDocument& document, std::string_view section, std::string_view key,
                     std::string_view value);
bool RemoveProfileKey(ProfileDocument& document, std::string_view section, std::string_view key);
bool RemoveProfileSection(ProfileDocument& document, std::string_view section);

// Names that could not be written back as themselves (a line break, "=" in a key, "]" in a
// section, or a start that reads as a comment or header).
bool IsWritableSectionName(std::string_view section);
bool IsWritableKeyName(std::string_view key);

std::vector<std::string> ProfileSectionNames(const ProfileDocument& document);
std::vector<std::string> ProfileKeyNames(const ProfileDocument& document, std::string_view section);

} // namespace tolvex
