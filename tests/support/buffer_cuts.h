// Texts copied into buffers too small for them, at each size around a character's end:
// what a call that fills at most size - 1 bytes and a zero keeps. Cyrillic letters are two
// bytes, the emoji four, the combining acute accent two (a character of its own).
#pragma once

struct BufferCut {
    const char* text;
    int size;
    const char* kept;
};

inline constexpr BufferCut kBufferCuts[] = {
    {"Почта", 11, "Почта"}, // 10 bytes and the zero
    {"Почта", 10, "Почт"},
    {"Почта", 9, "Почт"},
    {"Почта", 3, "П"},
    {"Почта", 2, ""},
    {"a📧b", 7, "a📧b"},
    {"a📧b", 6, "a📧"},
    {"a📧b", 5, "a"},
    {"a📧b", 3, "a"},
    {"a📧b", 2, "a"},
    {"📧", 4, ""},
    {"Cafe\xcc\x81!", 8, "Cafe\xcc\x81!"},
    {"Cafe\xcc\x81!", 7, "Cafe\xcc\x81"},
    {"Cafe\xcc\x81!", 6, "Cafe"}, // not the first byte of the accent
    {"Cafe\xcc\x81!", 5, "Cafe"},
};
