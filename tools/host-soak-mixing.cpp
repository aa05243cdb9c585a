// Plain stand-ins for Ardour 7.3's AVX-512 buffer routines, preloaded into the host by
// tools/host-soak.sh -m. On a CPU with AVX-512 the host picks these routines for mixing, copying
// and gain, and they write up to 16 bytes past the end of the destination when it and the source
// are aligned differently (e.g. 16 and 48 bytes past a 64-byte boundary): the freewheel export
// mixes each channel into a heap buffer that way and damages the next block's header, which later
// aborts the host in free() or malloc(). Under valgrind the host sees no AVX-512 and runs clean.
// The host takes these routines' addresses through its symbol table, so a preloaded definition
// replaces them: with it the soak measures the plug-ins rather than the host's own overrun.
#include <cmath>

void x86_avx512f_mix_buffers_no_gain (float* dst, const float* src, unsigned int nframes)
{
    for (unsigned int i = 0; i < nframes; ++i)
        dst[i] += src[i];
}

void x86_avx512f_mix_buffers_with_gain (float* dst, const float* src, unsigned int nframes, float gain)
{
    for (unsigned int i = 0; i < nframes; ++i)
        dst[i] += src[i] * gain;
}

void x86_avx512f_copy_vector (float* dst, const float* src, unsigned int nframes)
{
    for (unsigned int i = 0; i < nframes; ++i)
        dst[i] = src[i];
}

void x86_avx512f_apply_gain_to_buffer (float* buf, unsigned int nframes, float gain)
{
    for (unsigned int i = 0; i < nframes; ++i)
        buf[i] *= gain;
}

float x86_avx512f_compute_peak (const float* buf, unsigned int nframes, float current)
{
    for (unsigned int i = 0; i < nframes; ++i)
        current = std::fmax (current, std::fabs (buf[i]));
    return current;
}

void x86_avx512f_find_peaks (const float* buf, unsigned int nframes, float* minf, float* maxf)
{
    float lo = *minf, hi = *maxf;
    for (unsigned int i = 0; i < nframes; ++i)
    {
        lo = std::fmin (lo, buf[i]);
        hi = std::fmax (hi, buf[i]);
    }
    *minf = lo;
    *maxf = hi;
}
