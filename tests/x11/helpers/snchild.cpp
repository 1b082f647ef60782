// A program started with startup notification: writes its DESKTOP_STARTUP_ID to the file
// it is given (and its process id beside it, in FILE.pid), then maps a window of its class (its
// file name) once the file GO exists beside it, and stays until it is ended. Given "exit" instead
// of a file, it ends at once.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "exit") == 0)
        return 0;
    const char* id = std::getenv("DESKTOP_STARTUP_ID");
    std::string path = argv[1];
    if (FILE* file = std::fopen((path + ".pid").c_str(), "w")) {
        std::fprintf(file, "%d\n", int(getpid()));
        std::fclose(file);
    }
    if (FILE* file = std::fopen((path + ".tmp").c_str(), "w")) {
        std::fprintf(file, "%s\n", id ? id : "");
        std::fclose(file);
        std::rename((path + ".tmp").c_str(), path.c_str());
    }
    std::string go = path.substr(0, path.rfind('/') + 1) + "GO";
    while (access(go.c_str(), F_OK) != 0)
        usleep(20 * 1000);
    Display* x = XOpenDisplay(nullptr);
    if (!x)
        return 1;
    Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 100, 100, 0, 0, 0);
    std::string name = argv[0];
    name = name.substr(name.rfind('/') + 1);
    XClassHint hint{name.data(), name.data()};
    XSetClassHint(x, window, &hint);
    XMapWindow(x, window);
    XSync(x, False);
    for (;;)
        pause();
}
