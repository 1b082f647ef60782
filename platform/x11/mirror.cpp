/*
 * Keeps an FLTK window for each top-level window it is told of and a widget for each of its
 * controls. Created and Changed take a handle, read its current view with ViewWindow and copy the
 * differences into the widgets, noting the dialog in changed_. Windows are not shown there:
 * ShowPending does that later, owners first. RefreshExtras applies tooltips and icons to the
 * dialogs in changed_, and PublishChanged writes their descriptions to X properties and empties
 * the set, so it has to come last.
 */
#include "platform/x11/mirror.h"

#include "platform/kernel/utf8.h"
#include "platform/x11/button_menu.h"
#include "platform/x11/icons.h"
#include "platform/x11/inbox.h"
#include "platform/x11/label_fonts.h"
#include "platform/x11/scaling.h"
#include "platform/x11/window_identity.h"
#include "platform/x11/window_manager.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace tolvex::x11 {

namespace {

constexpr WORD kMessageTextId = 0xFFFF;

// Windows are shown and restacked oldest first, so that each owner comes before the
// windows it owns.
template <typename TopRecord> void SortByCreation(std::vector<TopRecord*>& tops) {
    std::sort(tops.begin(), tops.end(),
              [](const TopRecord* a, const TopRecord* b) { return a->order < b->order; });
}

bool IsRadioKind(DWORD style) {
    // The type is a number, not a set of flags: BS_GROUPBOX (7) contains the bit of BS_RADIOBUTTON
    // (4), so the whole value is compared.
    DWORD kind = style & BS_TYPEMASK;
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// Buttons draw their labels through FLTK, which reads '@' as a symbol prefix.
bool LabelNeedsEscape(const WindowView& view) {
    return view.cls == CC_BUTTON && (view.style & BS_TYPEMASK) != BS_GROUPBOX;
}

Fl_Align StaticAlignment(DWORD style) {
    switch (style & 0x3) {
    case SS_CENTER: return FL_ALIGN_CENTER;
    case SS_RIGHT: return FL_ALIGN_RIGHT;
    default: return FL_ALIGN_LEFT;
    }
}

Fl_Widget* MakeWidget(const WindowView& view, Identity who, int x, int y, int w, int h) {
    switch (view.cls) {
    case CC_BUTTON:
        if ((view.style & BS_TYPEMASK) == BS_GROUPBOX)
            return new GroupBox(x, y, w, h);
        if (HasCheckMark(view.style))
            return new MarkButton(x, y, w, h, who, IsRadioKind(view.style));
        return new PushButton(x, y, w, h, who, (view.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
    case CC_EDIT: return new EditField(x, y, w, h, who, view.style & WS_BORDER);
    case CC_LISTBOX: return new ListBox(x, y, w, h, who, view.style & LBS_MULTIPLESEL);
    case CC_SCROLLBAR: return new ArrowBar(x, y, w, h, who);
    case CC_STATIC:
    default: return new StaticText(x, y, w, h, StaticAlignment(view.style));
    }
}

void ApplyFont(Fl_Widget* widget, const DialogFont& font) {
    widget->labelfont(font.face);
    widget->labelsize(font.size);
    if (auto* input = dynamic_cast<Fl_Input*>(widget)) {
        input->textfont(font.face);
        input->textsize(font.size);
    } else if (auto* list = dynamic_cast<Fl_Browser*>(widget)) {
        list->textfont(font.face);
        list->textsize(font.size);
    }
}

std::vector<std::pair<std::string, bool>>
ShownItems(const std::vector<std::pair<std::string, bool>>& items) {
    std::vector<std::pair<std::string, bool>> shown;
    for (const auto& [text, selected] : items)
        shown.emplace_back(ShownAsUtf8(text), selected);
    return shown;
}

std::string Shown(const Fl_Widget* widget) {
    return widget->label() ? widget->label() : "";
}

void SetVisible(Fl_Widget* widget, bool visible) {
    if (visible && !widget->visible())
        widget->show();
    else if (!visible && widget->visible())
        widget->hide();
}

void SetEnabled(Fl_Widget* widget, bool enabled) {
    if (enabled && !widget->active())
        widget->activate();
    else if (!enabled && widget->active())
        widget->deactivate();
}

// Space a control's text needs, for the layout check.
void NeededSize(const Fl_Widget* widget, const WindowView& view, int& w, int& h) {
    fl_font(widget->labelfont(), widget->labelsize());
    // Makes FLTK take '&' as the mark of an underlined shortcut, not as a character to measure.
    // The variable is global, so it is put back to 0 at the end.
    fl_draw_shortcut = 1;
    w = 0;
    h = 0;
    const std::string shown = ShownAsUtf8(view.text);
    if (view.cls == CC_STATIC) {
        // Static text wraps, so it is measured at the widget's width and normally only the height
        // counts. A width is reported when the text stays wider even so, as with one long word;
        // otherwise w becomes 0, which passes the check in ClippedTexts.
        w = widget->w();
        fl_measure(shown.c_str(), w, h, 0);
        if (w <= widget->w())
            w = 0;
    } else {
        fl_measure(shown.c_str(), w, h, 0);
        if (HasCheckMark(view.style))
            w += widget->labelsize() + 6;
        else if (auto* button = dynamic_cast<const PushButton*>(widget); button && button->image())
            w += button->image()->w() + button->IconGap() + 6;
        else if ((view.style & BS_TYPEMASK) == BS_GROUPBOX)
            w += 16;
        else
            w += 6;
    }
    fl_draw_shortcut = 0;
}

} // namespace

// Any name containing "courier", in either case, gets the fixed-width face, and all others get
// Helvetica. At scale 1, 8 points give 8 * 3 / 2 = 12 and 9 points give 13, since the division is
// done in integers before scaling; 0 points count as 8. The average width is taken over the 52
// letters and rounded up.
DialogFont FontFor(const std::string& name, WORD points) {
    static std::map<std::pair<int, int>, DialogFont> cache;
    DialogFont font;
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
    font.face = lower.find("courier") != std::string::npos ? FL_COURIER : FL_HELVETICA;
    // Points as Windows showed them on a 96 to 120 dpi screen, scaled to this one.
    font.size = int(std::lround((points ? points : 8) * 3 / 2 * CurrentScale()));
    auto key = std::make_pair(int(font.face), font.size);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    fl_font(font.face, font.size);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    font.averageWidth = int(std::ceil(fl_width(alphabet) / 52.0));
    font.height = fl_height();
    return cache[key] = font;
}

// Also brings a known window up to date: creation is skipped when the handle is already there, and
// the sync is done either way.
void Mirror::Created(HWND handle) {
    std::optional<WindowView> view = ViewWindow(handle);
    if (!view)
        return;
    changed_.insert(view->parent ? view->parent : handle);
    if (view->parent == 0) {
        if (!tops_.count(handle))
            CreateTop(*view);
        SyncTop(tops_[handle], *view);
        return;
    }
    auto top = tops_.find(view->parent);
    // A control whose dialog has no window yet is passed over here; SyncTop makes it from the
    // dialog's list of children when the dialog is synced.
    if (top == tops_.end())
        return;
    if (!controls_.count(handle))
        CreateControl(top->second, *view);
    SyncControl(top->second, controls_[handle], *view);
}

void Mirror::Changed(HWND handle) {
    auto control = controls_.find(handle);
    // Top-level windows take this path too, as they are not in controls_.
    if (control == controls_.end()) {
        Created(handle);
        return;
    }
    std::optional<WindowView> view = ViewWindow(handle);
    changed_.insert(control->second.dialog);
    if (view)
        SyncControl(tops_[control->second.dialog], control->second, *view);
}

void Mirror::Destroyed(HWND handle) {
    if (tops_.count(handle)) {
        ForgetTop(handle);
        return;
    }
    auto control = controls_.find(handle);
    if (control == controls_.end())
        return;
    Top& top = tops_[control->second.dialog];
    changed_.insert(control->second.dialog);
    std::erase(top.controls, handle);
    Fl_Widget* widget = control->second.widget;
    // The pointer is cleared before the widget goes, or Show would give the focus to a deleted
    // widget.
    if (top.window->platformFocus == widget)
        top.window->platformFocus = nullptr;
    top.window->remove(widget);
    // FLTK puts the deletion off until its event loop runs, so a control may be destroyed from
    // within its own callback.
    Fl::delete_widget(widget);
    top.window->redraw();
    controls_.erase(control);
}

bool Mirror::IsOpen(const std::string& templateName) const {
    return std::any_of(tops_.begin(), tops_.end(), [&](const auto& entry) {
        // Goes by the visibility last synced, not by whether the FLTK window is up, so a dialog
        // still waiting for ShowPending counts as open.
        return entry.second.templateName == templateName && entry.second.visible;
    });
}

void Mirror::CreateTop(const WindowView& view) {
    Top& top = tops_[view.handle];
    top.order = ++created_;
    top.modal = view.modal;
    // fresh_ is the window created last since ShowPending ran. If it has not been shown when a
    // modal window is created, it is held back: a dialog that opens a message box while it is
    // being set up appears only after the box is gone or hidden. The test must come before fresh_
    // takes the new handle.
    if (auto initialising = tops_.find(fresh_);
        view.modal && initialising != tops_.end() && !initialising->second.window->shown())
        initialising->second.held = true;
    fresh_ = view.handle;
    top.font = FontFor(view.fontName, view.fontSize);
    top.templateName = view.templateName;
    top.owner = view.owner;
    // FLTK adds a new widget to the current group, and creating a window makes that window
    // current. With none set, the new window stays a top-level one.
    Fl_Group::current(nullptr);
    top.window = new TopWindow(std::max(1, top.font.X(view.cx)), std::max(1, top.font.Y(view.cy)),
                               view.handle);
    if (auto owner = tops_.find(view.owner); owner != tops_.end())
        owner->second.window->owned.push_back(top.window);
    if (top.templateName == kBarTemplate)
        top.window->moved = [this](TopWindow& bar) { barPlace_.Moved(bar); };
}

void Mirror::CreateControl(Top& top, const WindowView& view) {
    const DialogFont& font = top.font;
    Fl_Group::current(nullptr);
    // Corners are mapped, not sizes, so that controls that meet in the template meet here.
    int left = font.X(view.x), upper = font.Y(view.y);
    // A control at 10 with a width of 40 and its neighbour at 50 both use X(50), so rounding
    // leaves no gap or overlap. Empty sizes become one pixel.
    int width = std::max(1, font.X(view.x + view.cx) - left);
    int height = std::max(1, font.Y(view.y + view.cy) - upper);
    Fl_Widget* widget =
        MakeWidget(view, Identity{view.parent, view.id}, left, upper, width, height);
    ApplyFont(widget, font);
    top.window->add(widget);
    top.controls.push_back(view.handle);
    Control& control = controls_[view.handle];
    control.dialog = view.parent;
    control.id = view.id;
    control.cls = view.cls;
    // The style at creation decided the widget's class, and SyncControl casts by it, so a later
    // change of style must not replace it.
    control.style = view.style;
    control.widget = widget;
}

void Mirror::SyncTop(Top& top, const WindowView& view) {
    TopWindow* window = top.window;
    const std::string title = ShownAsUtf8(view.text);
    if (Shown(window) != title)
        window->copy_label(title.c_str());
    window->blocked = !view.enabled;
    // Collected first because Destroyed erases from top.controls, which the loop below walks.
    std::vector<HWND> gone;
    for (HWND child : top.controls)
        if (std::find(view.children.begin(), view.children.end(), child) == view.children.end())
            gone.push_back(child);
    for (HWND child : gone)
        Destroyed(child);
    for (HWND child : view.children) {
        std::optional<WindowView> childView = ViewWindow(child);
        if (!childView)
            continue;
        if (!controls_.count(child))
            CreateControl(top, *childView);
        SyncControl(top, controls_[child], *childView);
    }
    // Done once, so that later syncs leave the window where it has been moved to, and after the
    // controls exist, since a message box is sized from them.
    if (!top.placed)
        Place(top, view);
    top.visible = view.visible;
    // Showing waits for ShowPending, while hiding is done at once. Each sync of a visible window
    // asks for it anew.
    top.showDue = view.visible;
    if (!view.visible && window->shown())
        window->hide();
}

void Mirror::SyncControl(Top& top, Control& control, const WindowView& view) {
    Fl_Widget* widget = control.widget;
    // Stays set while the widget is changed from this side and is cleared on the last line, so a
    // return in between would leave it set.
    TheInbox().quiet = true;
    const std::string shown = ShownAsUtf8(view.text);
    std::string text = LabelNeedsEscape(view) ? LiteralLabel(shown) : shown;
    if (control.cls == CC_EDIT) {
        auto* edit = static_cast<EditField*>(widget);
        // While the inbox has something pending from this control, the view may lag behind the
        // widget, which is then left alone. Equal text is not set again, as that would move the
        // cursor to the start.
        if (!TheInbox().HasPendingFrom(control.dialog, control.id) && shown != edit->value()) {
            edit->textfont(FontForText(top.font.face, shown));
            edit->value(shown.c_str());
            edit->position(0); // a new text is shown from its start, as Windows shows it
        }
    } else if (control.cls == CC_LISTBOX) {
        if (!TheInbox().HasPendingFrom(control.dialog, control.id))
            static_cast<ListBox*>(widget)->SetItems(ShownItems(view.items));
    } else if (control.cls != CC_SCROLLBAR && Shown(widget) != text) {
        widget->labelfont(FontForText(top.font.face, shown));
        widget->copy_label(text.c_str());
    }
    if (control.cls == CC_BUTTON && HasCheckMark(control.style))
        static_cast<Fl_Button*>(widget)->value(view.checked != 0);
    SetVisible(widget, view.visible);
    SetEnabled(widget, view.enabled);
    if (view.focused) {
        // Remembered even if the widget cannot take the focus yet: in a window that is not
        // visible, visible_r() is false, and Show hands the focus over later.
        top.window->platformFocus = widget;
        if (Fl::focus() != widget && widget->visible_r())
            widget->take_focus();
    } else if (top.window->platformFocus == widget) {
        top.window->platformFocus = nullptr;
    }
    // Also what InvalidateRect asks for. The window repaints the area, since some controls
    // draw no background of their own. It is drawn once, when input is awaited.
    top.window->damage(FL_DAMAGE_ALL, widget->x(), widget->y(), widget->w(), widget->h());
    TheInbox().quiet = false;
}

void Mirror::Place(Top& top, const WindowView& view) {
    top.placed = true;
    if (top.templateName == kMessageBoxTemplate)
        LayOutMessageBox(top);
    int x = top.font.X(view.x), y = top.font.Y(view.y);
    auto owner = tops_.find(view.owner);
    // Tests placed and not shown: an owner that is still held back already has a position to go
    // by.
    bool ownerShown = owner != tops_.end() && owner->second.placed;
    if (top.templateName == kMessageBoxTemplate) {
        int areaX, areaY, areaW, areaH;
        Fl::screen_work_area(areaX, areaY, areaW, areaH);
        TopWindow* base = ownerShown ? owner->second.window : nullptr;
        int cx = base ? base->x() + base->w() / 2 : areaX + areaW / 2;
        int cy = base ? base->y() + base->h() / 2 : areaY + areaH / 2;
        x = cx - top.window->w() / 2;
        y = cy - top.window->h() / 2;
    } else if (ownerShown) {
        x += owner->second.window->x();
        y += owner->second.window->y();
    }
    if (top.templateName == kBarTemplate) {
        barPlace_.Place(top.window->w(), top.window->h(), x, y);
    } else {
        int areaX, areaY, areaW, areaH;
        Fl::screen_work_area(areaX, areaY, areaW, areaH, x, y);
        // Keeps the window within the work area: with an area from 0 to 1920 and a width of 400, x
        // = 1700 becomes 1520. The outer max wins when the window is larger than the area, so the
        // left and top edges stay in view.
        x = std::max(areaX, std::min(x, areaX + areaW - top.window->w()));
        y = std::max(areaY, std::min(y, areaY + areaH - top.window->h()));
    }
    top.window->position(x, y);
}

void Mirror::MonitorsChanged() {
    for (auto& [handle, top] : tops_)
        if (top.templateName == kBarTemplate && top.window->shown())
            barPlace_.MonitorsChanged(*top.window);
}

// The bar's dialogs stay above it with it. The window manager puts each window it is
// asked about on top of its new layer, so they are asked in the order they were made:
// each owner before the windows it owns.
void Mirror::SetBarAbove(bool above) {
    barAbove_ = above;
    std::vector<const Top*> kept;
    // fl_xid needs a window that is shown; one shown later gets its hints from Show.
    for (const auto& [handle, top] : tops_)
        if (top.window->shown() && RoleOf(top) != WindowRole::Main)
            kept.push_back(&top);
    SortByCreation(kept);
    for (const Top* top : kept)
        KeepAbove(fl_display, fl_xid(top->window), above, false);
}

// A message box is sized to its text, as the system lays it out.
void Mirror::LayOutMessageBox(Top& top) {
    Fl_Widget* text = nullptr;
    std::vector<Fl_Widget*> buttons;
    for (HWND child : top.controls) {
        const Control& control = controls_[child];
        if (control.id == kMessageTextId)
            text = control.widget;
        else if (control.cls == CC_BUTTON)
            buttons.push_back(control.widget);
    }
    const DialogFont& font = top.font;
    int margin = font.X(8), gap = font.Y(8);
    int buttonW = font.X(40), buttonH = font.Y(14);
    int textW = 0, textH = 0;
    if (text && text->label()) {
        fl_font(font.face, font.size);
        int areaX, areaY, areaW, areaH;
        Fl::screen_work_area(areaX, areaY, areaW, areaH);
        textW = 0;
        fl_measure(text->label(), textW, textH, 0);
        // The first measurement has no width limit. Text wider than three fifths of the work area
        // (1152 of 1920 pixels) is measured again, wrapped at that width, which gives the height
        // it really needs.
        if (textW > areaW * 3 / 5) {
            textW = areaW * 3 / 5;
            fl_measure(text->label(), textW, textH, 0);
        }
    }
    const int count = int(buttons.size());
    const int rowW = count * buttonW + std::max(0, count - 1) * margin;
    int width = std::max({textW + 2 * margin, rowW + 2 * margin, font.X(120)});
    int height = gap + textH + gap + buttonH + gap;
    top.window->size(width, height);
    if (auto* message = dynamic_cast<StaticText*>(text))
        message->underlinePrefix = false; // a message is shown as it is written
    if (text) {
        text->resize(margin, gap, width - 2 * margin, textH);
        text->align(FL_ALIGN_CENTER | FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_WRAP);
    }
    // The row is centred. With two 80-pixel buttons, a margin of 16 and a width of 240, rowW is
    // 176 and the buttons start at 32 and 128.
    for (int i = 0; i < count; ++i)
        buttons[i]->resize((width - rowW) / 2 + i * (buttonW + margin), gap + textH + gap, buttonW,
                           buttonH);
}

void Mirror::ShowPending() {
    // From here on no window counts as being set up, so a modal window created later does not hold
    // back the ones made before this call.
    fresh_ = 0;
    std::vector<Top*> due;
    for (auto& entry : tops_) {
        Top& top = entry.second; // not a structured binding: the lambda below captures it
        // A held window is released once no later modal window is visible. Later means a higher
        // order, so an older modal dialog does not hold it.
        if (top.held)
            top.held = std::any_of(tops_.begin(), tops_.end(), [&](const auto& other) {
                return other.second.modal && other.second.visible && other.second.order > top.order;
            });
        if (top.window->visible())
            top.showDue = false;
        else if (top.visible && top.showDue && !top.held && !hidden_.count(entry.first))
            due.push_back(&top);
    }
    SortByCreation(due);
    for (Top* top : due) {
        top->showDue = false;
        Show(*top);
        // PublishChanged skips windows that are not shown, so a window's first publication is
        // asked for here.
        changed_.insert(top->window->Handle());
    }
}

void Mirror::Show(Top& top) {
    ShowWithHints(*top.window, HintsFor(top));
    if (top.templateName == kBarTemplate)
        barPlace_.Shown(*top.window);
    if (top.window->platformFocus)
        top.window->platformFocus->take_focus();
}

// Drops a dialog and its controls in one go. The control records are only erased, since FLTK
// deletes child widgets with their window. Owners lose their pointers to the window before it is
// deleted, barPlace_ gets it while it is still up, and the entry in tops_ is erased last because
// top refers to it.
void Mirror::ForgetTop(HWND handle) {
    changed_.erase(handle);
    Top& top = tops_[handle];
    for (HWND child : top.controls)
        controls_.erase(child);
    for (auto& [other, entry] : tops_)
        std::erase(entry.window->owned, top.window);
    if (top.templateName == kBarTemplate)
        barPlace_.Closing(*top.window);
    top.window->hide();
    Fl::delete_widget(top.window);
    tops_.erase(handle);
}

void Mirror::RefreshExtras() {
    // The watcher is installed once and captures this, so the Mirror must outlive it.
    if (!menuWatched_) {
        menuWatched_ = true;
        WatchButtonMenus([this](const Identity& who, const std::vector<MenuLine>* lines) {
            MenuShown(who, lines);
        });
    }
    // changed_ is read but not cleared; PublishChanged clears it, so the extras are applied only
    // if this runs first.
    for (HWND handle : changed_) {
        auto top = tops_.find(handle);
        if (top == tops_.end())
            continue;
        for (HWND child : top->second.controls)
            if (Control& control = controls_[child]; dynamic_cast<PushButton*>(control.widget))
                ApplyExtras(control);
    }
}

void Mirror::ApplyExtras(Control& control) {
    auto* button = static_cast<PushButton*>(control.widget);
    ButtonExtras extras = ButtonExtrasOf(control.dialog, control.id).value_or(ButtonExtras{});
    const Icon* icon = extras.icon.empty() ? nullptr : &IconFor(extras.icon, button->IconSize());
    control.iconPath = icon && icon->image ? icon->path : "";
    button->SetExtras(extras, icon ? icon->image : nullptr);
}

// The menu runs a loop of its own: what it shows is published at once, not at the next wait.
void Mirror::MenuShown(const Identity& who, const std::vector<MenuLine>* lines) {
    // Null lines reset both members, which is how a closed menu drops out of the published text.
    menuOf_ = lines ? who : Identity{};
    menuLines_ = lines ? *lines : std::vector<MenuLine>{};
    changed_.insert(who.dialog);
    PublishChanged();
    // Xlib only buffers the property change; this sends it.
    XFlush(fl_display);
}

// Lists the texts that need more room than their widgets have. Message boxes are left out because
// they are sized to their text, and edits and lists because their contents can scroll.
std::vector<std::string> Mirror::ClippedTexts() const {
    std::vector<std::string> lines;
    for (const auto& [handle, control] : controls_) {
        const Top& top = tops_.at(control.dialog);
        if (top.templateName == kMessageBoxTemplate || control.cls == CC_EDIT ||
            control.cls == CC_LISTBOX || control.cls == CC_SCROLLBAR)
            continue;
        std::optional<WindowView> view = ViewWindow(handle);
        if (!view || view->text.empty())
            continue;
        int needW = 0, needH = 0;
        NeededSize(control.widget, *view, needW, needH);
        if (needW > control.widget->w() || needH > control.widget->h())
            lines.push_back(top.templateName + " " + std::to_string(control.id) + " \"" +
                            view->text + "\" needs " + std::to_string(needW) + "x" +
                            std::to_string(needH) + ", has " + std::to_string(control.widget->w()) +
                            "x" + std::to_string(control.widget->h()));
    }
    return lines;
}

namespace {

// Escapes quotes, backslashes and line breaks, so that a text stays on one line and its end can be
// found: say "hi" becomes "say \"hi\"".
std::string Quoted(const std::string& bytes) {
    std::string out = "\"";
    for (char c : ShownAsUtf8(bytes)) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

// One line for the title, then one for each control: id, text, where it is drawn (pixels
// within the window), mark, focus and list items.
std::string Describe(const WindowView& window, const std::unordered_map<HWND, Fl_Widget*>& widgets,
                     const std::function<std::string(HWND)>& extraLines) {
    std::string text = "title " + Quoted(window.text) + "\n";
    for (HWND child : window.children) {
        std::optional<WindowView> view = ViewWindow(child);
        auto widget = widgets.find(child);
        if (!view || widget == widgets.end())
            continue;
        const Fl_Widget* shown = widget->second;
        // A focused button may give 7 "OK" @10,20,80,24 focused, where the four numbers are x, y,
        // width and height.
        text += std::to_string(view->id) + " " + Quoted(view->text) + " @" +
                std::to_string(shown->x()) + "," + std::to_string(shown->y()) + "," +
                std::to_string(shown->w()) + "," + std::to_string(shown->h());
        if (view->checked)
            text += " checked";
        if (view->focused)
            text += " focused";
        if (const auto* list = dynamic_cast<const ListBox*>(shown))
            text += " rows " + std::to_string(list->FirstShownRow()) + "," +
                    std::to_string(list->RowHeight());
        // A star marks a selected item: A and a selected B give "A" *"B".
        for (const auto& [item, selected] : view->items)
            text += " " + std::string(selected ? "*" : "") + Quoted(item);
        text += "\n" + extraLines(child);
    }
    return text;
}

} // namespace

// What a button shows beyond its label, one line each: its tooltip, the file of its icon
// and the icon's size, and its menu while open ("-" before a line that cannot be chosen).
std::string Mirror::ExtraLines(HWND child) const {
    // The lines look like tip 5 "Start", icon 5 "path" 16x16 and menu 5 "Open" -"Close", where 5
    // is the control's id. A child that is not a PushButton adds nothing.
    auto control = controls_.find(child);
    auto* button =
        control == controls_.end() ? nullptr : dynamic_cast<PushButton*>(control->second.widget);
    if (!button)
        return "";
    const std::string id = std::to_string(control->second.id);
    std::string text;
    if (!button->Extras().tooltip.empty())
        text += "tip " + id + " " + Quoted(button->Extras().tooltip) + "\n";
    if (button->image())
        text += "icon " + id + " " + Quoted(control->second.iconPath) + " " +
                std::to_string(button->image()->w()) + "x" + std::to_string(button->image()->h()) +
                "\n";
    // Dialog and id are compared together, since two dialogs may use the same id.
    if (menuOf_.dialog == control->second.dialog && menuOf_.id == control->second.id) {
        text += "menu " + id;
        for (const MenuLine& line : menuLines_)
            text += std::string(" ") + (line.enabled ? "" : "-") + Quoted(line.text);
        text += "\n";
    }
    return text;
}

void Mirror::PublishChanged() {
    if (!publish) {
        changed_.clear();
        return;
    }
    static Atom property = XInternAtom(fl_display, "_TOLVEX_WINDOW", False);
    static Atom utf8 = XInternAtom(fl_display, "UTF8_STRING", False);
    for (HWND handle : changed_) {
        auto top = tops_.find(handle);
        std::optional<WindowView> view = ViewWindow(handle);
        // The X window exists only while the FLTK window is shown. A window skipped here also
        // leaves the set, and ShowPending enters it again once it is shown.
        if (top == tops_.end() || !view || !top->second.window->shown())
            continue;
        std::unordered_map<HWND, Fl_Widget*> widgets;
        for (HWND child : top->second.controls)
            widgets[child] = controls_[child].widget;
        std::string text =
            Describe(*view, widgets, [this](HWND child) { return ExtraLines(child); });
        XChangeProperty(fl_display, fl_xid(top->second.window), property, utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    }
    changed_.clear();
}

} // namespace tolvex::x11
