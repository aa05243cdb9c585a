// A VST3 module that dies as soon as a host loads it.
#include <csignal>

namespace
{
struct CrashOnLoad
{
    CrashOnLoad() { std::raise (SIGSEGV); }
};
const CrashOnLoad crashOnLoad;
} // namespace

extern "C" __attribute__ ((visibility ("default"))) bool ModuleEntry (void*) { return true; }
extern "C" __attribute__ ((visibility ("default"))) bool ModuleExit() { return true; }
extern "C" __attribute__ ((visibility ("default"))) void* GetPluginFactory() { return nullptr; }
