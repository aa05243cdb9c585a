// The unison loop's one source, compiled once per instruction set (see UnisonKernelBaseline.cpp and
// UnisonKernelAvx2.cpp). Lanes are fixed at four or eight so the compiler vectorises them.
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/engine/Wavetable.h"

#include <algorithm>

namespace
{
template <int lanes>
void renderLanes (const nq::wave::engine::UnisonJob& job) noexcept
{
    using nq::wave::engine::Wavetable;
    std::uint32_t phase[lanes], increment[lanes];
    float gl[lanes], gr[lanes];
    for (int j = 0; j < lanes; ++j)
    {
        const bool used = j < job.voices;
        phase[j] = job.phases[j];
        increment[j] = used ? job.increments[j] : 0u;
        gl[j] = used ? job.gainsLeft[j] : 0.0f;
        gr[j] = used ? job.gainsRight[j] : 0.0f;
    }
    const int frames = job.frameCount;
    float position = job.position, gain = job.gain;
    for (int n = 0; n < job.length; ++n)
    {
        position += job.positionStep;
        const float x = position * static_cast<float> (frames - 1);
        const int lower = std::min (static_cast<int> (x), std::max (frames - 2, 0));
        const float ff = x - static_cast<float> (lower);
        const int upper = std::min (lower + 1, frames - 1);
        const float* r0 = job.samples + (static_cast<std::size_t> (lower) * Wavetable::levels + static_cast<std::size_t> (job.level)) * Wavetable::rowLength;
        const float* r1 = job.samples + (static_cast<std::size_t> (upper) * Wavetable::levels + static_cast<std::size_t> (job.level)) * Wavetable::rowLength;
        float sumL = 0.0f, sumR = 0.0f;
        for (int j = 0; j < lanes; ++j)
        {
            const std::uint32_t i = phase[j] >> 21;
            const float fraction = static_cast<float> (phase[j] & 0x1FFFFFu) * 0x1.0p-21f;
            const float a = r0[i] + fraction * (r0[i + 1] - r0[i]);
            const float b = r1[i] + fraction * (r1[i + 1] - r1[i]);
            const float s = a + ff * (b - a);
            phase[j] += increment[j];
            sumL += s * gl[j];
            sumR += s * gr[j];
        }
        gain += job.gainStep;
        job.outLeft[n] += gain * sumL;
        job.outRight[n] += gain * sumR;
    }
    for (int j = 0; j < lanes && j < job.voices; ++j)
        job.phases[j] = phase[j];
}

void renderAny (const nq::wave::engine::UnisonJob& job) noexcept
{
    if (job.voices <= 1)
        renderLanes<1> (job);
    else if (job.voices <= 4)
        renderLanes<4> (job);
    else
        renderLanes<8> (job);
}
} // namespace
