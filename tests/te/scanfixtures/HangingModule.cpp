// A VST3 module that never finishes loading.
#include <unistd.h>

namespace
{
struct HangOnLoad
{
    HangOnLoad()
    {
        // A handled signal makes pause() return, so the loop waits again.
        for (;;)
            pause();
    }
};
// Constructed during static initialisation, so loading stalls before a host can call ModuleEntry.
const HangOnLoad hangOnLoad;
} // namespace

extern "C" __attribute__ ((visibility ("default"))) bool ModuleEntry (void*) { return true; }
extern "C" __attribute__ ((visibility ("default"))) bool ModuleExit() { return true; }
extern "C" __attribute__ ((visibility ("default"))) void* GetPluginFactory() { return nullptr; }
