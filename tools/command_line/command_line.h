// A program's options from one table: the table parses the command line ("--name value",
// "--name=value", an alias such as "-h") and writes the synopsis and the option list of the
// usage text, so that an option is named in one place.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace command_line {

// Where an option stands in the synopsis.
enum class Shown {
    Optional,    // in brackets of its own: [--dir DOSDIR]
    Joined,      // in the brackets of the option before it, after a space
    Alternative, // in the brackets of the option before it, after " | "
    Alone,       // a form of its own on the next line: tolvex-host --autostart on|off
    Hidden,      // in the option list only (--help)
};

struct Option {
    const char* name;                      // "--display"
    const char* alias = nullptr;           // "-h"
    const char* value = nullptr;           // its value's name ("NAME"); none: it takes no value
    std::vector<std::string> choices = {}; // the only values it takes, shown in the synopsis
    bool mayBeEmpty = false;               // an empty value is a value ("--drives ''")
    Shown shown = Shown::Optional;
    const char* help = nullptr;                                   // its line in the option list
    std::function<void(const std::string& value)> take = nullptr; // "" for no value
};
using Table = std::vector<Option>;

// Takes the options of arguments in order. With operands, the first word that is no option
// ends them and it and the words after it go to operands; without, such a word is an error.
// False with the reason in why ("--dir needs a value") at the first bad word.
bool Parse(const Table& table, const std::vector<std::string>& arguments, std::string* why,
           std::vector<std::string>* operands = nullptr);

// "usage: PROGRAM [--a X] [--b] OPERANDS", wrapped at 80 columns between options, and a
// line for each option shown alone; every line ends in a line break.
std::string Synopsis(const std::string& program, const Table& table, const char* operands = "");

// "  --socket PATH    what it does", a line for each option that has help, the texts in
// one column.
std::string OptionList(const Table& table);

// What --help prints: the synopsis, the program's description in one line, its commands
// (lines of their own, under "Commands:") where it has any, and the option list.
std::string Help(const std::string& program, const Table& table, const char* description,
                 const char* operands = "", const std::string& commands = "");

} // namespace command_line
