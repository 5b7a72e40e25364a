/*
 * Looks for the window module on disk, loads it and calls one of its entry points by symbol name,
 * passing the caller's arguments straight through. Both public functions depend on one lookup that
 * reports its own failure on stderr and returns null; each then gives exit status 1 without a
 * window.
 */
#include "main/entry/WindowModule.h"

#include "main/logic/Startup.h"
#include "platform/system/Paths.h"

#include <dlfcn.h>

#include <cstdio>
#include <exception>
#include <string>

namespace {

// The loaded module's entry `symbol`, or null after telling why on stderr
// (the loader's message, as for a missing library).
void* WindowEntry(const char* symbol)
{
    const std::string folder = platform::ExecutableFolder();
    void* module = nullptr;
    ::dlerror();
    // The first candidate that exists is the only one tried: if it fails to load, the loop still
    // stops, and the loader's message is about that file.
    for (const std::string& candidate : {folder + std::string(kWindowModuleFile),
             folder + VISTRELLO_WINDOW_MODULE_FROM_BIN + std::string(kWindowModuleFile)}) {
        if (platform::IsRegularFile(candidate)) {
            module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            break;
        }
    }
    void* entry = module ? ::dlsym(module, symbol) : nullptr;
    if (entry == nullptr) {
        // Null when neither candidate existed, as no loader call has failed since the clearing
        // above; the fixed text is printed then.
        const char* problem = ::dlerror();
        std::fprintf(stderr, "vistrello: cannot load %.*s: %s\n", static_cast<int>(kWindowModuleFile.size()),
            kWindowModuleFile.data(), problem ? problem : "no such file beside the program or in its library folder");
    }
    return entry;
}

} // namespace

int RunWindowProgram(WindowStart& start)
{
    auto* run = reinterpret_cast<RunWindowEntry*>(WindowEntry(kRunWindowSymbol));
    if (run == nullptr) {
        // Nothing will run under this start's claim.
        try {
            start.Session.ShutDown();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "vistrello: %s\n", error.what());
        }
        return 1;
    }
    return run(start);
}

int ShowStartError(int& argc, char** argv, const char* message)
{
    auto* show = reinterpret_cast<ShowStartErrorEntry*>(WindowEntry(kShowStartErrorSymbol));
    if (show == nullptr) {
        // Without the module there is no box, so the message goes to stderr after the loader's
        // own.
        std::fprintf(stderr, "vistrello: %s\n", message);
        return 1;
    }
    return show(argc, argv, message);
}
