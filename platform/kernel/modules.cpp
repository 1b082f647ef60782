// Modules: descriptors that libraries register, LoadLibrary over dlopen, exports,
// string and dialog resources.
#include "platform/kernel/modules.h"
#include "platform/ascii.h"
#include "platform/kernel/lifecycle.h"
#include "platform/win16.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <string>
#include <vector>

namespace {

// Windows 3.x LoadLibrary error codes.
constexpr HINSTANCE kFileNotFound = 2;
constexpr HINSTANCE kNotAModule = 11;
constexpr HINSTANCE kStartupFailed = 20;
// Handles start well above 32, the border below which callers read LoadLibrary's result as an
// error.
constexpr HINSTANCE kFirstInstance = 0x0100;
constexpr WORD kWepOrdinal = 1;

// One loaded module under its instance handle. The descriptor of a shared module lies inside the
// shared object, so it must not be used once that is unmapped.
struct LoadedModule {
    const ModuleDescriptor* descriptor = nullptr;
    void* shared = nullptr; // dlopen handle; null for a module linked into the program
    std::string path;       // what dlopen opened
    unsigned uses = 0;
};

// registered holds what can be attached without dlopen, loaded what is in use. A module linked
// into the program stays registered after its last FreeLibrary, so it can be loaded again.
struct Modules {
    std::vector<const ModuleDescriptor*> registered;
    std::map<HINSTANCE, LoadedModule> loaded;
    HINSTANCE nextInstance = kFirstInstance;
};

Modules& modules() {
    static Modules instance;
    return instance;
}

// MAKEINTRESOURCE packs a 16-bit number into the pointer. Test this before reading name as text,
// since such a pointer leads to no string.
bool IsOrdinal(LPCSTR name) {
    return reinterpret_cast<uintptr_t>(name) < 0x10000;
}
WORD OrdinalOf(LPCSTR name) {
    return WORD(reinterpret_cast<uintptr_t>(name));
}

// "TOLVEX", "tolvex.dll" -> "TOLVEX" / "tolvex": the module name a file name stands for.
std::string ModuleNameOf(const std::string& name) {
    // With no separator, npos + 1 wraps to 0 and the whole name is kept. C:\apps\tolvex.dll gives
    // tolvex.
    std::string base = name.substr(name.find_last_of("/\\:") + 1);
    size_t dot = base.rfind('.');
    if (dot != std::string::npos && tolvex::EqualsNoCase(base.substr(dot), ".dll"))
        base.resize(dot);
    return base;
}

const ModuleDescriptor* RegisteredNamed(const std::string& moduleName) {
    for (const ModuleDescriptor* d : modules().registered)
        if (d->moduleName && tolvex::EqualsNoCase(d->moduleName, moduleName))
            return d;
    return nullptr;
}

// The pointer stays good while other modules come and go, as map nodes do not move; it ends with
// this module's own erase.
LoadedModule* LoadedNamed(const std::string& moduleName, HINSTANCE* instance) {
    for (auto& [handle, module] : modules().loaded)
        if (module.descriptor->moduleName &&
            tolvex::EqualsNoCase(module.descriptor->moduleName, moduleName)) {
            *instance = handle;
            return &module;
        }
    return nullptr;
}

LoadedModule* Loaded(HINSTANCE instance) {
    auto it = modules().loaded.find(instance);
    return it == modules().loaded.end() ? nullptr : &it->second;
}

std::string PlatformDirectory() {
    // dladdr finds the file that holds LoadLibrary itself, which is the platform's own library or
    // the program it is linked into.
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&LoadLibrary), &info) || !info.dli_fname)
        return {};
    std::string self = info.dli_fname;
    size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash);
}

// Opens the shared object of a module: beside the platform first, then where dlopen looks.
void* OpenShared(const std::string& moduleName, std::string* opened) {
    std::string file = "lib" + tolvex::LowerCopy(moduleName) + ".so";
    std::vector<std::string> candidates;
    std::string dir = PlatformDirectory();
    if (!dir.empty())
        candidates.push_back(dir + "/" + file);
    candidates.push_back(file);
    for (const std::string& candidate : candidates)
        if (void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            *opened = candidate;
            return handle;
        }
    return nullptr;
}

// Drops the descriptors that lived in a shared object that is no longer mapped.
void ForgetIfUnmapped(const LoadedModule& module) {
    if (!module.shared)
        return;
    dlclose(module.shared);
    // RTLD_NOLOAD only succeeds when the object is still mapped, and then adds a reference that
    // must be given back. The descriptor is still valid in that case and stays registered.
    if (void* still = dlopen(module.path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        return;
    }
    auto& list = modules().registered;
    // Only the pointer's value is compared, as its target is gone.
    list.erase(std::remove(list.begin(), list.end(), module.descriptor), list.end());
}

HINSTANCE NewInstanceHandle() {
    Modules& m = modules();
    // Handles in use are passed over, and after 0xFFFF the search starts again at kFirstInstance,
    // so no handle is below 0x100. A result of 0 means none is free.
    for (unsigned tries = 0; tries < 0x10000; ++tries) {
        HINSTANCE candidate = m.nextInstance;
        m.nextInstance = HINSTANCE(candidate == 0xFFFF ? kFirstInstance : candidate + 1);
        if (!m.loaded.count(candidate))
            return candidate;
    }
    return 0;
}

HINSTANCE Attach(LoadedModule module) {
    HINSTANCE instance = NewInstanceHandle();
    if (instance == 0) {
        ForgetIfUnmapped(module);
        return 0;
    }
    module.uses = 1;
    // Entered before startup runs, so that startup can already use its instance with LoadString or
    // GetProcAddress.
    modules().loaded.emplace(instance, module);
    const ModuleDescriptor* d = module.descriptor;
    // A startup that returns 0 refuses the load, and the entry is taken back without calling the
    // module's exit routine.
    if (d->startup && d->startup(instance) == 0) {
        modules().loaded.erase(instance);
        ForgetIfUnmapped(module);
        return kStartupFailed;
    }
    return instance;
}

const ExportEntry* FindExport(const ModuleDescriptor* d, LPCSTR name) {
    for (size_t i = 0; i < d->exportCount; ++i) {
        const ExportEntry& e = d->exports[i];
        if (IsOrdinal(name) ? e.ordinal == OrdinalOf(name)
                            : (e.name && tolvex::EqualsNoCase(e.name, name)))
            return &e;
    }
    return nullptr;
}

} // namespace

extern "C" {

void RegisterModuleDescriptor(const ModuleDescriptor* module) {
    if (!module)
        return;
    auto& list = modules().registered;
    if (std::find(list.begin(), list.end(), module) == list.end())
        list.push_back(module);
}

HINSTANCE LoadLibrary(LPCSTR name) {
    if (!name || IsOrdinal(name) || !*name)
        return kFileNotFound;
    std::string moduleName = ModuleNameOf(name);
    HINSTANCE instance = 0;
    // A second load shares the instance and does not run startup again, but needs its own
    // FreeLibrary.
    if (LoadedModule* module = LoadedNamed(moduleName, &instance)) {
        ++module->uses;
        return instance;
    }
    LoadedModule module;
    module.descriptor = RegisteredNamed(moduleName);
    if (module.descriptor)
        return Attach(module);

    // The list's length tells afterwards whether dlopen's constructors registered something.
    size_t before = modules().registered.size();
    module.shared = OpenShared(moduleName, &module.path);
    if (!module.shared)
        return kFileNotFound;
    // The descriptor handed over while dlopen ran the object's constructors; one that
    // was registered at an earlier load when the object stayed mapped.
    auto& list = modules().registered;
    module.descriptor = list.size() > before ? list.back() : RegisteredNamed(moduleName);
    if (!module.descriptor) {
        dlclose(module.shared);
        return kNotAModule;
    }
    return Attach(module);
}

void FreeLibrary(HINSTANCE instance) {
    LoadedModule* module = Loaded(instance);
    // Other users keep the module alive: with two loads the first call only lowers uses from 2 to
    // 1.
    if (!module || --module->uses > 0)
        return;
    // The exit routine runs while the module is still in the table and mapped, so it can use its
    // instance and its own code.
    if (const ExportEntry* wep = FindExport(module->descriptor, MAKEINTRESOURCE(kWepOrdinal)))
        if (wep->address)
            reinterpret_cast<int (*)(int)>(wep->address)(0);
    // Copied because erase destroys what module points to, while ForgetIfUnmapped still needs the
    // handle and path.
    LoadedModule gone = *module;
    modules().loaded.erase(instance);
    ForgetIfUnmapped(gone);
}

FARPROC GetProcAddress(HINSTANCE instance, LPCSTR name) {
    LoadedModule* module = Loaded(instance);
    if (!module || !name)
        return nullptr;
    const ExportEntry* e = FindExport(module->descriptor, name);
    return e ? e->address : nullptr;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = '\0';
    LoadedModule* module = Loaded(instance);
    if (!module)
        return 0;
    const ModuleDescriptor* d = module->descriptor;
    for (size_t i = 0; i < d->stringCount; ++i) {
        if (d->strings[i].id != id || !d->strings[i].text)
            continue;
        // One byte is kept for the terminator: size 79 copies at most 78 characters, and the
        // result counts those without it.
        size_t length = std::min(std::strlen(d->strings[i].text), size_t(size - 1));
        std::memcpy(buffer, d->strings[i].text, length);
        buffer[length] = '\0';
        return int(length);
    }
    return 0;
}

} // extern "C"

const DialogTemplate* FindDialogTemplate(HINSTANCE instance, LPCSTR name) {
    LoadedModule* module = Loaded(instance);
    if (!module || !name)
        return nullptr;
    const ModuleDescriptor* d = module->descriptor;
    for (size_t i = 0; i < d->dialogCount; ++i) {
        const DialogTemplate& t = d->dialogs[i];
        if (IsOrdinal(name) ? t.resourceId == OrdinalOf(name)
                            : (t.name && tolvex::EqualsNoCase(t.name, name)))
            return &t;
    }
    return nullptr;
}

namespace tolvex {

void ResetModulesForTests() {
    Modules& m = modules();
    // Modules are dropped whatever their use count and without their exit routine; those linked
    // into the program stay registered.
    auto loaded = std::move(m.loaded);
    m.loaded.clear();
    for (auto& [instance, module] : loaded)
        ForgetIfUnmapped(module);
    m.nextInstance = kFirstInstance;
}

} // namespace tolvex
