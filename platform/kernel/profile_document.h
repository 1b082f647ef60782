// A parsed profile file that writes back byte for byte: every line is kept as it was read,
// and a write replaces, adds or drops whole lines only. The file's bytes are kept whole and
// lines point into them; only lines written since have text of their own.
#pragma once

#include "platform/ascii.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

enum class LineEnd : uint8_t { None, LF, CRLF, CR };

struct ProfileLine {
    size_t start = 0, size = 0; // in the document's source, when the line has no text of its own
    uint32_t own = 0;           // else 1 + its index in ownText
    LineEnd end = LineEnd::LF;
    bool removed = false;
};

struct ProfileSection {
    std::string name;               // trimmed, as the file spells it
    std::vector<ProfileLine> lines; // lines[0] is the header, except in the preamble
    bool repeatsKeys = false;       // some key has more than one line
    bool removed = false;
    bool shadowed = false; // a later header of a name already seen: kept, never read
};

// Names found without regard to case by open addressing; an entry names a section and,
// for keys, a line of it. The names themselves stay in the document.
class NameIndex {
  public:
    struct Entry {
        uint32_t hash = 0;
        uint32_t section = kFree;
        uint32_t line = 0;
    };
    static constexpr uint32_t kFree = UINT32_MAX, kErased = UINT32_MAX - 1;

    void Reserve(size_t names);
    void Insert(uint32_t hash, uint32_t section, uint32_t line);
    // The entry of hash for which same(entry) holds, or null.
    template <typename Same> const Entry* Find(uint32_t hash, Same same) const {
        if (slots_.empty())
            return nullptr;
        size_t mask = slots_.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            const Entry& e = slots_[at];
            if (e.section == kFree)
                return nullptr;
            if (e.section != kErased && e.hash == hash && same(e))
                return &e;
        }
    }
    template <typename Same> bool Erase(uint32_t hash, Same same) {
        Entry* e = const_cast<Entry*>(Find(hash, same));
        if (e)
            e->section = kErased;
        return e != nullptr;
    }

  private:
    void Grow();
    std::vector<Entry> slots_;
    size_t used_ = 0; // erased entries included
};

struct ProfileDocument {
    std::string bom;
    std::string source;                   // the file's bytes after the byte-order mark
    std::vector<std::string> ownText;     // lines written since
    std::vector<ProfileSection> sections; // sections[0]: the lines before any header
    NameIndex sectionIndex;               // first section of each name
    NameIndex keyIndex;                   // first line of each key in its section
    LineEnd style = LineEnd::LF;          // for lines we add
};

ProfileDocument ParseProfile(std::string bytes);
std::string SerializeProfile(const ProfileDocument& document);

// The trimmed value without the double quotes that enclose it, or nullopt when the section
// or the key is missing.
std::optional<std::string_view> ProfileValue(const ProfileDocument& document,
                                             std::string_view section, std::string_view key);

// Returns whether anything changed. A value is cut at its first CR or LF so that no value
// can add a line of its own, and quoted when a read would take its own quotes away.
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
