// FLTK widgets that look and behave like the Windows 3.x controls they mirror. They
// change nothing of their own accord that the platform owns (check marks, focus of
// record): they report what the user did to the inbox and wait to be told.
#pragma once

#include "platform/user/button_extras.h"
#include "platform/win16.h"

#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Widget.H>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tolvex::x11 {

// Which control of which dialog a widget stands for.
struct Identity {
    HWND dialog = 0;
    WORD id = 0;
};

// Label text with FLTK's symbol prefix '@' taken literally; '&' keeps its Windows meaning.
std::string LiteralLabel(const std::string& text);

class TopWindow : public Fl_Double_Window {
  public:
    TopWindow(int w, int h, HWND handle);
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;
    HWND Handle() const { return handle_; }
    bool blocked = false; // disabled by a modal dialog: no input reaches it
    Fl_Widget* platformFocus = nullptr;
    std::vector<TopWindow*> owned;         // raised above this window whenever it is clicked
    std::function<void(TopWindow&)> moved; // once shown: the user or the window manager moved it

  private:
    void RaiseOwned();
    HWND handle_;
};

// A push button answers the left mouse button only, as on Windows; one with extras
// (button_extras.h) also shows an icon and a tooltip, opens its menu on the right button
// and takes drops; the arrow keys move the focus to the next button that way.
class PushButton : public Fl_Button {
  public:
    PushButton(int x, int y, int w, int h, Identity who, bool isDefault);
    void draw() override;
    int handle(int event) override;
    Identity Who() const { return who_; }
    // icon: null for none. The image is kept by the icon cache.
    void SetExtras(const ButtonExtras& extras, Fl_Image* icon);
    const ButtonExtras& Extras() const { return extras_; }
    // The side of the square an icon is drawn in, from the button's height, and the space
    // between the icon and the label.
    int IconSize() const;
    int IconGap() const;

  private:
    void DrawIconAndLabel();
    Identity who_;
    bool isDefault_;
    ButtonExtras extras_;
};

// Radio button or check box whose mark only the platform sets.
class MarkButton : public Fl_Light_Button {
  public:
    MarkButton(int x, int y, int w, int h, Identity who, bool radio);
    int handle(int event) override;

  private:
    Identity who_;
};

class GroupBox : public Fl_Widget {
  public:
    GroupBox(int x, int y, int w, int h);
    void draw() override;
};

class StaticText : public Fl_Widget {
  public:
    StaticText(int x, int y, int w, int h, Fl_Align align);
    void draw() override;
    bool underlinePrefix = true; // '&' underlines the next character, as in dialogs
};

class EditField : public Fl_Input {
  public:
    EditField(int x, int y, int w, int h, Identity who, bool border);
    int handle(int event) override;

  private:
    Identity who_;
};

class ListBox : public Fl_Browser {
  public:
    ListBox(int x, int y, int w, int h, Identity who, bool multiple);
    int handle(int event) override;
    void SetItems(const std::vector<std::pair<std::string, bool>>& items);
    std::vector<int> Selection() const;
    void ReportIfChanged();
    // Where the rows are, for automation: the first row shown and each row's height.
    int FirstShownRow() const { return topline() > 0 ? topline() - 1 : 0; }
    int RowHeight() const;

  private:
    bool ToggleRowAtPointer();
    Identity who_;
    bool multiple_;
    std::vector<int> known_; // the selection the platform knows of
};

// A vertical scroll bar whose parts report scroll codes; it keeps no position.
class ArrowBar : public Fl_Widget {
  public:
    ArrowBar(int x, int y, int w, int h, Identity who);
    ~ArrowBar() override;
    void draw() override;
    int handle(int event) override;

  private:
    int ArrowHeight() const;
    int CodeAt(int y) const;
    void Report(int code);
    static void Repeat(void* self);
    Identity who_;
    int pressed_ = -1;
};

} // namespace tolvex::x11
