/*
 * Programs one button of a panel from a desktop entry. The numbers, the state of the profile, the
 * stored panel count and the entry itself are checked in that order, and the button is written
 * only when all of them pass. The profile is then flushed, and the bar is told last, once the
 * change is in the file.
 */
#include "tools/tolvex-ini/program_from_app.h"

#include "platform/apps/button_settings.h"
#include "platform/apps/desktop_entry.h"
#include "platform/kernel/messages.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_cache.h"
#include "platform/win16.h"
#include "settings/settings_schema.h"
#include "tools/tolvex-ini/tell_the_bar.h"

#include <cstdio>
#include <optional>

namespace {

// For an application that cannot be used; bad numbers and trouble with the settings file give
// kCannot.
constexpr int kRefused = 1;
constexpr int kCannot = 2;

// Handing the status back lets a caller report and return in one statement. With 0 it serves as a
// plain warning.
int Say(int status, const std::string& message) {
    tolvex::Warn("%s", message.c_str());
    return status;
}

std::optional<int> Number(const std::string& text, int least, int most) {
    // Two digits at most keep stoi from overflowing, and signs and blanks are refused: "07" gives
    // 7, while "007" and "+5" give nothing.
    if (text.empty() || text.size() > 2 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int number = std::stoi(text);
    if (number < least || number > most)
        return std::nullopt;
    return number;
}

} // namespace

int ProgramFromApp(const std::string& file, const std::string& panelText,
                   const std::string& buttonText, const std::string& idOrPath) {
    std::optional<int> panel = Number(panelText, 1, 99);
    std::optional<int> button = Number(buttonText, 1, 12);
    if (!panel)
        return Say(kCannot, "PANEL must be a number from 1 to 99, not \"" + panelText + "\"");
    if (!button)
        return Say(kCannot, "BUTTON must be a number from 1 to 12, not \"" + buttonText + "\"");
    // Both checks run before the loop starts, and a reading problem is reported ahead of a writing
    // one.
    for (const std::string& problem :
         {tolvex::ProfileReadProblem(file),
          tolvex::ProfileWriteProblem(tolvex::CachedProfileFor(file.c_str()))})
        if (!problem.empty())
            return Say(kCannot, problem);
    // Without a panel count the bar's first start writes fresh panels over panels 1 and 2.
    std::optional<int> count = tolvex::apps::StoredPanelCount(file);
    if (!count) {
        tolvex::Warn("the settings file has no panel count ([%s] %s) yet: start the bar once "
                     "first, or its first start replaces the button",
                     SYSTEM_SECTION, PANEL_COUNT_KEY.name);
        return kCannot;
    }
    std::string refusal;
    std::optional<tolvex::apps::ButtonProgram> program =
        tolvex::apps::ProgramFromDesktopEntry(idOrPath, &refusal);
    if (!program)
        return Say(kRefused, refusal + "; nothing changed");
    // Nothing has been written up to here, which is what makes "nothing changed" true in the
    // refusal above.
    tolvex::apps::WriteButtonProgram(*panel, *button, *program, file);
    std::string error;
    if (!tolvex::FlushProfile(file, &error))
        return Say(kCannot, error);
    // This is no error: with a count of 2, panel 3 is stored, the user is warned, and the status
    // is still 0.
    if (*panel > *count)
        Say(0, "panel " + std::to_string(*panel) + " is above the panel count " +
                   std::to_string(*count) + ": the bar shows it once the count is raised");
    // Each name must fit in 16 bytes with its terminating null; the checked numbers add at most
    // two digits.
    char section[16], key[16];
    wsprintf(section, PANEL_SECTION_FORMAT, *panel);
    wsprintf(key, LABEL_KEY.name, *button);
    TellTheBar(file, section, key);
    return 0;
}
