#include "tests/support/step_source.h"

#include "platform/headless/headless.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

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
                current_.reset();
            }
            if (next_ == steps_.size())
                return {};
            ScriptStep& step = steps_[next_++];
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

std::string MakeTemporaryDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary directory for " + prefix);
    return pattern;
}
