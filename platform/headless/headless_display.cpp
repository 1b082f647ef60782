// The headless display keeps no picture: it records beeps and changes and hands out the
// script's input.
#include "platform/headless/headless.h"

namespace tolvex {
namespace {

// Counts changes per window, stores beep types in order and passes on input from the script it
// owns. The factory is registered during static initialization, and the free functions read the
// records of the current display, or give empty results when it is of another kind.
std::unique_ptr<Display> MakeHeadless(std::unique_ptr<InputSource> script) {
    return std::make_unique<HeadlessDisplay>(std::move(script));
}

// The comma operator runs the registration for its effect and stores true.
const bool registered = (RegisterHeadlessDisplay(&MakeHeadless), true);

} // namespace

HeadlessDisplay::HeadlessDisplay(std::unique_ptr<InputSource> script)
    : script_(std::move(script)) {}

void HeadlessDisplay::WindowCreated(HWND) {}

void HeadlessDisplay::WindowChanged(HWND window) {
    if (window)
        ++changes_[window];
}

void HeadlessDisplay::WindowDestroyed(HWND window) {
    // Forgetting the count lets a reused handle start from zero.
    changes_.erase(window);
}

void HeadlessDisplay::Beep(UINT type) {
    beeps_.push_back(type);
}

InputEvent HeadlessDisplay::NextInput() {
    return script_ ? NextScriptInput(*script_) : InputEvent{};
}

int HeadlessDisplay::Changes(HWND window) const {
    auto found = changes_.find(window);
    return found == changes_.end() ? 0 : found->second;
}

HeadlessDisplay* CurrentHeadlessDisplay() {
    // The cast also gives null when there is no current display.
    return dynamic_cast<HeadlessDisplay*>(CurrentDisplay());
}

std::vector<UINT> HeadlessBeeps() {
    HeadlessDisplay* display = CurrentHeadlessDisplay();
    return display ? display->Beeps() : std::vector<UINT>{};
}

int HeadlessChanges(HWND window) {
    HeadlessDisplay* display = CurrentHeadlessDisplay();
    return display ? display->Changes(window) : 0;
}

} // namespace tolvex
