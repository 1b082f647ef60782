// What the bar makes of a value longer than it reads: said in one line after a set.
#pragma once

#include <string>

// The note for a value of a key that the bar reads only in part, or "".
std::string LongValueNote(const std::string& section, const std::string& key,
                          const std::string& value);
