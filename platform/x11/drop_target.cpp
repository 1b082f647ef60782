/*
 * Receives files dragged onto push buttons as the target side of the XDND protocol. A system
 * handler sees X events before FLTK does: enter records the source and whether it offers a URI
 * list, position picks the button and answers with a status, and drop asks for the data. The data
 * arrives later as a SelectionNotify, where the paths go to the inbox and the source is told that
 * the drag is finished. One drag is tracked at a time, and Reset ends it. Start sets the display
 * the rest relies on.
 */
#include "platform/x11/drop_target.h"

#include "platform/kernel/messages.h"
#include "platform/x11/inbox.h"
#include "platform/x11/uri_list.h"
#include "platform/x11/widgets.h"
#include "platform/x11/window_property.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace tolvex::x11 {
namespace {

struct Atoms {
    Atom enter, position, status, leave, drop, finished, selection, typeList, copy, uriList,
        property;
};

// Interned on the first call and kept, so later calls make no round trip; the display passed then
// is the one that counts.
const Atoms& TheAtoms(::Display* display) {
    static const Atoms atoms{
        XInternAtom(display, "XdndEnter", False),      XInternAtom(display, "XdndPosition", False),
        XInternAtom(display, "XdndStatus", False),     XInternAtom(display, "XdndLeave", False),
        XInternAtom(display, "XdndDrop", False),       XInternAtom(display, "XdndFinished", False),
        XInternAtom(display, "XdndSelection", False),  XInternAtom(display, "XdndTypeList", False),
        XInternAtom(display, "XdndActionCopy", False), XInternAtom(display, "text/uri-list", False),
        XInternAtom(display, "_TOLVEX_DROP", False)};
    return atoms;
}

// The push button under a point of one of our windows, when it takes drops now.
PushButton* ButtonAt(Window window, int rootX, int rootY, ::Display* display) {
    auto* top = dynamic_cast<TopWindow*>(fl_find(window));
    if (!top || top->blocked || !top->visible())
        return nullptr;
    int x = 0, y = 0;
    Window child = None;
    // Positions arrive in root coordinates, while FLTK children are placed relative to their
    // window.
    XTranslateCoordinates(display, DefaultRootWindow(display), window, rootX, rootY, &x, &y,
                          &child);
    for (int i = 0; i < top->children(); ++i) {
        auto* button = dynamic_cast<PushButton*>(top->child(i));
        if (button && button->visible() && button->active() && button->Extras().takesDrops &&
            x >= button->x() && x < button->x() + button->w() && y >= button->y() &&
            y < button->y() + button->h())
            return button;
    }
    return nullptr;
}

// An XDND message from the target to the drag's source: data[0] names the target window.
void SendToSource(::Display* display, Window source, Atom type, const std::array<long, 5>& data) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.display = display;
    message.xclient.window = source;
    message.xclient.message_type = type;
    message.xclient.format = 32;
    std::copy(data.begin(), data.end(), message.xclient.data.l);
    XSendEvent(display, source, False, NoEventMask, &message);
    XFlush(display);
}

} // namespace

void DropTarget::Start(::Display* display) {
    display_ = display;
    TheAtoms(display);
    Fl::add_system_handler(OnSystemEvent, this);
}

int DropTarget::OnSystemEvent(void* event, void* self) {
    auto* target = static_cast<DropTarget*>(self);
    auto* xevent = static_cast<XEvent*>(event);
    // Returning 1 keeps the event from FLTK; client messages that are not XDND, such as a window
    // manager's close request, return 0 and go on to it.
    if (xevent->type == ClientMessage)
        return target->OnClientMessage(xevent->xclient) ? 1 : 0;
    if (xevent->type == SelectionNotify &&
        xevent->xselection.selection == TheAtoms(target->display_).selection) {
        target->OnSelection(xevent->xselection);
        return 1;
    }
    return 0;
}

bool DropTarget::OnClientMessage(const XClientMessageEvent& message) {
    const Atoms& atoms = TheAtoms(display_);
    if (message.message_type == atoms.enter) {
        Reset();
        source_ = Window(message.data.l[0]);
        target_ = message.window;
        TakeTypes(message);
    } else if (message.message_type == atoms.position) {
        OnPosition(message);
    } else if (message.message_type == atoms.leave) {
        // Once the data has been requested, a leave must not wipe the state that OnSelection still
        // needs.
        if (!awaitingData_)
            Reset();
    } else if (message.message_type == atoms.drop) {
        OnDrop(message);
    } else {
        return false;
    }
    return true;
}

void DropTarget::TakeTypes(const XClientMessageEvent& enter) {
    const Atoms& atoms = TheAtoms(display_);
    offersUris_ = false;
    // Bit 0 says the source offers more than three types. When it is clear, the types are in the
    // message itself; otherwise they are in a property on the source window.
    if (!(enter.data.l[1] & 1)) {
        for (int i = 2; i <= 4; ++i)
            offersUris_ |= Atom(enter.data.l[i]) == atoms.uriList;
        return;
    }
    for (long type : LongsProperty(display_, source_, atoms.typeList, XA_ATOM))
        offersUris_ |= Atom(type) == atoms.uriList;
}

void DropTarget::OnPosition(const XClientMessageEvent& message) {
    if (Window(message.data.l[0]) != source_ || awaitingData_)
        return;
    // Root x sits in the high 16 bits and y in the low: 0x012C00C8 is x 300, y 200.
    int x = int(message.data.l[2] >> 16 & 0xFFFF), y = int(message.data.l[2] & 0xFFFF);
    PushButton* button = offersUris_ ? ButtonAt(message.window, x, y, display_) : nullptr;
    accepting_ = button != nullptr;
    // Ids are kept rather than the button pointer, which could dangle by the time the data
    // arrives.
    dialog_ = button ? button->Who().dialog : 0;
    control_ = button ? button->Who().id : 0;
    target_ = message.window;
    SendStatus(accepting_);
}

void DropTarget::OnDrop(const XClientMessageEvent& message) {
    if (Window(message.data.l[0]) != source_)
        return;
    if (!accepting_) {
        // A refused drop is still answered, since the source waits for XdndFinished.
        SendFinished(false);
        Reset();
        return;
    }
    awaitingData_ = true;
    const Atoms& atoms = TheAtoms(display_);
    // Only a request: the source writes the list into our property on target_, and the answer
    // comes to OnSelection. The drop's own timestamp tells it which selection is meant.
    XConvertSelection(display_, atoms.selection, atoms.uriList, atoms.property, target_,
                      Time(message.data.l[2]));
    XFlush(display_);
}

void DropTarget::OnSelection(const XSelectionEvent& selection) {
    if (!awaitingData_ || selection.requestor != target_)
        return;
    std::string list;
    // None means the source could not convert the data; the list then stays empty.
    if (selection.property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // The length counts 32-bit units, hence the division by four, and True deletes the
        // property once it is read completely.
        if (XGetWindowProperty(display_, target_, selection.property, 0, LONG_MAX / 4, True,
                               AnyPropertyType, &type, &format, &count, &after, &data) == Success &&
            data && format == 8)
            list.assign(reinterpret_cast<const char*>(data), count);
        if (data)
            XFree(data);
    }
    std::vector<std::string> paths;
    std::string why;
    bool taken = LocalPaths(list, paths, &why);
    SendFinished(taken);
    if (taken) {
        InputEvent event;
        event.kind = InputEvent::Kind::Drop;
        event.window = HWND(dialog_);
        event.control = WORD(control_);
        event.paths = std::move(paths);
        TheInbox().Push(std::move(event));
    } else {
        Warn("%s; the drop does nothing", why.c_str());
    }
    Reset();
}

void DropTarget::SendStatus(bool accept) {
    const Atoms& atoms = TheAtoms(display_);
    // Accepting sends 3, refusing 2.
    const long flags = (accept ? 1 : 0) | 2; // positions keep coming: buttons differ
    SendToSource(display_, source_, atoms.status,
                 {long(target_), flags, 0, 0, accept ? long(atoms.copy) : long(None)});
}

void DropTarget::SendFinished(bool accepted) {
    const Atoms& atoms = TheAtoms(display_);
    SendToSource(display_, source_, atoms.finished,
                 {long(target_), accepted ? 1 : 0, accepted ? long(atoms.copy) : long(None)});
}

void DropTarget::Reset() {
    // target_ is left as it is; the next enter sets it.
    source_ = None;
    offersUris_ = false;
    accepting_ = false;
    dialog_ = 0;
    control_ = 0;
    awaitingData_ = false;
}

} // namespace tolvex::x11
