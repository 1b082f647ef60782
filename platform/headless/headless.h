// The headless display: no screen, input from a script. Tests read what it recorded.
#pragma once

#include "platform/user/display.h"

#include <map>
#include <memory>
#include <vector>

namespace tolvex {

class HeadlessDisplay : public Display {
  public:
    explicit HeadlessDisplay(std::unique_ptr<InputSource> script);
    void WindowCreated(HWND window) override;
    void WindowChanged(HWND window) override;
    void WindowDestroyed(HWND window) override;
    void Beep(UINT type) override;
    InputEvent NextInput() override;

    const std::vector<UINT>& Beeps() const { return beeps_; }
    int Changes(HWND window) const;

  private:
    std::unique_ptr<InputSource> script_;
    std::vector<UINT> beeps_;
    std::map<HWND, int> changes_;
};

// The automation script as display input.
std::unique_ptr<InputSource> OpenScript(const std::string& path); // "-": standard input
std::unique_ptr<InputSource> ScriptFromText(const std::string& text, const std::string& name);

// The current display when it is the headless one, else null.
HeadlessDisplay* CurrentHeadlessDisplay();

// MessageBeep calls the headless display has seen, oldest first (empty without one).
std::vector<UINT> HeadlessBeeps();
// How often the headless display was told that a window changed (InvalidateRect included).
int HeadlessChanges(HWND window);

} // namespace tolvex
