/*
 * Feeds the display input events from a queue of steps, turning each script into its own source
 * only when its turn comes. A check runs inside the request for the next event, so it happens
 * after the display has come back for more, and before the following script is even parsed. The
 * fixture side only collects steps and hands them over in one go.
 */
#include "tests/support/step_source.h"

#include "platform/headless/headless.h"

#include <gtest/gtest.h>

namespace {

class StepSource : public tolvex::InputSource {
  public:
    StepSource(std::vector<ScriptStep> steps, std::string name)
        : steps_(std::move(steps)), name_(std::move(name)) {}

    tolvex::InputEvent Next() override {
        for (;;) {
            if (current_) {
                tolvex::InputEvent event = current_->Next();
                if (event.kind != tolvex::InputEvent::Kind::End)
                    return event;
                // A script's end is not passed on, since it would end the whole input; the loop
                // goes on to the next step.
                current_.reset();
            }
            if (next_ == steps_.size())
                return {};
            ScriptStep& step = steps_[next_++];
            // A step that has a check is only that: script lines in the same step would not run.
            if (step.check)
                step.check();
            else
                current_ = tolvex::ScriptFromText(step.script, name_);
        }
    }

  private:
    std::vector<ScriptStep> steps_;
    std::string name_;
    size_t next_ = 0;
    std::unique_ptr<tolvex::InputSource> current_;
};

} // namespace

std::unique_ptr<tolvex::InputSource> MakeStepSource(std::vector<ScriptStep> steps,
                                                    const std::string& name) {
    return std::make_unique<StepSource>(std::move(steps), name);
}

void ScriptedInput::Script(const std::string& lines) {
    steps_.push_back({lines, nullptr});
}

void ScriptedInput::Check(std::function<void()> check) {
    steps_.push_back({"", std::move(check)});
}

void ScriptedInput::StartInput() {
    std::vector<ScriptStep> steps = std::move(steps_);
    // A moved-from vector has no guaranteed content, so it is cleared before the fixture queues
    // anew.
    steps_.clear();
    ASSERT_TRUE(tolvex::StartDisplay("headless", MakeStepSource(std::move(steps), "test input")));
}

void ScriptedInput::ForgetInput() {
    steps_.clear();
}
