// Parsing and editing of profile files, keeping every byte that a write does not touch.
#include "platform/kernel/profile_document.h"

namespace tolvex {
namespace {

// A CR can only end a text when the file's last line lost the LF of its CRLF.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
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

std::string_view ValueOf(std::string_view line) {
    return Trim(line.substr(line.find('=') + 1));
}

void IndexKey(ProfileSection& section, size_t line) {
    if (std::optional<std::string_view> key = KeyOf(section.lines[line].text))
        if (!section.keys.emplace(std::string(*key), line).second)
            section.repeatsKeys = true;
}

ProfileSection& AddSection(ProfileDocument& document, std::string name) {
    document.index.emplace(name, document.sections.size());
    document.sections.push_back({});
    document.sections.back().name = std::move(name);
    return document.sections.back();
}

ProfileSection* FindSection(ProfileDocument& document, std::string_view name) {
    auto it = document.index.find(name);
    return it == document.index.end() ? nullptr : &document.sections[it->second];
}

const ProfileSection* FindSection(const ProfileDocument& document, std::string_view name) {
    auto it = document.index.find(name);
    return it == document.index.end() ? nullptr : &document.sections[it->second];
}

// Where a new key goes: after the section's last line that is neither blank nor a comment.
size_t InsertionPoint(const ProfileSection& section) {
    size_t at = section.lines.size();
    while (at > 1) {
        std::string_view text = Trim(section.lines[at - 1].text);
        if (!section.lines[at - 1].removed && !text.empty() && text.front() != ';')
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

// Gives a final line its line end; a CR it ends with must stay text, not turn into a CRLF.
void EndLine(ProfileLine& line, LineEnd style) {
    if (line.end == LineEnd::None)
        line.end = !line.text.empty() && line.text.back() == '\r' ? LineEnd::CRLF : style;
}

void EndLastLine(ProfileDocument& document) {
    if (ProfileLine* last = LastLine(document))
        EndLine(*last, document.style);
}

// A value ends at its first line break, as a single-line edit control takes a pasted text.
std::string_view SingleLine(std::string_view value) {
    return value.substr(0, value.find_first_of("\r\n"));
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != text.npos;
}

} // namespace

ProfileDocument ParseProfile(std::string_view bytes) {
    ProfileDocument document;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        document.bom = bytes.substr(0, 3);
        bytes.remove_prefix(3);
    }
    document.sections.push_back({});
    bool styleSeen = false;
    ProfileSection* current = &document.sections.back();
    while (!bytes.empty()) {
        size_t newline = bytes.find('\n');
        ProfileLine line;
        std::string_view text = bytes.substr(0, newline);
        if (newline == std::string_view::npos) {
            line.end = LineEnd::None;
            bytes = {};
        } else {
            bytes.remove_prefix(newline + 1);
            line.end = !text.empty() && text.back() == '\r' ? LineEnd::CRLF : LineEnd::LF;
            if (line.end == LineEnd::CRLF)
                text.remove_suffix(1);
            if (!styleSeen)
                document.style = line.end;
            styleSeen = true;
        }
        line.text = text;
        if (std::optional<std::string_view> name = HeaderName(text)) {
            bool first = !document.index.count(*name);
            ProfileSection& section = AddSection(document, std::string(*name));
            section.shadowed = !first;
            current = &section;
        }
        current->lines.push_back(std::move(line));
        IndexKey(*current, current->lines.size() - 1);
    }
    return document;
}

std::string SerializeProfile(const ProfileDocument& document) {
    size_t total = document.bom.size();
    for (const ProfileSection& s : document.sections)
        for (const ProfileLine& l : s.lines)
            total += l.text.size() + 2;
    std::string out;
    out.reserve(total);
    out += document.bom;
    for (const ProfileSection& s : document.sections) {
        if (s.removed)
            continue;
        for (const ProfileLine& l : s.lines) {
            if (l.removed)
                continue;
            out += l.text;
            if (l.end == LineEnd::CRLF)
                out += "\r\n";
            else if (l.end == LineEnd::LF)
                out += '\n';
        }
    }
    return out;
}

std::optional<std::string_view> ProfileValue(const ProfileDocument& document,
                                             std::string_view section, std::string_view key) {
    const ProfileSection* s = FindSection(document, section);
    if (!s)
        return std::nullopt;
    auto it = s->keys.find(key);
    if (it == s->keys.end())
        return std::nullopt;
    return ValueOf(s->lines[it->second].text);
}

bool SetProfileValue(ProfileDocument& document, std::string_view section, std::string_view key,
                     std::string_view value) {
    std::string text(SingleLine(value));
    ProfileSection* s = FindSection(document, section);
    if (!s) {
        bool separate = LastLine(document) != nullptr;
        EndLastLine(document);
        if (separate)
            document.sections.back().lines.push_back({"", document.style});
        s = &AddSection(document, std::string(section));
        s->lines.push_back({"[" + std::string(section) + "]", document.style});
    }
    auto it = s->keys.find(key);
    if (it != s->keys.end()) {
        ProfileLine& line = s->lines[it->second];
        if (ValueOf(line.text) == Trim(text))
            return false;
        // Keep the key as spelled and the blanks around "=".
        size_t valueStart = line.text.find('=') + 1;
        while (valueStart < line.text.size() && IsBlank(line.text[valueStart]))
            ++valueStart;
        line.text.resize(valueStart);
        line.text += text;
        return true;
    }
    size_t at = InsertionPoint(*s);
    if (at > 0)
        EndLine(s->lines[at - 1], document.style);
    // Only blank, comment and removed lines follow the insertion point, and no key points
    // at those: the indexes of the keys stay as they are.
    s->lines.insert(s->lines.begin() + at, {std::string(key) + "=" + text, document.style});
    s->keys.emplace(std::string(key), at);
    return true;
}

bool RemoveProfileKey(ProfileDocument& document, std::string_view section, std::string_view key) {
    ProfileSection* s = FindSection(document, section);
    if (!s)
        return false;
    auto it = s->keys.find(key);
    if (it == s->keys.end())
        return false;
    size_t removed = it->second;
    s->lines[removed].removed = true;
    s->keys.erase(it);
    // A later line of the same key now answers.
    for (size_t i = removed + 1; s->repeatsKeys && i < s->lines.size(); ++i)
        if (!s->lines[i].removed && KeyOf(s->lines[i].text) &&
            EqualsNoCase(*KeyOf(s->lines[i].text), key)) {
            s->keys.emplace(std::string(key), i);
            break;
        }
    return true;
}

bool RemoveProfileSection(ProfileDocument& document, std::string_view section) {
    auto it = document.index.find(section);
    if (it == document.index.end())
        return false;
    size_t removed = it->second;
    document.sections[removed].removed = true;
    document.index.erase(it);
    // A later section of the same name now answers, as it will once the file is read again.
    for (size_t i = removed + 1; i < document.sections.size(); ++i) {
        ProfileSection& later = document.sections[i];
        if (!later.removed && EqualsNoCase(later.name, section)) {
            later.shadowed = false;
            document.index.emplace(later.name, i);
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
    const ProfileSection* s = FindSection(document, section);
    if (!s)
        return names;
    for (size_t i = 0; i < s->lines.size(); ++i) {
        std::optional<std::string_view> key = KeyOf(s->lines[i].text);
        if (!s->lines[i].removed && key) {
            auto it = s->keys.find(*key);
            if (it != s->keys.end() && it->second == i)
                names.emplace_back(*key);
        }
    }
    return names;
}

} // namespace tolvex
