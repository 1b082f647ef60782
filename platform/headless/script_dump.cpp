// The dump of a window, as the script's dump command prints it.
//
// Format (stable; scripts and tests compare it):
//   window NAME "TITLE"[ modal][ hidden][ disabled]
//   then one line per control, in template order, indented by two blanks:
//   ID KIND "TEXT"[ checked|unchecked][ items N MARK"ITEM"...][ hidden][ disabled][ focused]
// KIND is button, default-button, checkbox, radio, groupbox, edit, static, listbox or
// scrollbar. Check boxes and radio buttons always show their mark. A list box shows its
// item count and each item with + when it is selected, - when not. Texts are quoted and
// escaped the way the script writes them (\" \\ \n \r \t).
#include "platform/headless/script.h"
#include "platform/user/display.h"

#include <string>

namespace tolvex {
namespace {

const char* ButtonKind(DWORD style) {
    switch (style & BS_TYPEMASK) {
    case BS_DEFPUSHBUTTON: return "default-button";
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX: return "checkbox";
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return "radio";
    case BS_GROUPBOX: return "groupbox";
    default: return "button";
    }
}

const char* Kind(const WindowView& view) {
    switch (view.cls) {
    case CC_BUTTON: return ButtonKind(view.style);
    case CC_EDIT: return "edit";
    case CC_STATIC: return "static";
    case CC_LISTBOX: return "listbox";
    case CC_SCROLLBAR: return "scrollbar";
    }
    return "static";
}

std::string ControlLine(const WindowView& view) {
    std::string line =
        "  " + std::to_string(view.id) + " " + Kind(view) + " " + QuoteScriptText(view.text);
    if (view.cls == CC_BUTTON && HasCheckMark(view.style))
        line += view.checked ? " checked" : " unchecked";
    if (view.cls == CC_LISTBOX) {
        line += " items " + std::to_string(view.items.size());
        for (const auto& [text, selected] : view.items)
            line += std::string(" ") + (selected ? "+" : "-") + QuoteScriptText(text);
    }
    if (!view.visible)
        line += " hidden";
    if (!view.enabled)
        line += " disabled";
    if (view.focused)
        line += " focused";
    return line + "\n";
}

} // namespace

std::string DumpWindow(HWND window) {
    std::optional<WindowView> view = ViewWindow(window);
    if (!view)
        return "";
    std::string out = "window " + view->templateName + " " + QuoteScriptText(view->text);
    if (view->modal)
        out += " modal";
    if (!view->visible)
        out += " hidden";
    if (!view->enabled)
        out += " disabled";
    out += "\n";
    for (HWND child : view->children)
        if (std::optional<WindowView> control = ViewWindow(child))
            out += ControlLine(*control);
    return out;
}

} // namespace tolvex
