// Labels and panel names are limited in characters, not bytes: a character is one UTF-8
// sequence, or one byte that is not part of one (text written under a Windows code page).
#pragma once

#include "platform/win16.h"

enum {
    LABEL_CHARACTERS = 9,
    PANEL_NAME_CHARACTERS = 30,
    LONGEST_CHARACTER = 4, // bytes of the longest UTF-8 sequence
};

// A buffer that holds that many characters of any length, and the terminating zero.
constexpr int CharacterBufferSize(int characters) {
    return characters * LONGEST_CHARACTER + 1;
}

// Ends text after its first `characters` characters; returns text.
LPSTR KeepCharacters(LPSTR text, int characters);
