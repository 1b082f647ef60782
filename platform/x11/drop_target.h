// Our windows as XDND drop targets: a file manager or a menu drags files or a desktop
// entry (text/uri-list) onto a push button that takes drops. The XDND protocol lives here
// alone; what a drop means goes on as an input through the message loop.
#pragma once

#include <X11/Xlib.h>

namespace tolvex::x11 {

class DropTarget {
  public:
    void Start(::Display* display);

  private:
    static int OnSystemEvent(void* event, void* self);
    bool OnClientMessage(const XClientMessageEvent& message);
    void OnPosition(const XClientMessageEvent& message);
    void OnDrop(const XClientMessageEvent& message);
    void OnSelection(const XSelectionEvent& selection);
    void TakeTypes(const XClientMessageEvent& enter);
    void SendStatus(bool accept);
    void SendFinished(bool accepted);
    void Reset();

    ::Display* display_ = nullptr;
    Window source_ = None;
    Window target_ = None; // our top-level window the pointer is over
    bool offersUris_ = false;
    bool accepting_ = false;
    unsigned long dialog_ = 0; // the button the pointer is over, as the platform knows it
    unsigned short control_ = 0;
    bool awaitingData_ = false;
};

} // namespace tolvex::x11
