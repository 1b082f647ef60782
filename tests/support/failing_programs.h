// Programs that cannot start, one for each reason a user is told: the files made in a
// folder of the test's own, the settings of a panel whose buttons run them, and how a
// host started as root must run for "permission denied" to mean something.
#pragma once

#include <string>
#include <vector>

struct FailingProgram {
    std::string label;   // of its bar button
    std::string command; // the button's program, as the settings hold it
    std::string program; // the program as the failure names it
    std::string reason;
};

// Makes the files in folder; button n of the panel runs entry n - 1.
std::vector<FailingProgram> MakeFailingPrograms(const std::string& folder);
// The "[userN]" section of a panel whose buttons run them.
std::string FailingPanelText(int panel, const std::vector<FailingProgram>& programs);
// What the host's command line starts with: as root, setpriv without the capabilities that
// pass every permission check; else nothing.
std::vector<std::string> WithoutPermissionOverrideCommand();
// The line the host writes on standard error for it.
std::string FailureLine(const FailingProgram& failing);
