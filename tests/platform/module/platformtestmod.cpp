// A module that the platform tests load with LoadLibrary: it counts its start-ups and
// exit procedure calls in the environment, which outlives the module's unloading.
#include "platform/win16.h"

#include <cstdio>
#include <cstdlib>

namespace {

void Bump(const char* variable) {
    const char* old = getenv(variable);
    char text[16];
    snprintf(text, sizeof text, "%d", (old ? atoi(old) : 0) + 1);
    setenv(variable, text, 1);
}

int Startup(HINSTANCE instance) {
    Bump("PLATFORMTESTMOD_STARTUPS");
    char text[16];
    snprintf(text, sizeof text, "%u", instance);
    setenv("PLATFORMTESTMOD_INSTANCE", text, 1);
    return 1;
}

extern "C" int Wep(int) {
    Bump("PLATFORMTESTMOD_WEPS");
    return 1;
}

extern "C" int Answer() {
    return 42;
}

const ExportEntry kExports[] = {
    {"WEP", 1, TRUE, reinterpret_cast<FARPROC>(&Wep)},
    {"ANSWER", 2, FALSE, reinterpret_cast<FARPROC>(&Answer)},
};

const StringResource kStrings[] = {{7, "seven"}};

const ModuleDescriptor kModule = {
    "PLATFORMTESTMOD", "Platform test module", kExports, 2, nullptr, 0, kStrings, 1, Startup,
};

struct Registrar {
    Registrar() { RegisterModuleDescriptor(&kModule); }
} registrar;

} // namespace
