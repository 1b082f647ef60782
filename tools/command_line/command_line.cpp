// The option table's parser and its usage text.
#include "tools/command_line/command_line.h"
#include "platform/joined.h"

#include <algorithm>

namespace command_line {
namespace {

constexpr size_t kWidth = 80;
constexpr size_t kListColumn = 16; // the names of the option list, before their help

// Names are compared exactly, and the first entry wins where two share a name or alias. The result
// points into the table, so the table has to outlive it.
const Option* Find(const Table& table, const std::string& name) {
    for (const Option& option : table)
        if (name == option.name || (option.alias && name == option.alias))
            return &option;
    return nullptr;
}

// A lone "-" or a negative number such as "-5" counts as an option too, while an empty word is an
// operand and ends the options.
bool IsOption(const std::string& word) {
    return !word.empty() && word[0] == '-';
}

// Allowing an empty value does not lift the list of choices: with choices set, "" passes only if
// it is one of them.
bool CheckValue(const Option& option, const std::string& value, std::string* why) {
    if (value.empty() && !option.mayBeEmpty) {
        *why = std::string(option.name) + " needs a value";
        return false;
    }
    const auto& choices = option.choices;
    if (!choices.empty() && std::find(choices.begin(), choices.end(), value) == choices.end()) {
        *why = std::string(option.name) + " must be " + tolvex::JoinedAsChoices(choices) +
               ", not " + value;
        return false;
    }
    return true;
}

// Takes the option at arguments[*at], and its value, moving past both.
const Option* TakeOption(const Table& table, const std::vector<std::string>& arguments, size_t* at,
                         std::string* why) {
    // The position moves on before anything is checked, so the next word read is the option's
    // value.
    std::string name = arguments[(*at)++];
    std::string value;
    bool joined = false; // "--name=value"
    // Only a word with two dashes is split, and at its first "=": "--file=a=b" gives the name
    // "--file" and the value "a=b". "-h=x" stays whole and is looked up as it stands.
    if (size_t equals = name.find('='); name.rfind("--", 0) == 0 && equals != std::string::npos) {
        value = name.substr(equals + 1);
        name.erase(equals);
        joined = true;
    }
    const Option* option = Find(table, name);
    if (!option) {
        *why = "unknown option " + name;
        return nullptr;
    }
    if (!option->value) {
        if (joined) {
            *why = name + " takes no value";
            return nullptr;
        }
    } else if (!joined) {
        // The next word is the value whatever it looks like: in "--socket --help" the path is
        // "--help". Only the end of the arguments counts as a missing value here.
        if (*at == arguments.size()) {
            *why = name + " needs a value";
            return nullptr;
        }
        value = arguments[(*at)++];
    }
    if (option->value && !CheckValue(*option, value, why))
        return nullptr;
    // The callback runs during the parse, after the value has passed its check. Options before a
    // bad word have therefore already taken effect, and a --help that exits does so before the
    // later words are looked at.
    if (option->take)
        option->take(value);
    return option;
}

// An option shown alone is a form of its own: any other option but a hidden one (--help)
// is an error.
class FormCheck {
  public:
    // The option shown alone is counted as well, so a count of 1 means that it stands by itself.
    // Giving it twice counts 2 and fails like any other pair.
    void Took(const Option& option) {
        if (option.shown == Shown::Alone)
            alone_ = &option;
        if (option.shown != Shown::Hidden)
            ++shown_;
    }
    bool Passes(std::string* why) const {
        if (!alone_ || shown_ <= 1)
            return true;
        *why = std::string(alone_->name) + " takes no other option";
        return false;
    }

  private:
    // Points into the caller's table; null until such an option is met.
    const Option* alone_ = nullptr;
    int shown_ = 0;
};

// "--display headless|x11", "--dir DOSDIR", "--wide".
std::string Spelled(const Option& option) {
    // Choices win over the value's name. An option with the value NAME and the choices headless
    // and x11 is spelled "--display headless|x11" here, while the option list prints "--display
    // NAME".
    std::string text = option.name;
    if (!option.choices.empty()) {
        text += ' ';
        for (size_t i = 0; i < option.choices.size(); ++i)
            text += (i ? "|" : "") + option.choices[i];
    } else if (option.value) {
        text += std::string(" ") + option.value;
    }
    return text;
}

// The bracketed items of the first synopsis line, in table order.
std::vector<std::string> BracketedItems(const Table& table) {
    std::vector<std::string> items;
    for (const Option& option : table) {
        switch (option.shown) {
        case Shown::Optional: items.push_back("[" + Spelled(option) + "]"); break;
        case Shown::Joined:
        case Shown::Alternative:
            // With no bracket before it there is nothing to join, and the option is left out of
            // the synopsis.
            if (!items.empty()) {
                // Inserting before the last character keeps the closing bracket at the end: "[--a
                // X]" and an alternative "--b" become "[--a X | --b]".
                items.back().insert(items.back().size() - 1,
                                    (option.shown == Shown::Joined ? " " : " | ") +
                                        Spelled(option));
            }
            break;
        case Shown::Alone:
        case Shown::Hidden: break;
        }
    }
    return items;
}

} // namespace

// The rule for forms is judged last, once every option is known, so callbacks have run and
// operands are filled even when it fails. A caller should use neither after false.
bool Parse(const Table& table, const std::vector<std::string>& arguments, std::string* why,
           std::vector<std::string>* operands) {
    FormCheck form;
    size_t at = 0;
    // The loop has no step of its own: TakeOption advances the position by one word or two.
    for (; at < arguments.size() && IsOption(arguments[at]);) {
        const Option* taken = TakeOption(table, arguments, &at, why);
        if (!taken)
            return false;
        form.Took(*taken);
    }
    if (at < arguments.size() && !operands) {
        *why = "unexpected argument " + arguments[at];
        return false;
    }
    // This replaces what the caller's list held, and leaves it empty when no words remain.
    if (operands)
        operands->assign(arguments.begin() + long(at), arguments.end());
    return form.Passes(why);
}

std::string Synopsis(const std::string& program, const Table& table, const char* operands) {
    const std::string head = "usage: " + program + " ";
    std::string text = head;
    size_t lineStart = 0;
    bool first = true;
    for (const std::string& item : BracketedItems(table)) {
        // The 1 is the blank before the item, and a line may fill all 80 columns. With 33 columns
        // used, an item of 24 makes 58 and stays; with 60 used it would make 85 and starts a new
        // line, indented to the width of the head.
        if (!first && text.size() - lineStart + 1 + item.size() > kWidth) {
            text += "\n";
            lineStart = text.size();
            text += std::string(head.size(), ' ');
        } else if (!first) {
            text += ' ';
        }
        text += item;
        first = false;
    }
    // Operands follow on the current line without a width check, since wrapping happens only
    // between options.
    if (operands && *operands)
        text += (first ? "" : " ") + std::string(operands);
    text += "\n";
    // The indent is the width of "usage: ", 7 blanks, so the program's name stands under the one
    // in the first line.
    for (const Option& option : table)
        if (option.shown == Shown::Alone)
            text += std::string(head.size() - program.size() - 1, ' ') + program + " " +
                    Spelled(option) + "\n";
    return text;
}

std::string OptionList(const Table& table) {
    std::vector<std::pair<std::string, const char*>> lines;
    size_t column = kListColumn;
    for (const Option& option : table) {
        if (!option.help)
            continue;
        std::string names = option.alias ? std::string(option.alias) + ", " : "";
        names += option.name;
        if (option.value)
            names += std::string(" ") + option.value;
        // The column must be known before a line is padded, hence the two passes. "--socket PATH"
        // has 13 characters and is padded to 16; a name of 20 would move every help text to a
        // column of 21.
        column = std::max(column, names.size() + 1); // two blanks at least before the help
        lines.emplace_back(names, option.help);
    }
    std::string text;
    for (auto& [names, help] : lines) {
        names.resize(column, ' ');
        text += "  " + names + " " + help + "\n";
    }
    return text;
}

// The description must not be null, though operands may be. Each line of commands brings its own
// line break, and the one added here makes the blank line before the options.
std::string Help(const std::string& program, const Table& table, const char* description,
                 const char* operands, const std::string& commands) {
    std::string text = Synopsis(program, table, operands) + description + "\n\n";
    if (!commands.empty())
        text += "Commands:\n" + commands + "\n";
    return text + "Options:\n" + OptionList(table);
}

} // namespace command_line
