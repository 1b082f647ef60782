/*
 * Cuts text in place, stepping with AnsiNext so that a double-byte character is never split.
 */
#include "core/characters.h"

LPSTR KeepCharacters(LPSTR text, int characters) {
    LPSTR end = text;
    for (int i = 0; i < characters && *end != '\0'; ++i) {
        end = AnsiNext(end);
    }
    *end = '\0';
    return text;
}
