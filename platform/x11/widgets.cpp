/*
 * Turns what the user does to a dialog's widgets into events for the inbox and draws the widgets
 * in the Windows manner. An FLTK event enters a widget's handle, which swallows it, acts on it or
 * passes it to the FLTK base class; the base class may then run a callback that builds an
 * InputEvent from the widget's Identity and pushes it. List boxes also remember the selection last
 * set or reported, so that only a difference is sent. Raising owned windows, opening a button's
 * menu and moving the focus by arrow key are started here directly.
 */
#include "platform/x11/widgets.h"

#include "platform/x11/button_menu.h"
#include "platform/x11/focus_arrows.h"
#include "platform/x11/inbox.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>

namespace tolvex::x11 {

namespace {

void Report(InputEvent::Kind kind, Identity who) {
    InputEvent event;
    event.kind = kind;
    event.window = who.dialog;
    event.control = who.id;
    TheInbox().Push(std::move(event));
}

// The pointer leads to the widget's own who_ member, set in its constructor, so it holds as long
// as the widget does.
void ReportClick(Fl_Widget*, void* who) {
    Report(InputEvent::Kind::Click, *static_cast<Identity*>(who));
}

// The window manager's close (WM_DELETE_WINDOW) is Close from the system menu, for every
// window: the platform decides what it does (nothing for a disabled window), as for the
// script's close.
void ReportClose(Fl_Widget* widget, void*) {
    auto* window = static_cast<TopWindow*>(widget);
    Report(InputEvent::Kind::Close, Identity{window->Handle(), 0});
}

void ReportType(Fl_Widget* widget, void* who) {
    InputEvent event;
    event.kind = InputEvent::Kind::Type;
    event.window = static_cast<Identity*>(who)->dialog;
    event.control = static_cast<Identity*>(who)->id;
    // The event carries the whole text of the field after the change, not the characters typed.
    event.text = static_cast<Fl_Input*>(widget)->value();
    TheInbox().Push(std::move(event));
}

void ReportSelection(Fl_Widget* widget, void*) {
    static_cast<ListBox*>(widget)->ReportIfChanged();
}

// Windows buttons answer the left mouse button only.
bool OtherMouseButton(int event) {
    return (event == FL_PUSH || event == FL_DRAG || event == FL_RELEASE) &&
           Fl::event_button() != FL_LEFT_MOUSE;
}

// Focus, enter, leave, show and hide events are not in the list, so a blocked window still passes
// them to FLTK.
bool IsUserInput(int event) {
    switch (event) {
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOUSEWHEEL:
    case FL_KEYDOWN:
    case FL_KEYUP:
    case FL_SHORTCUT:
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE:
    case FL_PASTE: return true;
    default: return false;
    }
}

} // namespace

// FLTK draws "@@" as one '@', so "a@b" has to become "a@@b".
std::string LiteralLabel(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '@')
            out += '@';
        out += c;
    }
    return out;
}

TopWindow::TopWindow(int w, int h, HWND handle) : Fl_Double_Window(w, h), handle_(handle) {
    // An FLTK group makes itself the current parent when constructed; without this, widgets made
    // later would land in this window unasked.
    end();
    box(FL_UP_BOX); // the dialog frame, also where no window manager draws one
    callback(ReportClose);
}

int TopWindow::handle(int event) {
    if (blocked && IsUserInput(event)) {
        // A click on a blocked window does nothing but bring the windows it owns, such as the
        // dialog that blocks it, back into sight.
        if (event == FL_PUSH)
            RaiseOwned();
        return 1;
    }
    // FLTK would choose a child by itself when the window gains the focus; the widget the platform
    // named goes first, and FLTK chooses only when there is none or it refuses.
    if (event == FL_FOCUS && platformFocus && platformFocus->take_focus())
        return 1;
    int used = Fl_Double_Window::handle(event);
    if (event == FL_PUSH)
        RaiseOwned();
    return used;
}

void TopWindow::resize(int x, int y, int w, int h) {
    // Compared before the base class runs, since that overwrites x() and y(). A change of size
    // alone does not count as a move.
    bool elsewhere = x != this->x() || y != this->y();
    Fl_Double_Window::resize(x, y, w, h);
    if (elsewhere && shown() && moved)
        moved(*this);
}

// Works from the bottom up: each owned window is raised first and then those it owns, so the last
// one raised ends on top. The owned lists must form no cycle, or the recursion would not end. A
// window not yet shown has no X window to raise, hence the check.
void TopWindow::RaiseOwned() {
    for (TopWindow* window : owned) {
        if (window->shown() && window->visible()) {
            XRaiseWindow(fl_display, fl_xid(window));
            window->RaiseOwned();
        }
    }
}

PushButton::PushButton(int x, int y, int w, int h, Identity who, bool isDefault)
    : Fl_Button(x, y, w, h), who_(who), isDefault_(isDefault) {
    callback(ReportClick, &who_);
}

int PushButton::handle(int event) {
    if (OtherMouseButton(event)) {
        // Only the press of the right button opens the menu; its drag and release, and all events
        // of the middle button, are swallowed so that Fl_Button does not take them for a click.
        if (event == FL_PUSH && Fl::event_button() == FL_RIGHT_MOUSE && !extras_.menu.empty())
            OpenButtonMenu(*this);
        return 1;
    }
    if (event == FL_KEYBOARD && MoveFocusByArrow(*this, Fl::event_key()))
        return 1;
    return Fl_Button::handle(event);
}

void PushButton::SetExtras(const ButtonExtras& extras, Fl_Image* icon) {
    // copy_tooltip keeps its own copy, so the temporary string may go at the end of the statement.
    if (extras_.tooltip != extras.tooltip)
        copy_tooltip(extras.tooltip.empty() ? nullptr : LiteralLabel(extras.tooltip).c_str());
    // Stored before the early return below: the menu and the other extras may have changed while
    // the icon stayed the same.
    extras_ = extras;
    if (icon == image())
        return;
    image(icon);
    redraw();
}

// A button 25 high whose box takes 4 gives 25 - 4 - 2 = 19; a very low button still gets 8.
int PushButton::IconSize() const {
    return std::max(8, h() - Fl::box_dh(box()) - 2);
}

// The icon and the label, a small gap between them, centred together; the label is cut
// at the button's edge when both do not fit.
void PushButton::DrawIconAndLabel() {
    Fl_Image* icon = image();
    draw_box(value() ? fl_down(box()) : box(), color());
    fl_font(labelfont(), labelsize());
    int textW = 0, textH = 0;
    // With this global set, FLTK takes '&' as the underline mark and leaves it out of the width.
    // It is put back to 0 each time, since other drawing reads it too.
    fl_draw_shortcut = 1;
    fl_measure(label() ? label() : "", textW, textH, 0);
    fl_draw_shortcut = 0;
    const int inside = w() - Fl::box_dw(box()) - 2;
    // With 94 pixels inside, an icon of 16, a gap of 4 and a text of 40, 60 are used and the icon
    // starts 17 from the inner edge. When they need more than there is, the offset is 0 and the
    // text loses its end.
    const int used = icon->w() + IconGap() + textW;
    const int left = x() + Fl::box_dx(box()) + 1 + std::max(0, (inside - used) / 2);
    icon->draw(left, y() + (h() - icon->h()) / 2);
    const int textX = left + icon->w() + IconGap();
    // textX has to be computed before this line, because IconGap() gives 0 once the image is gone.
    // The image is put back right after the label, or the next draw would lose the icon.
    image(nullptr); // the label alone, beside the icon
    draw_label(textX, y(), std::max(0, x() + w() - Fl::box_dx(box()) - 1 - textX), h(),
               FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    image(icon);
    if (Fl::focus() == this)
        draw_focus();
}

int PushButton::IconGap() const {
    return image() ? std::max(2, image()->w() / 4) : 0;
}

void PushButton::draw() {
    if (image())
        DrawIconAndLabel();
    else
        Fl_Button::draw();
    // Drawn last, so the black line of the default button lies over the outermost pixels of its
    // frame.
    if (isDefault_) {
        fl_color(FL_FOREGROUND_COLOR);
        fl_rect(x(), y(), w(), h());
    }
}

MarkButton::MarkButton(int x, int y, int w, int h, Identity who, bool radio)
    : Fl_Light_Button(x, y, w, h), who_(who) {
    box(FL_NO_BOX);
    down_box(radio ? FL_ROUND_DOWN_BOX : FL_DOWN_BOX);
    selection_color(FL_FOREGROUND_COLOR);
    type(FL_NORMAL_BUTTON); // a click reports; it does not toggle the mark
    callback(ReportClick, &who_);
}

int MarkButton::handle(int event) {
    return OtherMouseButton(event) ? 1 : Fl_Light_Button::handle(event);
}

GroupBox::GroupBox(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {}

// The frame starts half a text height down, so that its top line runs through the middle of the
// caption: with a text height of 14 it lies 7 below y(). The caption is drawn over it afterwards.
void GroupBox::draw() {
    fl_font(labelfont(), labelsize());
    int textHeight = fl_height();
    int top = y() + textHeight / 2;
    fl_color(FL_DARK3);
    fl_rect(x(), top, w(), h() - textHeight / 2);
    if (!label() || !*label())
        return;
    int textWidth = 0, unused = 0;
    fl_draw_shortcut = 1;
    fl_measure(label(), textWidth, unused, 0);
    fl_draw_shortcut = 0;
    fl_color(color());
    // Wipes the frame line behind the caption, with 3 pixels to spare on either side of the text,
    // which starts at 8.
    fl_rectf(x() + 5, y(), textWidth + 6, textHeight);
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    fl_draw_shortcut = 1;
    fl_draw(label(), x() + 8, y(), textWidth, textHeight, FL_ALIGN_LEFT | FL_ALIGN_INSIDE, nullptr,
            0);
    fl_draw_shortcut = 0;
}

StaticText::StaticText(int x, int y, int w, int h, Fl_Align alignment) : Fl_Widget(x, y, w, h) {
    align(alignment | FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
}

void StaticText::draw() {
    fl_color(color());
    fl_rectf(x(), y(), w(), h());
    if (!label())
        return;
    fl_font(labelfont(), labelsize());
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    // Wrapped text may need more lines than the widget is high; the clip keeps them off the
    // neighbours.
    fl_push_clip(x(), y(), w(), h());
    fl_draw_shortcut = underlinePrefix ? 1 : 0;
    fl_draw(label(), x(), y(), w(), h(), align(), nullptr, 0);
    fl_draw_shortcut = 0;
    fl_pop_clip();
}

EditField::EditField(int x, int y, int w, int h, Identity who, bool border)
    : Fl_Input(x, y, w, h), who_(who) {
    box(border ? FL_DOWN_BOX : FL_FLAT_BOX);
    when(FL_WHEN_CHANGED);
    callback(ReportType, &who_);
}

int EditField::handle(int event) {
    // Sent before Fl_Input handles the press, so the inbox holds the focus change ahead of any
    // text change that follows. A press in a field that already has the focus sends none.
    if (event == FL_PUSH && Fl::focus() != this)
        Report(InputEvent::Kind::Focus, who_);
    return Fl_Input::handle(event);
}

ListBox::ListBox(int x, int y, int w, int h, Identity who, bool multiple)
    : Fl_Browser(x, y, w, h), who_(who), multiple_(multiple) {
    type(multiple ? FL_MULTI_BROWSER : FL_HOLD_BROWSER);
    format_char(0); // item texts are shown as they are
    box(FL_DOWN_BOX);
    when(FL_WHEN_CHANGED);
    callback(ReportSelection);
}

int ListBox::handle(int event) {
    if (event == FL_PUSH && Fl::focus() != this)
        Report(InputEvent::Kind::Focus, who_);
    // In a multiple-selection list a click turns its item on or off, the others stay.
    if (multiple_ && (event == FL_PUSH || event == FL_DRAG || event == FL_RELEASE) &&
        Fl::event_button() == FL_LEFT_MOUSE) {
        int X, Y, W, H;
        bbox(X, Y, W, H);
        // The box from bbox leaves out the frame and scroll bars, so presses there still reach
        // Fl_Browser and scroll the list.
        if (Fl::event_inside(X, Y, W, H)) {
            if (event == FL_PUSH && ToggleRowAtPointer()) {
                take_focus();
                ReportIfChanged();
            }
            // Drag and release end here too, as does a press below the last row; Fl_Browser would
            // otherwise apply its own selection rules over the toggle.
            return 1;
        }
    }
    return Fl_Browser::handle(event);
}

bool ListBox::ToggleRowAtPointer() {
    void* item = find_item(Fl::event_y());
    if (!item)
        return false;
    int line = lineno(item);
    select(line, !selected(line));
    return true;
}

// The first row stands for all of them; an empty list has none to measure and gets an estimate
// from the text size.
int ListBox::RowHeight() const {
    void* first = item_first();
    return first ? item_height(first) : textsize() + 2;
}

void ListBox::SetItems(const std::vector<std::pair<std::string, bool>>& items) {
    // Rows are rebuilt only when a text or the number of items differs, so a change of selection
    // alone keeps the scroll position.
    bool sameTexts = size() == int(items.size());
    for (int i = 0; sameTexts && i < size(); ++i)
        sameTexts = items[i].first == text(i + 1);
    if (!sameTexts) {
        clear();
        for (const auto& item : items)
            add(item.first.c_str());
    }
    // Noted before the rows are selected, so that a later ReportIfChanged finds no difference and
    // does not send the platform's own setting back as user input.
    known_.clear();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].second)
            known_.push_back(int(i));
    if (Selection() == known_)
        return;
    deselect();
    for (int index : known_)
        select(index + 1, 1);
}

std::vector<int> ListBox::Selection() const {
    std::vector<int> chosen;
    for (int line = 1; line <= size(); ++line)
        if (const_cast<ListBox*>(this)->selected(line))
            chosen.push_back(line - 1);
    return chosen;
}

// Both the FLTK callback and the toggle in handle come here. Since known_ is updated before the
// event goes out, a second call for the same selection sends nothing.
void ListBox::ReportIfChanged() {
    std::vector<int> chosen = Selection();
    if (chosen == known_)
        return;
    known_ = chosen;
    InputEvent event;
    event.kind = InputEvent::Kind::Select;
    event.window = who_.dialog;
    event.control = who_.id;
    event.indices = std::move(chosen);
    TheInbox().Push(std::move(event));
}

ArrowBar::ArrowBar(int x, int y, int w, int h, Identity who) : Fl_Widget(x, y, w, h), who_(who) {}

ArrowBar::~ArrowBar() {
    // The timer holds a bare pointer to this widget and would fire on a destroyed one if the bar
    // went away while pressed.
    Fl::remove_timeout(Repeat, this);
}

// Square arrows as long as the bar is at least twice as high as wide; a bar 16 wide and 20 high
// gets arrows of 10, which meet in the middle.
int ArrowBar::ArrowHeight() const {
    return std::min(w(), h() / 2);
}

// For a bar at y 0, 16 wide and 100 high: 0 to 15 is line up, 16 to 49 page up, 50 to 83 page down
// and 84 to 99 line down.
int ArrowBar::CodeAt(int py) const {
    int arrow = ArrowHeight();
    if (py < y() + arrow)
        return SB_LINEUP;
    if (py >= y() + h() - arrow)
        return SB_LINEDOWN;
    return py < y() + h() / 2 ? SB_PAGEUP : SB_PAGEDOWN;
}

void ArrowBar::draw() {
    int arrow = ArrowHeight();
    fl_color(FL_LIGHT2);
    fl_rectf(x(), y(), w(), h());
    fl_color(FL_DARK3);
    fl_rect(x(), y(), w(), h());
    for (int code : {SB_LINEUP, SB_LINEDOWN}) {
        int top = code == SB_LINEUP ? y() : y() + h() - arrow;
        draw_box(pressed_ == code ? FL_DOWN_BOX : FL_UP_BOX, x(), top, w(), arrow,
                 FL_BACKGROUND_COLOR);
        int cx = x() + w() / 2, cy = top + arrow / 2, r = std::max(2, std::min(w(), arrow) / 4);
        fl_color(active_r() ? FL_FOREGROUND_COLOR : FL_INACTIVE_COLOR);
        if (code == SB_LINEUP)
            fl_polygon(cx - r, cy + r / 2, cx + r, cy + r / 2, cx, cy - r / 2 - 1);
        else
            fl_polygon(cx - r, cy - r / 2, cx + r, cy - r / 2, cx, cy + r / 2 + 1);
    }
}

void ArrowBar::Report(int code) {
    InputEvent event;
    event.kind = InputEvent::Kind::Scroll;
    event.window = who_.dialog;
    event.control = who_.id;
    event.scrollCode = code;
    TheInbox().Push(std::move(event));
}

void ArrowBar::Repeat(void* self) {
    auto* bar = static_cast<ArrowBar*>(self);
    if (bar->pressed_ < 0)
        return;
    bar->Report(bar->pressed_);
    // The first repeat comes 0.4 seconds after the press, the later ones 0.1 seconds apart, until
    // the release sets pressed_ to -1 and removes the timer.
    Fl::repeat_timeout(0.1, Repeat, self);
}

int ArrowBar::handle(int event) {
    switch (event) {
    case FL_PUSH:
        if (Fl::event_button() != FL_LEFT_MOUSE)
            return 1;
        // The part is chosen once, at the press; dragging to another part does not change the code
        // that repeats.
        pressed_ = CodeAt(Fl::event_y());
        Report(pressed_);
        Fl::add_timeout(0.4, Repeat, this);
        redraw();
        return 1;
    case FL_DRAG: return 1;
    case FL_RELEASE:
        Fl::remove_timeout(Repeat, this);
        pressed_ = -1;
        redraw();
        return 1;
    default: return Fl_Widget::handle(event);
    }
}

} // namespace tolvex::x11
