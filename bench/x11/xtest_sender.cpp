// Presses a key through XTEST COUNT times. For each press it notes the time just before
// it sends the release (the event that fires a release binding), then waits until the
// started program has appended its own time to STAMPFILE, and prints the difference
// in microseconds, one line per press.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

double Now() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

std::vector<double> ReadStamps(const char* path) {
    std::vector<double> stamps;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            stamps.push_back(std::strtod(line.c_str(), nullptr));
    return stamps;
}

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s KEYSYM COUNT STAMPFILE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    KeySym keysym = XStringToKeysym(argv[1]);
    KeyCode keycode = XKeysymToKeycode(display, keysym);
    int count = std::atoi(argv[2]);
    if (!keycode || count <= 0) {
        std::fprintf(stderr, "no key %s on this display\n", argv[1]);
        return 2;
    }
    size_t seen = ReadStamps(argv[3]).size();
    for (int press = 0; press < count; ++press) {
        XTestFakeKeyEvent(display, keycode, True, 0);
        XSync(display, False);
        Pause(30);
        double sent = Now();
        XTestFakeKeyEvent(display, keycode, False, 0);
        XFlush(display);
        std::vector<double> stamps;
        for (double deadline = sent + 3; Now() < deadline; Pause(1)) {
            stamps = ReadStamps(argv[3]);
            if (stamps.size() > seen)
                break;
        }
        if (stamps.size() <= seen) {
            std::fprintf(stderr, "press %d started nothing within 3 s\n", press + 1);
            return 1;
        }
        std::printf("%.1f\n", (stamps[seen] - sent) * 1e6);
        std::fflush(stdout);
        seen = stamps.size();
        Pause(60);
    }
    return 0;
}
