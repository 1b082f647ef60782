// GetPrivateProfileString and WritePrivateProfileString over the profile cache.
#include "platform/kernel/profile_cache.h"
#include "platform/kernel/utf8.h"
#include "platform/win16.h"

#include <algorithm>
#include <cstring>

namespace {

int CopyCut(std::string_view text, LPSTR buffer, int size) {
    size_t length = tolvex::CutBetweenCharacters(text, size_t(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return int(length);
}

// Names one after another, each ending in a zero, the list in one more; cut to fit.
int CopyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
    std::string joined;
    for (const std::string& name : names)
        joined.append(name).push_back('\0');
    if (joined.size() + 1 <= size_t(size)) {
        std::memcpy(buffer, joined.data(), joined.size());
        buffer[joined.size()] = '\0';
        return int(joined.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, joined.data(), size_t(size - 2));
    buffer[size - 2] = buffer[size - 1] = '\0';
    return size - 2;
}

// As Windows reads it: "default  " gives "default".
std::string_view DefaultText(LPCSTR defaultText) {
    std::string_view text = defaultText ? defaultText : "";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

extern "C" {

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, int size,
                            LPCSTR fileName) {
    if (!buffer || size <= 0)
        return 0;
    if (!fileName)
        return CopyCut(DefaultText(defaultText), buffer, size);
    const tolvex::ProfileDocument& document =
        tolvex::ProfileContent(tolvex::CachedProfileFor(fileName));
    if (!section)
        return CopyList(tolvex::ProfileSectionNames(document), buffer, size);
    if (!key)
        return CopyList(tolvex::ProfileKeyNames(document, section), buffer, size);
    std::optional<std::string_view> value = tolvex::ProfileValue(document, section, key);
    return CopyCut(value ? *value : DefaultText(defaultText), buffer, size);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    using tolvex::ProfileEdit;
    if (!fileName || !*fileName)
        return FALSE;
    if (!section && !key && !value) // how programs ask for their changes on disk now
        return tolvex::FlushProfile(fileName, nullptr);
    if (!section || !tolvex::IsWritableSectionName(section))
        return FALSE;
    if (key && !tolvex::IsWritableKeyName(key))
        return FALSE;
    tolvex::CachedProfile& profile = tolvex::CachedProfileFor(fileName);
    if (tolvex::ProfilePath(profile).empty())
        return FALSE; // a drive that is not mapped
    ProfileEdit edit = !key     ? ProfileEdit::RemoveSection
                       : !value ? ProfileEdit::RemoveKey
                                : ProfileEdit::Set;
    // A change that cannot reach the file now is kept and tried again at every flush, so
    // it is saved once the file can be written; FALSE says it is not there yet. Only a file
    // that exists but cannot be read is never written over: its change lives in memory.
    bool readable = tolvex::ProfileReadable(profile);
    bool writable = readable && tolvex::ProfileWriteProblem(profile).empty();
    tolvex::EditProfile(profile, edit, section, key ? key : "", value ? value : "", readable);
    return writable ? TRUE : FALSE;
}

} // extern "C"
