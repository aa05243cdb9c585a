/*
 * Sums the channel buffers into a stereo block, running each channel through its effects strip and
 * a gain ramp, then the sum through the master strip and master gain. The setters only store
 * settings and targets; mix picks them up at its next call and remembers the gains it reached, so
 * consecutive blocks join without a step. Peaks collect in atomics, which the read methods empty.
 * prepare comes before the first mix, since it readies the strips.
 */
#include "nq/drums/mixer/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace nq::drums
{
namespace
{
// The floor keeps zero away from the logarithm; 0.5 gives about -6 dB.
float toDb (float linear) noexcept { return linear > 1e-5f ? 20.0f * std::log10 (linear) : -100.0f; }
} // namespace

void Mixer::prepare (double sampleRate, int blockSize)
{
    for (auto& strip : strips)
        strip.prepare (sampleRate, blockSize);
    // As a new mixer: the first chunk fades in from silence, so every render from here starts alike.
    previousGains = {};
    // The master ramp restarts from unity, so any other target is reached over the first block.
    masterGain = 1.0f;
}

// An index beyond the channels is ignored, unlike in setEffects, where it lands on the master
// strip.
void Mixer::setChannel (Channel channel, const ChannelSettings& settings) noexcept
{
    const auto index = static_cast<std::size_t> (channel);
    if (index < channels.size())
        channels[index] = settings;
}

void Mixer::setEffects (std::size_t strip, const EffectSettings& settings) noexcept
{
    strips[std::min<std::size_t> (strip, channelCount)].configure (settings);
}

// Sets just the target; mix ramps masterGain to it over the next block. -20 dB gives 0.1.
void Mixer::setMasterDb (float dB) noexcept { masterTarget = dB <= -60.0f ? 0.0f : std::pow (10.0f, dB / 20.0f); }

std::pair<float, float> Mixer::targetGains (std::size_t channel, bool anySolo) const noexcept
{
    const ChannelSettings& c = channels[channel];
    // Mute wins over solo: a channel that has both stays silent.
    if (c.mute || (anySolo && !c.solo))
        return { 0.0f, 0.0f };
    float g = c.level <= -60.0f ? 0.0f : std::pow (10.0f, c.level / 20.0f);
    // Polarity is carried in the sign of the gain, so switching it ramps through zero instead of
    // jumping.
    if (c.phase)
        g = -g;
    const float p = std::clamp (c.pan, -1.0f, 1.0f);
    // Mono channels pan at constant power: the centre gives both sides about 0.707 of the gain,
    // and a full turn to one side gives that side all of it.
    if (channel < static_cast<std::size_t> (Channel::overheads))
    {
        const float theta = (p + 1.0f) * 0.25f * 3.14159265f;
        return { g * std::cos (theta), g * std::sin (theta) };
    }
    // Stereo channels are balanced, not panned: 0.5 halves the left side and leaves the right at
    // full gain, with no signal moved across.
    if (p > 0.0f)
        return { g * (1.0f - p), g };
    if (p < 0.0f)
        return { g, g * (1.0f + p) };
    return { g, g };
}

// Raises the meter and never lowers it. A failed exchange reloads stored, so the loop retries
// against the newest value and ends once that is at least as large, even if a reader cleared the
// meter meanwhile.
void Mixer::notePeak (std::atomic<float>& meter, float value) noexcept
{
    float stored = meter.load();
    while (stored < value && !meter.compare_exchange_weak (stored, value))
    {
    }
}

namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
// Four and eight floats per vector. The integer types have matching sizes so that magnitudeOf can
// reinterpret the bits.
typedef float Four __attribute__ ((vector_size (16)));
typedef int FourBits __attribute__ ((vector_size (16)));
typedef float Eight __attribute__ ((vector_size (32)));
typedef int EightBits __attribute__ ((vector_size (32)));

template <typename Vector>
__attribute__ ((always_inline)) inline Vector load (const float* p) noexcept
{
    Vector v;
    // Copying bytes puts no alignment demand on the caller's buffers.
    std::memcpy (&v, p, sizeof (Vector));
    return v;
}

template <typename Vector, typename Bits>
__attribute__ ((always_inline)) inline Vector magnitudeOf (Vector v) noexcept
{
    // Clearing the sign bit gives the absolute value of every lane at once.
    return reinterpret_cast<Vector> (reinterpret_cast<Bits> (v) & 0x7fffffff);
}

/** Adds the two sources under gains ramped from their previous to their target values and
    returns the larger magnitude added; the outputs never overlap the sources. A vector of samples
    at a time, each rounded as the plain loop rounds it; the peak is a maximum, so its order does
    not matter. */
template <typename Vector, typename Bits>
__attribute__ ((always_inline)) inline float
addRampedLanes (float* __restrict left, float* __restrict right, const float* __restrict sourceLeft,
                const float* __restrict sourceRight, float pl, float tl, float pr, float tr, float step, int n) noexcept
{
    constexpr int width = static_cast<int> (sizeof (Vector) / sizeof (float));
    Vector peaks {}, lanes {};
    // Holds each lane's offset within the vector: 0, 1, 2, 3 for four lanes.
    for (int j = 0; j < width; ++j)
        lanes[j] = static_cast<float> (j);
    int k = 0;
    for (; k + width <= n; k += width)
    {
        // Counted afresh from k instead of accumulated, so no rounding error builds up and the
        // ramp matches the one in the scalar loop below.
        const Vector index = lanes + static_cast<float> (k);
        // The ramp starts exactly on the previous gain and stops one step short of the target,
        // which the next block starts on. With n of 4 it covers 0, 0.25, 0.5 and 0.75 of the way.
        const Vector gl = pl + (tl - pl) * index * step;
        const Vector gr = pr + (tr - pr) * index * step;
        const Vector l = gl * load<Vector> (sourceLeft + k);
        const Vector r = gr * load<Vector> (sourceRight + k);
        const Vector sumLeft = load<Vector> (left + k) + l, sumRight = load<Vector> (right + k) + r;
        std::memcpy (left + k, &sumLeft, sizeof (Vector));
        std::memcpy (right + k, &sumRight, sizeof (Vector));
        const Vector al = magnitudeOf<Vector, Bits> (l), ar = magnitudeOf<Vector, Bits> (r);
        // The comparison selects per lane, keeping the larger of the two sides.
        const Vector m = al < ar ? ar : al;
        peaks = peaks < m ? m : peaks;
    }
    float peak = 0.0f;
    for (int j = 0; j < width; ++j)
        peak = peak < peaks[j] ? peaks[j] : peak;
    // Takes the samples that do not fill a vector, continuing the same ramp: with n of 10 and four
    // lanes, samples 8 and 9.
    for (; k < n; ++k)
    {
        const float gl = pl + (tl - pl) * static_cast<float> (k) * step;
        const float gr = pr + (tr - pr) * static_cast<float> (k) * step;
        const float l = gl * sourceLeft[k];
        const float r = gr * sourceRight[k];
        left[k] += l;
        right[k] += r;
        const float m = std::abs (l) < std::abs (r) ? std::abs (r) : std::abs (l);
        peak = peak < m ? m : peak;
    }
    return peak;
}

float addRampedFour (float* __restrict left, float* __restrict right, const float* __restrict sourceLeft,
                     const float* __restrict sourceRight, float pl, float tl, float pr, float tr, float step,
                     int n) noexcept
{
    return addRampedLanes<Four, FourBits> (left, right, sourceLeft, sourceRight, pl, tl, pr, tr, step, n);
}

#if defined(__x86_64__) || defined(__i386__)
// AVX without FMA, so the products and sums stay unfused as in the four-wide loop.
__attribute__ ((target ("avx"))) float addRampedEight (float* __restrict left, float* __restrict right,
                                                       const float* __restrict sourceLeft,
                                                       const float* __restrict sourceRight, float pl, float tl,
                                                       float pr, float tr, float step, int n) noexcept
{
    return addRampedLanes<Eight, EightBits> (left, right, sourceLeft, sourceRight, pl, tl, pr, tr, step, n);
}

float addRamped (float* __restrict left, float* __restrict right, const float* __restrict sourceLeft,
                 const float* __restrict sourceRight, float pl, float tl, float pr, float tr, float step,
                 int n) noexcept
{
    // The processor is asked once, on the first call, and the answer is kept for the later ones.
    static const bool avx = __builtin_cpu_supports ("avx");
    return (avx ? addRampedEight : addRampedFour) (left, right, sourceLeft, sourceRight, pl, tl, pr, tr, step, n);
}
#else
float addRamped (float* __restrict left, float* __restrict right, const float* __restrict sourceLeft,
                 const float* __restrict sourceRight, float pl, float tl, float pr, float tr, float step,
                 int n) noexcept
{
    return addRampedFour (left, right, sourceLeft, sourceRight, pl, tl, pr, tr, step, n);
}
#endif
} // namespace

void Mixer::mix (const Inputs& inputs, float* left, float* right, int n) noexcept
{
    // A negative count would send the fills outside the buffers.
    if (n > 0)
    {
        std::fill (left, left + n, 0.0f);
        std::fill (right, right + n, 0.0f);
    }
    // Must be known before the first channel's gains, since one solo silences all channels without
    // it.
    const bool anySolo =
        std::any_of (channels.begin(), channels.end(), [] (const ChannelSettings& c) { return c.solo; });
    // The guard avoids dividing by zero on an empty block.
    const float step = n < 1 ? 1.0f : 1.0f / static_cast<float> (n);

    // The channels' sources: close channels are mono, overheads and room stereo pairs.
    std::array<std::pair<float*, float*>, channelCount> sources {};
    for (std::size_t c = 0; c < channelCount; ++c)
    {
        // Channel 14 takes buffers 14 and 15, channel 15 takes 16 and 17. The later loops test
        // only the left pointer, and a null right one means mono, so a pair lacking its right
        // buffer is left out whole.
        if (c < 14)
            sources[c] = { inputs.buffers[c], nullptr };
        else if (inputs.buffers[c == 14 ? 15 : 17] != nullptr)
            sources[c] = { inputs.buffers[c == 14 ? 14 : 16], inputs.buffers[c == 14 ? 15 : 17] };
    }

    // The strips run stage by stage across the channels, so the equalisers can go side by side;
    // each channel still meets its stages in order.
    const bool staged =
        std::all_of (strips.begin(), strips.end(), [n] (const ChannelEffects& s) { return n <= s.chunkLength(); });
    // Going stage by stage requires the block to fit every strip's chunk length, the master's
    // included. Otherwise each strip handles the whole block through its own process call further
    // down.
    if (staged)
    {
        // Room for two equaliser jobs per channel, one for each side.
        std::array<ChainJob<6>, 2 * channelCount> jobs;
        std::size_t jobCount = 0;
        for (std::size_t c = 0; c < channelCount; ++c)
            if (auto [l, r] = sources[c]; l != nullptr && strips[c].isActive())
            {
                strips[c].processFront (l, r, n);
                // New jobs are appended after those already there, and the returned count moves
                // the end along.
                jobCount += strips[c].equaliserJobs (l, r, jobs.data() + jobCount);
            }
        // Has to stand between the two channel loops: the equalisers need the finished front
        // stage, and the compressors need the equalised signal.
        runChains (jobs.data(), jobCount, n);

        for (std::size_t c = 0; c < channelCount; ++c)
            if (auto [l, r] = sources[c]; l != nullptr && strips[c].isActive())
                strips[c].processCompressor (l, r, n);
        // Plain transient shapers go four at a time, the rest one by one.
        std::array<std::size_t, 4> group {};
        std::size_t filled = 0;
        for (std::size_t c = 0; c < channelCount; ++c)
        {
            auto [l, r] = sources[c];
            if (l == nullptr || !strips[c].isActive())
                continue;
            if (!strips[c].isPlainTransient())
            {
                strips[c].processTransientStage (l, r, n);
                continue;
            }
            // Collects channel indices until four are ready. With six plain shapers, the first
            // four run together and the other two go singly after the loop.
            group[filled++] = c;
            if (filled == 4)
            {
                ChannelEffects::processPlainTransientFour (
                    { &strips[group[0]], &strips[group[1]], &strips[group[2]], &strips[group[3]] },
                    { sources[group[0]].first, sources[group[1]].first, sources[group[2]].first,
                      sources[group[3]].first },
                    { sources[group[0]].second, sources[group[1]].second, sources[group[2]].second,
                      sources[group[3]].second },
                    n);
                filled = 0;
            }
        }
        for (std::size_t g = 0; g < filled; ++g)
            strips[group[g]].processTransientStage (sources[group[g]].first, sources[group[g]].second, n);
    }

    for (std::size_t c = 0; c < channelCount; ++c)
    {
        const auto [tl, tr] = targetGains (c, anySolo);
        const auto [pl, pr] = previousGains[c];
        // Stored even when the channel has no source, so a buffer that appears later starts from
        // the gains of the block before it, not from old ones.
        previousGains[c] = { tl, tr };

        const auto [sourceLeft, sourceRight] = sources[c];
        if (sourceLeft == nullptr)
            continue;
        // Saturation is the last stage and was left out of the staged passes, so it runs here,
        // just before the channel is added.
        if (!staged)
            strips[c].process (sourceLeft, sourceRight, n);
        else if (strips[c].isActive())
            strips[c].processSaturation (sourceLeft, sourceRight, n);
        // A mono source feeds both sides, each under its own pan gain.
        const float* readRight = sourceRight != nullptr ? sourceRight : sourceLeft;
        // The meter sees the signal after level and pan, so a muted channel reads silence once its
        // ramp has ended.
        notePeak (peaks[c], addRamped (left, right, sourceLeft, readRight, pl, tl, pr, tr, step, n));
    }

    // The master strip works on the full sum ahead of the master gain, so moving that gain does
    // not change what the strip receives.
    strips[channelCount].process (left, right, n);
    float peakLeft = 0.0f, peakRight = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        const float g = masterGain + (masterTarget - masterGain) * static_cast<float> (k) * step;
        left[k] *= g;
        right[k] *= g;
        peakLeft = std::max (peakLeft, std::abs (left[k]));
        peakRight = std::max (peakRight, std::abs (right[k]));
    }
    // The ramp stops one step short, so the exact target is stored for the next block to start
    // from.
    masterGain = masterTarget;
    notePeak (masterPeaks[0], peakLeft);
    notePeak (masterPeaks[1], peakRight);
}

float Mixer::readPeakDb (Channel channel) noexcept
{
    const auto index = static_cast<std::size_t> (channel);
    if (index >= peaks.size())
        return -100.0f;
    // Reading and clearing are one atomic step, so a peak noted at the same moment is either
    // returned now or kept for the next reading.
    return toDb (peaks[index].exchange (0.0f));
}

float Mixer::readMasterPeakDb (int side) noexcept
{
    // 0 is left and 1 is right; other values go to the nearer of the two.
    return toDb (masterPeaks[static_cast<std::size_t> (std::clamp (side, 0, 1))].exchange (0.0f));
}

float Mixer::readGainReductionDb (std::size_t strip) noexcept
{
    return strips[std::min<std::size_t> (strip, channelCount)].readGainReductionDb();
}
} // namespace nq::drums
