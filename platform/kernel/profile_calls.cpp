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

} // namespace

extern "C" {

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, int size,
                            LPCSTR fileName) {
    if (!buffer || size <= 0)
        return 0;
    if (!fileName)
        return CopyCut(defaultText ? defaultText : "", buffer, size);
    const tolvex::ProfileDocument& document =
        tolvex::ProfileContent(tolvex::CachedProfileFor(fileName));
    if (!section)
        return CopyList(tolvex::ProfileSectionNames(document), buffer, size);
    if (!key)
        return CopyList(tolvex::ProfileKeyNames(document, section), buffer, size);
    std::optional<std::string_view> value = tolvex::ProfileValue(document, section, key);
    return CopyCut(value ? *value : std::string_view(defaultText ? defaultText : ""), buffer, size);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    using tolvex::ProfileEdit;
    if (!section || !fileName || !tolvex::IsWritableSectionName(section))
        return FALSE;
    if (key && !tolvex::IsWritableKeyName(key))
        return FALSE;
    tolvex::CachedProfile& profile = tolvex::CachedProfileFor(fileName);
    if (tolvex::ProfilePath(profile).empty())
        return FALSE; // a drive that is not mapped
    ProfileEdit edit = !key     ? ProfileEdit::RemoveSection
                       : !value ? ProfileEdit::RemoveKey
                                : ProfileEdit::Set;
    tolvex::EditProfile(profile, edit, section, key ? key : "", value ? value : "");
    return TRUE;
}

} // extern "C"
