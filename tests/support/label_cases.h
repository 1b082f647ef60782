// Labels as typed or stored, and what a label of 9 characters keeps of them: UTF-8 of
// several lengths, combining marks, Windows-1252 bytes and a stray byte.
#pragma once

struct LabelCase {
    const char* typed;
    const char* kept;
};

inline constexpr LabelCase kLabelCases[] = {
    {"ABCDEFGHIJKL", "ABCDEFGHI"},
    {"Почта-длинная", "Почта-дли"},
    {"Календарь", "Календарь"}, // nine characters, 18 bytes: all of it
    {"📧📨📩📤📥📦📫📪📬📭", "📧📨📩📤📥📦📫📪📬"},
    {"e\xcc\x81"
     "e\xcc\x81"
     "e\xcc\x81"
     "e\xcc\x81"
     "e\xcc\x81"
     "e\xcc\x81",
     "e\xcc\x81"
     "e\xcc\x81"
     "e\xcc\x81"
     "e\xcc\x81"
     "e"},                                   // base letters and marks count alike
    {"Caf\xe9 cr\xe8me", "Caf\xe9 cr\xe8m"}, // Windows-1252 bytes stay bytes
    {"\xd0\x9f\xd0"
     "abcdefghij",
     "\xd0\x9f\xd0"
     "abcdefg"}, // a stray byte is one character
};
