// Reading a voice's gathered frames at its speed through the band-limiting kernel.
#include "nq/sfz/SincTable.h"
#include "nq/sfz/Voice.h"

#include <algorithm>

namespace nq::sfz
{
template <int channels>
int Voice::interpolate (int live, std::int64_t first, std::int64_t end, double ratio, double stretch,
                        const SincTable& sinc, RenderScratch& scratch) noexcept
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
    const float* levels = scratch.levels.data();
    constexpr int maxTaps = 2 * SincTable::maxHalfWidth;
    if (stretch == 1.0)
    {
        // Unstretched, the kernel is a row of taps per phase, interpolated between the two
        // phases around the point.
        const int taps = sinc.taps;
        for (int i = 0; i < produced; ++i)
        {
            const float q = fraction[i] * static_cast<float> (SincTable::phases);
            const int phase = std::min (static_cast<int> (q), SincTable::phases - 1);
            const float t = q - static_cast<float> (phase);
            const float* row = sinc.row (phase);
            const float* slope = sinc.slope (phase);
            float k[maxTaps];
            for (int j = 0; j < taps; ++j)
                k[j] = row[j] + t * slope[j];
            for (int c = 0; c < channels; ++c)
            {
                const float* y =
                    scratch.gathered[static_cast<std::size_t> (c)].data() + index[i] - (sinc.halfWidth - 1);
                // Four running sums: the compiler keeps them in one register and adds four taps at a time.
                float sum[4] {};
                for (int j = 0; j < taps; j += 4)
                    for (int l = 0; l < 4; ++l)
                        sum[l] += y[j + l] * k[j + l];
                scratch.voiceOut[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)] =
                    ((sum[0] + sum[1]) + (sum[2] + sum[3])) * levels[i];
            }
        }
        return produced;
    }
    // Stretched by the speed, the kernel takes out first what would fold back into the audible
    // band; it reaches that many more frames.
    const int reach = sinc.reach (stretch);
    const int count = (2 * reach + 3) / 4 * 4; // whole fours; the taps past the kernel's end are 0
    const float step = static_cast<float> (SincTable::phases / stretch); // table places per frame
    float kernel[2 * RenderScratch::maxReach + 4];
    float place[2 * RenderScratch::maxReach + 4];
    for (int j = 0; j < count; ++j)
        place[j] = static_cast<float> (j) * step;
    for (int i = 0; i < produced; ++i)
    {
        // The taps' places in the table rise by `step` from the first, which lies inside it.
        const float u = (static_cast<float> (sinc.halfWidth) -
                         (static_cast<float> (reach - 1) + fraction[i]) / static_cast<float> (stretch)) *
                        SincTable::phases;
        for (int j = 0; j < count; ++j)
            kernel[j] = sinc.atPlace (u + place[j]);
        float weights[4] {};
        for (int j = 0; j < count; j += 4)
            for (int l = 0; l < 4; ++l)
                weights[l] += kernel[j + l];
        const float weight = (weights[0] + weights[1]) + (weights[2] + weights[3]);
        // The stretched taps fall between the table's; their own sum keeps a constant's level exact.
        const float gain = weight != 0.0f ? levels[i] / weight : 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float* y = scratch.gathered[static_cast<std::size_t> (c)].data() + index[i] - reach + 1;
            float sum[4] {};
            for (int j = 0; j < count; j += 4)
                for (int l = 0; l < 4; ++l)
                    sum[l] += y[j + l] * kernel[j + l];
            scratch.voiceOut[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)] =
                ((sum[0] + sum[1]) + (sum[2] + sum[3])) * gain;
        }
    }
    return produced;
}

template int Voice::interpolate<1> (int, std::int64_t, std::int64_t, double, double, const SincTable&,
                                    RenderScratch&) noexcept;
template int Voice::interpolate<2> (int, std::int64_t, std::int64_t, double, double, const SincTable&,
                                    RenderScratch&) noexcept;
} // namespace nq::sfz
