/*
 * Tells the user when a value just set is longer than the bar reads. The section must begin with
 * the panel stem and the key must match an entry of the limit table, whose limit is then compared
 * with the value's length in characters or bytes. An empty string means there is nothing to say.
 */
#include "tools/tolvex-ini/long_values.h"

#include "platform/win16.h"
#include "settings/settings_schema.h"

#include <cstring>
#include <strings.h>

namespace {

struct Limit {
    const char* stem; // the key, or the stem of a button's key
    // True for keys that end in a button's number.
    bool numbered;
    int most;
    bool characters; // else bytes
};

// The values the bar reads with a limit below what a file can hold.
const Limit LIMITS[] = {
    {PANEL_NAME_KEY.stem, false, PANEL_NAME_CHARACTERS, true},
    {LABEL_KEY.stem, true, LABEL_CHARACTERS, true},
    {PROGRAM_KEY.stem, true, PROGRAM_KEY.size - 1, false},
    {ARGUMENTS_KEY.stem, true, ARGUMENTS_KEY.size - 1, false},
};

bool Matches(const Limit& limit, const std::string& key) {
    size_t length = std::strlen(limit.stem);
    // Case is ignored. A key shorter than the stem fails here, so the substr below starts within
    // the key.
    if (strncasecmp(key.c_str(), limit.stem, length) != 0)
        return false;
    std::string rest = key.substr(length);
    if (!limit.numbered)
        return rest.empty();
    // One or two digits pass without a range check: the stem with "7" or "12" matches, the stem
    // alone or with "123" does not.
    return !rest.empty() && rest.size() <= 2 &&
           rest.find_first_not_of("0123456789") == std::string::npos;
}

// AnsiNext steps over a whole character, so one made of several bytes counts once.
size_t Characters(const std::string& text) {
    size_t count = 0;
    for (const char* p = text.c_str(); *p; p = AnsiNext(p))
        ++count;
    return count;
}

} // namespace

std::string LongValueNote(const std::string& section, const std::string& key,
                          const std::string& value) {
    if (strncasecmp(section.c_str(), PANEL_SECTION_STEM, sizeof PANEL_SECTION_STEM - 1) != 0)
        return "";
    for (const Limit& limit : LIMITS) {
        if (!Matches(limit, key))
            continue;
        size_t length = limit.characters ? Characters(value) : value.size();
        // A value exactly at the limit is read whole and needs no note.
        if (length <= size_t(limit.most))
            return "";
        const char* unit = limit.characters ? "characters" : "bytes";
        return "the bar reads only the first " + std::to_string(limit.most) + " " + unit + " of [" +
               section + "] " + key + " (this value has " + std::to_string(length) + ")";
    }
    return "";
}
