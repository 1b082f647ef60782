// Started by a hotkey: notes the time at once, then appends it to the file it is given.
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char** argv) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (argc < 2)
        return 2;
    char line[64];
    int length =
        std::snprintf(line, sizeof line, "%lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    int file = open(argv[1], O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file < 0)
        return 1;
    bool written = write(file, line, size_t(length)) == length;
    close(file);
    return written ? 0 : 1;
}
