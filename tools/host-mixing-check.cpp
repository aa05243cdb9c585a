// Checks the buffer routines the installed Ardour 7 uses for writes outside their destination, for
// every alignment of destination and source within a 64-byte line and a range of lengths. The
// routines are looked up as the host's library finds them, so a preloaded stand-in (LD_PRELOAD of
// tools/host-soak-mixing.cpp built as a library) is what gets checked in its place. Prints
// one line per routine and fails when any routine writes outside its destination. On a CPU with
// AVX-512, Ardour 7.3's routines do (up to 16 bytes past the end): that is the heap damage its
// headless export shows, whatever plug-in runs (see tools/host-soak.sh -m).
//
//   c++ -std=c++17 -O1 -rdynamic -o /tmp/host-mixing-check tools/host-mixing-check.cpp -ldl
//   LD_LIBRARY_PATH=/usr/lib/ardour7 /tmp/host-mixing-check
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

// What the host's program provides to its library, which refuses to load without them.
struct _VSTState;
void vstfx_exit() {}
int vstfx_init (void*) { return 0; }
void vstfx_destroy_editor (_VSTState*) {}

namespace
{
using Copying = void (*) (float*, const float*, unsigned int);
using Mixing = void (*) (float*, const float*, unsigned int, float);
using Scaling = void (*) (float*, unsigned int, float);

constexpr int lineFloats = 16;
constexpr int blockFloats = 1024;
constexpr float untouched = 7.0f;

// Runs `call` (destination, source, length) for every alignment pair and length; counts the cases
// that changed anything outside the destination.
template <typename Call>
int countStrayWrites (Call call)
{
    int stray = 0;
    std::vector<float> source (blockFloats, 1.0f);
    for (int destinationOffset = 0; destinationOffset < lineFloats; ++destinationOffset)
        for (int sourceOffset = 0; sourceOffset < lineFloats; ++sourceOffset)
            for (unsigned int length = 1; length < 300; length += 7)
            {
                auto* destination = static_cast<float*> (std::aligned_alloc (64, blockFloats * sizeof (float)));
                auto* from = static_cast<float*> (std::aligned_alloc (64, blockFloats * sizeof (float)));
                for (int i = 0; i < blockFloats; ++i)
                {
                    destination[i] = untouched;
                    from[i] = source[(size_t)i];
                }
                call (destination + destinationOffset, from + sourceOffset, length);
                for (int i = 0; i < blockFloats; ++i)
                {
                    const bool inside = i >= destinationOffset && i < destinationOffset + (int)length;
                    if (!inside && destination[i] != untouched)
                    {
                        ++stray;
                        break;
                    }
                }
                std::free (destination);
                std::free (from);
            }
    return stray;
}
} // namespace

int main()
{
    if (!__builtin_cpu_supports ("avx512f"))
    {
        std::printf ("this CPU has no AVX-512: the host does not use these routines here\n");
        return 0;
    }
    void* host = dlopen ("/usr/lib/ardour7/libardour.so.3", RTLD_LAZY | RTLD_GLOBAL);
    if (host == nullptr)
    {
        std::printf ("cannot load the host's library: %s\n", dlerror());
        return 2;
    }
    int failing = 0;
    const auto report = [&failing] (const char* name, void* routine, auto check)
    {
        if (routine == nullptr)
        {
            std::printf ("%s: not in this host\n", name);
            return;
        }
        const int stray = check();
        std::printf ("%s: %d of %d cases write outside the destination\n", name, stray, lineFloats * lineFloats * 43);
        failing += stray > 0 ? 1 : 0;
    };
    void* mix = dlsym (RTLD_DEFAULT, "_Z31x86_avx512f_mix_buffers_no_gainPfPKfj");
    report (
        "mix_buffers_no_gain", mix,
        [mix]
        { return countStrayWrites ([mix] (float* d, const float* s, unsigned int n) { ((Copying)mix) (d, s, n); }); });
    void* copy = dlsym (RTLD_DEFAULT, "_Z23x86_avx512f_copy_vectorPfPKfj");
    report ("copy_vector", copy,
            [copy] {
                return countStrayWrites ([copy] (float* d, const float* s, unsigned int n)
                                         { ((Copying)copy) (d, s, n); });
            });
    void* mixGain = dlsym (RTLD_DEFAULT, "_Z33x86_avx512f_mix_buffers_with_gainPfPKfjf");
    report ("mix_buffers_with_gain", mixGain,
            [mixGain]
            {
                return countStrayWrites ([mixGain] (float* d, const float* s, unsigned int n)
                                         { ((Mixing)mixGain) (d, s, n, 0.5f); });
            });
    void* gain = dlsym (RTLD_DEFAULT, "_Z32x86_avx512f_apply_gain_to_bufferPfjf");
    report ("apply_gain_to_buffer", gain,
            [gain] {
                return countStrayWrites ([gain] (float* d, const float*, unsigned int n)
                                         { ((Scaling)gain) (d, n, 0.5f); });
            });
    return failing > 0 ? 1 : 0;
}
