// A drag source for the tests, as a file manager is one: drags a text/uri-list over a
// point of a window and drops it there through XDND, then prints what the target said:
// "finished accepted", "finished refused" or "refused at POSITION" (the target would not
// take it there), and ends with status 0; status 1 when the target never answered.
//   tolvex-x11-xdnd WINDOW X Y URI...   (X, Y within the window)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

Display* g_display;
Window g_source;

Atom A(const char* name) {
    return XInternAtom(g_display, name, False);
}

void Send(Window target, const char* type, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = A(type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(g_source);
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(g_display, target, False, NoEventMask, &event);
    XFlush(g_display);
}

// Serves the data when asked; true once the message of that type came, in *reply.
bool Await(const char* type, const std::string& data, XClientMessageEvent* reply) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        while (XPending(g_display)) {
            XEvent event;
            XNextEvent(g_display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == A(type)) {
                *reply = event.xclient;
                return true;
            }
            if (event.type == SelectionRequest) {
                XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent answer{};
                answer.xselection.type = SelectionNotify;
                answer.xselection.requestor = request.requestor;
                answer.xselection.selection = request.selection;
                answer.xselection.target = request.target;
                answer.xselection.time = request.time;
                answer.xselection.property = None;
                if (request.target == A("text/uri-list")) {
                    XChangeProperty(g_display, request.requestor, request.property, request.target,
                                    8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data.data()),
                                    int(data.size()));
                    answer.xselection.property = request.property;
                }
                XSendEvent(g_display, request.requestor, False, NoEventMask, &answer);
                XFlush(g_display);
            }
        }
        struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s WINDOW X Y URI...\n", argv[0]);
        return 2;
    }
    g_display = XOpenDisplay(nullptr);
    if (!g_display)
        return 1;
    Window target = Window(std::strtoul(argv[1], nullptr, 0));
    int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
    std::string uris;
    for (int i = 4; i < argc; ++i)
        uris += std::string(argv[i]) + "\r\n";
    g_source = XCreateSimpleWindow(g_display, DefaultRootWindow(g_display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(g_display, A("XdndSelection"), g_source, CurrentTime);
    int rootX = 0, rootY = 0;
    Window child = None;
    XTranslateCoordinates(g_display, target, DefaultRootWindow(g_display), x, y, &rootX, &rootY,
                          &child);
    Send(target, "XdndEnter", 5L << 24, long(A("text/uri-list")), 0, 0);
    Send(target, "XdndPosition", 0, long(rootX) << 16 | rootY, CurrentTime,
         long(A("XdndActionCopy")));
    XClientMessageEvent reply{};
    if (!Await("XdndStatus", uris, &reply)) {
        std::printf("no answer\n");
        return 1;
    }
    if (!(reply.data.l[1] & 1)) {
        Send(target, "XdndLeave", 0, 0, 0, 0);
        std::printf("refused at position\n");
        return 0;
    }
    Send(target, "XdndDrop", 0, CurrentTime, 0, 0);
    if (!Await("XdndFinished", uris, &reply)) {
        std::printf("no answer\n");
        return 1;
    }
    std::printf("finished %s\n", reply.data.l[1] & 1 ? "accepted" : "refused");
    return 0;
}
