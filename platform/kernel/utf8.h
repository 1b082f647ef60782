// Texts are bytes: UTF-8 where they are valid UTF-8, else single bytes of the Windows code
// page 1252 (settings files written under Windows). Nothing cuts a sequence in half, and
// what leaves the platform as UTF-8 is valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvex {

// Bytes of the valid UTF-8 sequence at the start of text: 1 to 4, or 0 when none starts
// there (an empty text, a stray continuation byte, an overlong form, a surrogate).
size_t Utf8SequenceLength(std::string_view text);
// Bytes of the character at the start of text: a valid sequence, else one byte.
size_t CharacterLength(std::string_view text);
// The longest start of text, at most limit bytes, that ends between two characters.
size_t CutBetweenCharacters(std::string_view text, size_t limit);
// The text as valid UTF-8: valid sequences as they are, other bytes read as Windows-1252.
std::string ShownAsUtf8(std::string_view text);

} // namespace tolvex
