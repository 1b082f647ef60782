// The Exec key of a desktop entry as a click runs it: its words split as the shell would
// (quotes and backslashes), each field code expanded, the codes for files left out.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolvex::apps {

// What the codes %c, %i and %k stand for.
struct EntryFacts {
    std::string name;
    std::string icon;
    std::string location; // the entry's file
};

// Nothing, with the reason in *refusal, for a value that cannot be split, a code the
// format does not know, or no program.
std::optional<std::vector<std::string>> ExecWords(const std::string& exec, const EntryFacts& facts,
                                                  std::string* refusal);

} // namespace tolvex::apps
