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

// What a fixture inherits to queue such input, in order, and hand it to the headless display.
class ScriptedInput {
  public:
    void Script(const std::string& lines);
    void Check(std::function<void()> check);
    void StartInput();  // starts the headless display on everything queued so far
    void ForgetInput(); // drops what is queued

  private:
    std::vector<ScriptStep> steps_;
};
