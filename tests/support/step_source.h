// Scripted input for library tests: lines of the automation script, with checks that
// run between them, once every message of the lines before has been delivered.
#pragma once

#include "platform/user/display.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct ScriptStep {
    std::string script;          // lines of the automation script, or empty for a check
    std::function<void()> check; // runs when the script reaches this step
};

std::unique_ptr<tolvex::InputSource> MakeStepSource(std::vector<ScriptStep> steps,
                                                    const std::string& name);

// A fresh directory under the system's temporary folder, named after prefix.
std::string MakeTemporaryDirectory(const std::string& prefix);
