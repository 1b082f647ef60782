// Choosing and installing the display.
#include "platform/user/display.h"
#include "platform/kernel/messages.h"
#include "platform/user/input_sources.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_table.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace tolvex {
namespace {

HeadlessMaker& Headless() {
    // A static inside the function is set up on first use, so a maker may be registered even while
    // other files' globals are still being initialised.
    static HeadlessMaker maker = nullptr;
    return maker;
}

std::unique_ptr<Display>& Installed() {
    static std::unique_ptr<Display> display;
    return display;
}

// The X11 module lies beside this library.
std::string ModuleDirectory() {
    // Asks the loader which file holds StartDisplay. If it cannot tell, the current directory is
    // used.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&StartDisplay), &info) || !info.dli_fname)
        return ".";
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Hands out the input of a script that more than one owner may hold.
class SharedScript : public InputSource {
  public:
    // A display owns and destroys this wrapper, while the script itself lives as long as anyone
    // shares it.
    explicit SharedScript(std::shared_ptr<InputSource> script) : script_(std::move(script)) {}
    InputEvent Next() override { return script_->Next(); }
    int Descriptor() const override { return script_->Descriptor(); }

  private:
    std::shared_ptr<InputSource> script_;
};

using CreateX11 = Display* (*)(InputSource*);

// On failure returns null and puts the cause in reason. The module is never unloaded, because the
// display's code lives in it.
Display* OpenX11(std::unique_ptr<InputSource> script, std::string* reason) {
    std::string path = ModuleDirectory() + "/libtolvex-x11.so";
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *reason = dlerror();
        return nullptr;
    }
    auto create = reinterpret_cast<CreateX11>(dlsym(module, "tolvex_create_x11_display"));
    if (!create) {
        *reason = path + " has no tolvex_create_x11_display";
        return nullptr;
    }
    Display* display = create(script.release());
    if (!display)
        *reason = "no X server could be reached";
    return display;
}

// An argument goes before TOLVEX_DISPLAY, and an empty value counts as unset. Only the guess made
// from DISPLAY clears explicitly, which allows StartDisplay to fall back.
std::string ChosenName(const std::string& name, bool* explicitly) {
    *explicitly = true;
    if (!name.empty())
        return name;
    if (const char* chosen = std::getenv("TOLVEX_DISPLAY"); chosen && *chosen)
        return chosen;
    *explicitly = false;
    const char* x = std::getenv("DISPLAY");
    return x && *x ? "x11" : "headless";
}

} // namespace

void RegisterHeadlessDisplay(HeadlessMaker maker) {
    Headless() = maker;
}

InputEvent NextScriptInput(InputSource& script) {
    for (;;) {
        // Polls without waiting before each script input, so a script that always has more to give
        // cannot hold back Ready.
        if (PollDescriptors(-1, 0))
            return InputOfKind(InputEvent::Kind::Ready);
        InputEvent next = script.Next();
        if (next.kind != InputEvent::Kind::Wait)
            return next;
        // The script has nothing yet, so this waits on its descriptor too. If the poll reports
        // nothing ready, the loop asks the script again.
        if (PollDescriptors(script.Descriptor(), -1))
            return InputOfKind(InputEvent::Kind::Ready);
    }
}

Display* CurrentDisplay() {
    return Installed().get();
}

// The new display is put in place before it is told of the top-level windows that already exist,
// so it can show what was created before it. Null leaves no display installed.
void SetDisplay(std::unique_ptr<Display> display) {
    Installed() = std::move(display);
    InputRestarted();
    if (Display* current = CurrentDisplay())
        for (HWND window : TopLevelWindows())
            current->WindowCreated(window);
}

void ReloadDesktopSettings() {
    if (Display* current = CurrentDisplay())
        current->DesktopSettingsChanged();
}

// An unknown name fails outright. A failed x11 start falls back to headless only if x11 was
// guessed, not asked for.
bool StartDisplay(const std::string& name, std::unique_ptr<InputSource> script) {
    bool explicitly = false;
    std::string chosen = ChosenName(name, &explicitly);
    if (chosen != "x11" && chosen != "headless") {
        Warn("unknown display \"%s\" (x11 or headless)", chosen.c_str());
        return false;
    }
    std::shared_ptr<InputSource> shared(std::move(script));
    if (chosen == "x11") {
        // The module owns what it is handed; a failed start must not take the script with it.
        std::string reason;
        // Hands over a wrapper and keeps its own share, so that the headless display below can
        // still be given the same script.
        Display* x11 = OpenX11(shared ? std::make_unique<SharedScript>(shared) : nullptr, &reason);
        if (x11) {
            SetDisplay(std::unique_ptr<Display>(x11));
            return true;
        }
        Warn("the x11 display cannot start: %s%s", reason.c_str(),
             explicitly ? "" : "; using the headless display");
        if (explicitly)
            return false;
    }
    // A maker must have been registered through RegisterHeadlessDisplay before this point.
    if (!Headless()) {
        Warn("the headless display is not built in");
        return false;
    }
    SetDisplay(Headless()(shared ? std::make_unique<SharedScript>(shared) : nullptr));
    return true;
}

} // namespace tolvex
