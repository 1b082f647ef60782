// Parsing and editing of profile files, keeping every byte that a write does not touch. The
// parse is one pass over the bytes read whole; no line allocates.
#include "platform/kernel/profile_document.h"

#include <algorithm>
#include <cstring>

namespace tolvex {

// Filled to three quarters at most: short probes, and a table small enough to fill fast.
void NameIndex::Reserve(size_t names) {
    size_t wanted = 16;
    while (wanted * 3 < names * 4)
        wanted *= 2;
    if (wanted <= slots_.size())
        return;
    std::vector<Entry> old = std::move(slots_);
    slots_.assign(wanted, Entry{});
    used_ = 0;
    for (const Entry& e : old)
        if (e.section != kFree && e.section != kErased)
            Insert(e.hash, e.section, e.line);
}

void NameIndex::Grow() {
    size_t live = 0;
    for (const Entry& e : slots_)
        live += e.section != kFree && e.section != kErased;
    // Sized by the live names, so that erasing and adding for a long session stays small.
    std::vector<Entry> old = std::move(slots_);
    slots_.clear();
    Reserve(std::max<size_t>(live * 2, 8));
    for (const Entry& e : old)
        if (e.section != kFree && e.section != kErased)
            Insert(e.hash, e.section, e.line);
}

void NameIndex::Insert(uint32_t hash, uint32_t section, uint32_t line) {
    if ((used_ + 1) * 4 > slots_.size() * 3)
        Grow();
    size_t mask = slots_.size() - 1;
    size_t at = hash & mask;
    while (slots_[at].section != kFree)
        at = (at + 1) & mask;
    slots_[at] = {hash, section, line};
    ++used_;
}

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

uint32_t NoCaseHash(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (char c : text)
        hash = (hash ^ (unsigned char)AsciiLower(c)) * 16777619u;
    return hash;
}

uint32_t KeyHash(uint32_t section, std::string_view key) {
    return NoCaseHash(key) ^ (section * 0x9E3779B9u);
}

std::string_view LineText(const ProfileDocument& document, const ProfileLine& line) {
    if (line.own)
        return document.ownText[line.own - 1];
    return std::string_view(document.source.data() + line.start, line.size);
}

std::optional<std::string_view> HeaderName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    return Trim(line.substr(0, line.find(']')));
}

// The key of a "key=value" line; nullopt for comments, headers and other lines.
std::optional<std::string_view> KeyOf(std::string_view line) {
    std::string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[')
        return std::nullopt;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Trim(line.substr(0, equals));
}

// KeyOf(line) == key for a key line, without cutting the line up: the key at the start
// of the line, blanks, then "=". A key with outer blanks or "=" is the key of no line.
bool IsKeyOf(std::string_view line, std::string_view key) {
    size_t at = 0;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    if (line.size() - at < key.size() || !EqualsNoCase(line.substr(at, key.size()), key))
        return false;
    at += key.size();
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    return at < line.size() && line[at] == '=' && key.find('=') == key.npos &&
           (key.empty() || (!IsBlank(key.front()) && !IsBlank(key.back())));
}

std::string_view ValueOf(std::string_view line) {
    return Trim(line.substr(line.find('=') + 1));
}

bool IsQuotedPair(std::string_view value) {
    return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

// As Windows reads name="value": the quotes are not part of the value.
std::string_view Unquoted(std::string_view value) {
    return IsQuotedPair(value) ? value.substr(1, value.size() - 2) : value;
}

int FindSection(const ProfileDocument& document, std::string_view name) {
    const NameIndex::Entry* e =
        document.sectionIndex.Find(NoCaseHash(name), [&](const NameIndex::Entry& entry) {
            return EqualsNoCase(document.sections[entry.section].name, name);
        });
    return e ? int(e->section) : -1;
}

const NameIndex::Entry* FindKey(const ProfileDocument& document, uint32_t section,
                                std::string_view key, uint32_t hash) {
    const ProfileSection& s = document.sections[section];
    return document.keyIndex.Find(hash, [&](const NameIndex::Entry& entry) {
        return entry.section == section && IsKeyOf(LineText(document, s.lines[entry.line]), key);
    });
}

const NameIndex::Entry* FindKey(const ProfileDocument& document, uint32_t section,
                                std::string_view key) {
    return FindKey(document, section, key, KeyHash(section, key));
}

void IndexKey(ProfileDocument& document, uint32_t section, uint32_t line, std::string_view key) {
    uint32_t hash = KeyHash(section, key);
    if (FindKey(document, section, key, hash))
        document.sections[section].repeatsKeys = true;
    else
        document.keyIndex.Insert(hash, section, line);
}

uint32_t AddSection(ProfileDocument& document, std::string_view name) {
    uint32_t index = uint32_t(document.sections.size());
    bool first = FindSection(document, name) < 0;
    document.sections.emplace_back();
    document.sections.back().name = name;
    document.sections.back().shadowed = !first;
    if (first)
        document.sectionIndex.Insert(NoCaseHash(name), index, 0);
    return index;
}

ProfileLine OwnLine(ProfileDocument& document, std::string text) {
    document.ownText.push_back(std::move(text));
    ProfileLine line;
    line.own = uint32_t(document.ownText.size());
    line.end = document.style;
    return line;
}

void SetOwnText(ProfileDocument& document, ProfileLine& line, std::string text) {
    if (line.own) {
        document.ownText[line.own - 1] = std::move(text);
        return;
    }
    document.ownText.push_back(std::move(text));
    line.own = uint32_t(document.ownText.size());
}

// Where a new key goes: after the section's last line that is neither blank nor a comment.
size_t InsertionPoint(const ProfileDocument& document, const ProfileSection& section) {
    size_t at = section.lines.size();
    while (at > 1) {
        const ProfileLine& line = section.lines[at - 1];
        std::string_view text = Trim(LineText(document, line));
        if (!line.removed && !text.empty() && text.front() != ';')
            break;
        --at;
    }
    return at;
}

// The last line of the document that will be written, so a line added after it can be
// given a line end first.
ProfileLine* LastLine(ProfileDocument& document) {
    for (auto s = document.sections.rbegin(); s != document.sections.rend(); ++s)
        for (auto l = s->lines.rbegin(); l != s->lines.rend(); ++l)
            if (!l->removed && !s->removed)
                return &*l;
    return nullptr;
}

// A final CR stays a line end of its own only in a file whose lines end in CR; elsewhere
// it is a CR LF that lost its LF.
void EndLastLine(ProfileDocument& document) {
    ProfileLine* last = LastLine(document);
    if (!last)
        return;
    if (last->end == LineEnd::None)
        last->end = document.style;
    else if (last->end == LineEnd::CR && document.style != LineEnd::CR)
        last->end = LineEnd::CRLF;
}

// A value ends at its first line break, as a single-line edit control takes a pasted text.
std::string_view SingleLine(std::string_view value) {
    return value.substr(0, value.find_first_of("\r\n"));
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

size_t NextOf(const std::string& bytes, size_t from, char c) {
    const void* at = std::memchr(bytes.data() + from, c, bytes.size() - from);
    return at ? size_t(static_cast<const char*>(at) - bytes.data()) : bytes.size();
}

// The line from start: where it stops, its line end, where the next one starts. LF, CR LF
// and a lone CR all end a line.
ProfileLine CutLine(const std::string& bytes, size_t start, size_t stop, size_t* next) {
    ProfileLine line;
    line.start = start;
    line.size = stop - start;
    if (stop == bytes.size()) {
        line.end = LineEnd::None;
        *next = stop;
    } else if (bytes[stop] == '\n') {
        line.end = LineEnd::LF;
        *next = stop + 1;
    } else if (stop + 1 < bytes.size() && bytes[stop + 1] == '\n') {
        line.end = LineEnd::CRLF;
        *next = stop + 2;
    } else {
        line.end = LineEnd::CR;
        *next = stop + 1;
    }
    return line;
}

void AddParsedLine(ProfileDocument& document, uint32_t& current, const ProfileLine& line) {
    std::string_view text(document.source.data() + line.start, line.size);
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    if (first < text.size() && text[first] == '[') {
        current = AddSection(document, *HeaderName(text));
    } else if (first < text.size() && text[first] != ';' && text.find('=') != text.npos) {
        IndexKey(document, current, uint32_t(document.sections[current].lines.size()),
                 *KeyOf(text));
    }
    document.sections[current].lines.push_back(line);
}

} // namespace

ProfileDocument ParseProfile(std::string bytes) {
    ProfileDocument document;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        document.bom = bytes.substr(0, 3);
    document.source = std::move(bytes);
    const std::string& source = document.source;
    document.sections.emplace_back();
    document.keyIndex.Reserve(source.size() / 14); // a key line is rarely shorter
    bool styleSeen = false;
    uint32_t current = 0;
    size_t at = document.bom.size();
    size_t nextLF = NextOf(source, at, '\n'), nextCR = NextOf(source, at, '\r');
    while (at < source.size()) {
        if (nextLF < at)
            nextLF = NextOf(source, at, '\n');
        if (nextCR < at)
            nextCR = NextOf(source, at, '\r');
        ProfileLine line = CutLine(source, at, std::min(nextLF, nextCR), &at);
        if (!styleSeen && line.end != LineEnd::None) {
            document.style = line.end;
            styleSeen = true;
        }
        AddParsedLine(document, current, line);
    }
    return document;
}

std::string SerializeProfile(const ProfileDocument& document) {
    static const std::string_view kEnds[] = {"", "\n", "\r\n", "\r"};
    size_t total = document.bom.size();
    for (const ProfileSection& s : document.sections)
        for (const ProfileLine& l : s.lines)
            total += (l.own ? document.ownText[l.own - 1].size() : l.size) + 2;
    std::string out;
    out.reserve(total);
    out += document.bom;
    for (const ProfileSection& s : document.sections) {
        if (s.removed)
            continue;
        for (const ProfileLine& l : s.lines) {
            if (l.removed)
                continue;
            out += LineText(document, l);
            out += kEnds[size_t(l.end)];
        }
    }
    return out;
}

std::optional<std::string_view> ProfileValue(const ProfileDocument& document,
                                             std::string_view section, std::string_view key) {
    int s = FindSection(document, section);
    if (s < 0)
        return std::nullopt;
    const NameIndex::Entry* e = FindKey(document, uint32_t(s), key);
    if (!e)
        return std::nullopt;
    return Unquoted(ValueOf(LineText(document, document.sections[size_t(s)].lines[e->line])));
}

bool SetProfileValue(ProfileDocument& document, std::string_view section, std::string_view key,
                     std::string_view value) {
    std::string_view single = SingleLine(value);
    std::string_view wanted = Trim(single);
    // A value that is itself quoted keeps its quotes through a read only inside another pair.
    std::string stored =
        IsQuotedPair(wanted) ? "\"" + std::string(wanted) + "\"" : std::string(single);
    int found = FindSection(document, section);
    if (found < 0) {
        bool separate = LastLine(document) != nullptr;
        EndLastLine(document);
        if (separate)
            document.sections.back().lines.push_back(OwnLine(document, ""));
        found = int(AddSection(document, section));
        ProfileLine header = OwnLine(document, "[" + std::string(section) + "]");
        document.sections.back().lines.push_back(header);
    }
    uint32_t s = uint32_t(found);
    if (const NameIndex::Entry* e = FindKey(document, s, key)) {
        ProfileLine& line = document.sections[s].lines[e->line];
        std::string_view text = LineText(document, line);
        if (Unquoted(ValueOf(text)) == wanted)
            return false;
        // Keep the key as spelled and the blanks around "=".
        size_t valueStart = text.find('=') + 1;
        while (valueStart < text.size() && IsBlank(text[valueStart]))
            ++valueStart;
        SetOwnText(document, line, std::string(text.substr(0, valueStart)) + stored);
        return true;
    }
    size_t at = InsertionPoint(document, document.sections[s]);
    if (at > 0) {
        ProfileLine& before = document.sections[s].lines[at - 1];
        if (&before == LastLine(document))
            EndLastLine(document);
        else if (before.end == LineEnd::None)
            before.end = document.style;
    }
    // Only blank, comment and removed lines follow the insertion point, and no key points
    // at those: the indexes of the keys stay as they are.
    ProfileLine line = OwnLine(document, std::string(key) + "=" + stored);
    std::vector<ProfileLine>& lines = document.sections[s].lines;
    lines.insert(lines.begin() + std::ptrdiff_t(at), line);
    document.keyIndex.Insert(KeyHash(s, key), s, uint32_t(at));
    return true;
}

bool RemoveProfileKey(ProfileDocument& document, std::string_view section, std::string_view key) {
    int found = FindSection(document, section);
    if (found < 0)
        return false;
    uint32_t s = uint32_t(found);
    const NameIndex::Entry* e = FindKey(document, s, key);
    if (!e)
        return false;
    uint32_t removed = e->line;
    ProfileSection& sec = document.sections[s];
    sec.lines[removed].removed = true;
    uint32_t hash = KeyHash(s, key);
    document.keyIndex.Erase(hash, [&](const NameIndex::Entry& entry) {
        return entry.section == s && entry.line == removed;
    });
    // A later line of the same key now answers.
    for (size_t i = removed + 1; sec.repeatsKeys && i < sec.lines.size(); ++i) {
        std::optional<std::string_view> other = KeyOf(LineText(document, sec.lines[i]));
        if (!sec.lines[i].removed && other && EqualsNoCase(*other, key)) {
            document.keyIndex.Insert(hash, s, uint32_t(i));
            break;
        }
    }
    return true;
}

bool RemoveProfileSection(ProfileDocument& document, std::string_view section) {
    int found = FindSection(document, section);
    if (found < 0)
        return false;
    uint32_t removed = uint32_t(found);
    document.sections[removed].removed = true;
    uint32_t hash = NoCaseHash(section);
    document.sectionIndex.Erase(
        hash, [&](const NameIndex::Entry& entry) { return entry.section == removed; });
    // A later section of the same name now answers, as it will once the file is read again.
    for (size_t i = removed + 1; i < document.sections.size(); ++i) {
        ProfileSection& later = document.sections[i];
        if (!later.removed && EqualsNoCase(later.name, section)) {
            later.shadowed = false;
            document.sectionIndex.Insert(hash, uint32_t(i), 0);
            break;
        }
    }
    return true;
}

bool IsWritableSectionName(std::string_view section) {
    return !HasLineBreak(section) && section.find(']') == section.npos && Trim(section) == section;
}

bool IsWritableKeyName(std::string_view key) {
    std::string_view trimmed = Trim(key);
    return !HasLineBreak(key) && key.find('=') == key.npos && trimmed == key &&
           (key.empty() || (key.front() != ';' && key.front() != '['));
}

std::vector<std::string> ProfileSectionNames(const ProfileDocument& document) {
    std::vector<std::string> names;
    for (size_t i = 1; i < document.sections.size(); ++i) {
        const ProfileSection& s = document.sections[i];
        if (!s.removed && !s.shadowed)
            names.push_back(s.name);
    }
    return names;
}

std::vector<std::string> ProfileKeyNames(const ProfileDocument& document,
                                         std::string_view section) {
    std::vector<std::string> names;
    int found = FindSection(document, section);
    if (found < 0)
        return names;
    const ProfileSection& s = document.sections[size_t(found)];
    for (size_t i = 0; i < s.lines.size(); ++i) {
        std::optional<std::string_view> key = KeyOf(LineText(document, s.lines[i]));
        if (!s.lines[i].removed && key) {
            const NameIndex::Entry* e = FindKey(document, uint32_t(found), *key);
            if (e && e->line == i)
                names.emplace_back(*key);
        }
    }
    return names;
}

} // namespace tolvex
