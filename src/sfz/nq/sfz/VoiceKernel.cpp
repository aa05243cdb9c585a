// Reading a voice's gathered frames at its speed through the band-limiting kernel.
#include "nq/sfz/SincTable.h"
#include "nq/sfz/Voice.h"

#include <algorithm>
#include <cstring>

namespace nq::sfz
{
namespace
{
/** Four floats the compiler keeps in one vector register. */
using Four = float __attribute__ ((vector_size (16)));

Four load (const float* from) noexcept
{
    Four x;
    std::memcpy (&x, from, sizeof (x)); // any alignment
    return x;
}
} // namespace

template <int channels>
int Voice::interpolate (int live, std::int64_t first, std::int64_t end, double ratio, const SincTable& sinc,
                        RenderScratch& scratch) noexcept
{
    if (ratio == 1.0 && position == static_cast<double> (static_cast<std::int64_t> (position)))
    {
        // At the sample's own pitch every point falls on a frame, where the
        // interpolation gives that frame itself: copy it, a block at a time.
        const auto at = static_cast<std::int64_t> (position);
        const int produced = static_cast<int> (std::clamp<std::int64_t> (end - at, 0, live));
        const auto base = static_cast<std::size_t> (at - first);
        const float* levels = scratch.levels.data();
        for (int c = 0; c < channels; ++c)
        {
            const float* in = scratch.gathered[static_cast<std::size_t> (c)].data() + base;
            float* out = scratch.voiceOut[static_cast<std::size_t> (c)].data();
            for (int i = 0; i < produced; ++i)
                out[i] = in[i] * levels[i];
        }
        position += produced;
        return produced;
    }
    // The position is a chain from frame to frame; the interpolation is not: work out
    // every frame's place first, then interpolate each channel in a loop of its own.
    int produced = 0;
    auto* index = scratch.index.data();
    auto* fraction = scratch.fraction.data();
    for (; produced < live; ++produced)
    {
        if (static_cast<std::int64_t> (position) >= end)
            break;
        const double p = position - static_cast<double> (first);
        const auto idx = static_cast<std::size_t> (p);
        index[produced] = static_cast<std::int32_t> (idx);
        fraction[produced] = static_cast<float> (p - static_cast<double> (idx));
        position += ratio;
    }
    // The kernel is a row of taps per phase, interpolated between the two phases around the
    // point; stretched kernels are tables of their own, so every speed takes this one loop.
    const float* levels = scratch.levels.data();
    const int taps = sinc.taps;
    const float phases = static_cast<float> (sinc.phases);
    const float* gathered[2] = { scratch.gathered[0].data(), scratch.gathered[channels - 1].data() };
    for (int i = 0; i < produced; ++i)
    {
        const int from = index[i] - (sinc.halfWidth - 1); // the first tap's frame, inside the gathered ones
        const float q = fraction[i] * phases;
        const int phase = std::min (static_cast<int> (q), sinc.phases - 1);
        const float t = q - static_cast<float> (phase);
        const float* row = sinc.row (phase);
        const float* slope = sinc.slope (phase);
        // Four taps at a time in one register; the rows and slopes are read once for every channel.
        Four sum[channels] {};
        for (int j = 0; j < taps; j += 4)
        {
            const Four k = load (row + j) + t * load (slope + j);
            for (int c = 0; c < channels; ++c)
                sum[c] += load (gathered[c] + from + j) * k;
        }
        for (int c = 0; c < channels; ++c)
            scratch.voiceOut[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)] =
                ((sum[c][0] + sum[c][1]) + (sum[c][2] + sum[c][3])) * levels[i];
    }
    return produced;
}

template int Voice::interpolate<1> (int, std::int64_t, std::int64_t, double, const SincTable&, RenderScratch&) noexcept;
template int Voice::interpolate<2> (int, std::int64_t, std::int64_t, double, const SincTable&, RenderScratch&) noexcept;
} // namespace nq::sfz
