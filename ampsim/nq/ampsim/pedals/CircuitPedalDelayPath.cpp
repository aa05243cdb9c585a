// A circuit pedal's bucket-brigade path: the delay law, the send, the device and the post circuit,
// sample by sample and a knob chunk at a time.
#include "nq/ampsim/pedals/CircuitPedalEngine.h"
#include "nq/ampsim/pedals/InnerSampleLimits.h"

#include "nq/dsp/core/PolynomialMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>

namespace nq::ampsim
{
namespace
{
constexpr std::size_t compressorStride = 8; // samples of the compressor, then as many of the mixer

/** The delay law at the knobs of a chunk, as clockAt reads it from the engine. */
struct ClockLaw
{
    double base, depth, centre, scale, lawLog, shortest, lag, least, stages;
};

/** x[i] = x[i] + add[i] + offset (add null: x[i] + offset), two samples at a time: the compiler
    leaves such a loop one sample at a time. */
void addTwoAtATime (std::span<double> x, const double* add, double offset) noexcept
{
    using Lanes = dsp::poly::Doubles;
    const std::size_t n = x.size();
    std::size_t i = 0;
    if (add == nullptr)
        for (; i + 2 <= n; i += 2)
        {
            const Lanes sum = Lanes { x[i], x[i + 1] } + offset;
            x[i] = sum[0];
            x[i + 1] = sum[1];
        }
    else
        for (; i + 2 <= n; i += 2)
        {
            const Lanes sum = Lanes { x[i], x[i + 1] } + Lanes { add[i], add[i + 1] } + offset;
            x[i] = sum[0];
            x[i + 1] = sum[1];
        }
    if (i < n)
        x[i] = (add == nullptr ? x[i] : x[i] + add[i]) + offset;
}
} // namespace

void CircuitPedalEngine::startDelay() noexcept
{
    // The buckets hold the send's resting level and a swing either side of it, as the device's
    // bias and headroom do. What leaves them goes on about that level's image at the output, as
    // through a coupling capacitor long charged, so the post circuit starts at its operating point.
    sendRest = send.getNodeVoltage (send.getOutputNode());
    const double rest = sendRest + trim;
    bucketBrigade.setRange (rest - swing, rest + swing);
    bucketBrigade.reset (rest);
    bucketRest = bucketBrigade.process (rest, 0.0);
    wet = postRest = hasPost ? post.getNodeVoltage (post.getOutputNode()) : 0.0;
    delayNow = 0.0;
    residue.reset();
    compander.reset();
}

double CircuitPedalEngine::clockFor (double lfo) noexcept
{
    return clockAt (knobAt (clock.timeControl, 0.5), knobAt (clock.depthControl, 0.0), lfo);
}

double CircuitPedalEngine::clockAt (double base, double depth, double lfo) noexcept
{
    const double u = std::clamp (base + depth * (lfo - clock.lfoCentre) * lfoScale, 0.0, 1.0);
    // The law's power of the two limits' ratio, as an exp of its log (worked out at prepare).
    delayNow = clock.shortest * dsp::poly::exp (u * delayLawLog);

    // The device's output is its held value averaged over each sample, which lags half a sample:
    // the clock runs that much faster, so the delay heard is the law's at any inner rate.
    return halfStages / std::max (delayNow - 0.5 / innerRate, 0.25 / innerRate);
}

namespace
{
/** The delay law's clock over a run, as clockAt works it out: Lanes (two or four) samples at a
    time. The lanes' a < b ? a : b and a > b ? a : b are the comparisons std::min and std::max make
    (and those std::clamp makes, a max then a min), so that each lane gives clockAt's value to the
    bit. Returns how many samples it took (whole sets of lanes), the delay of the last in `delay`. */
template <typename Lanes, typename LaneBits>
[[gnu::always_inline]] inline std::size_t clockLanes (const ClockLaw& law, const double* lfo, double* clockHz,
                                                      std::size_t n, double& delay) noexcept
{
    constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
    // The law in locals: the stores of the clocks would otherwise read it again for each set.
    const ClockLaw l = law;
    const Lanes zero {}, one = zero + 1.0, least = zero + l.least;
    std::size_t i = 0;
    Lanes last {};
    for (; i + width <= n; i += width)
    {
        Lanes at;
        std::memcpy (&at, lfo + i, sizeof (at));
        const Lanes position = l.base + l.depth * (at - l.centre) * l.scale;
        const Lanes above = zero > position ? zero : position;
        const Lanes u = one < above ? one : above;
        last = l.shortest * dsp::poly::expLanes<Lanes, LaneBits> (u * l.lawLog);
        const Lanes lagged = last - l.lag;
        const Lanes hz = l.stages / (least > lagged ? least : lagged);
        std::memcpy (clockHz + i, &hz, sizeof (hz));
    }
    if (i > 0)
        delay = last[width - 1];
    return i;
}

using Quad = double __attribute__ ((vector_size (32)));
using QuadBits = std::uint64_t __attribute__ ((vector_size (32)));

std::size_t clockPairs (const ClockLaw& law, const double* lfo, double* clockHz, std::size_t n, double& delay) noexcept
{
    return clockLanes<dsp::poly::Doubles, dsp::poly::Bits> (law, lfo, clockHz, n, delay);
}

// The same operations lane by lane (no fused multiply-add), four at a time.
__attribute__ ((target ("avx2"))) std::size_t clockQuads (const ClockLaw& law, const double* lfo, double* clockHz,
                                                          std::size_t n, double& delay) noexcept
{
    return clockLanes<Quad, QuadBits> (law, lfo, clockHz, n, delay);
}

// Asked once when the library loads, so that no audio thread waits on a first call's guard.
const bool clocksRunAvx2 = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0;
}();
} // namespace

void CircuitPedalEngine::clocksAt (double base, double depth, std::span<const double> lfo,
                                   std::span<double> clockHz) noexcept
{
    const ClockLaw law { base,           depth,           clock.lfoCentre,  lfoScale,  delayLawLog,
                         clock.shortest, 0.5 / innerRate, 0.25 / innerRate, halfStages };
    const std::size_t n = std::min (lfo.size(), clockHz.size());
    std::size_t i = clocksRunAvx2 ? clockQuads (law, lfo.data(), clockHz.data(), n, delayNow) : 0;
    i += clockPairs (law, lfo.data() + i, clockHz.data() + i, n - i, delayNow);
    for (; i < n; ++i)
        clockHz[i] = clockAt (base, depth, lfo[i]);
}

double CircuitPedalEngine::delayedWet (double dry, double lfo) noexcept
{
    const double clockHz = clockFor (lfo);
    const double sendIn[3] = { dry, wet, lfo };
    double into = send.process (sendIn);
    // The compander works on the signal about the resting levels, as its coupling capacitors see it.
    if (hasCompander)
        into = sendRest + compander.compress (into - sendRest);
    const double bucket = bucketBrigade.process (into + trim, clockHz) + residue.next (clockHz) - bucketRest;
    if (hasPost)
    {
        const double postIn[1] = { bucket };
        wet = post.process (postIn);
    }
    else
        wet = bucket;
    if (hasCompander)
        wet = postRest + compander.expand (wet - postRest);
    return wet;
}

double CircuitPedalEngine::delayPath (double dry, double lfo) noexcept
{
    const double wetNow = delayedWet (dry, lfo);
    const double mixIn[3] = { dry, wetNow, lfo };
    return mixer.process (mixIn);
}

void CircuitPedalEngine::processDelayedChunk (std::span<const double> input, std::span<double> output) noexcept
{
    // Each circuit takes the chunk in one pass of its kernel. The feedback (the wet signal into the
    // send) allows it: the device's output reads buckets written a ring's turn before, so the
    // chunk's outputs come first, then the post's and the wet signal, then the send's with the wet
    // signal of each sample before, written into the buckets last. A clock too fast for that goes
    // sample by sample between the netlist and the mixer.
    // Each written before it is read: no need to clear them. `wets` holds the wet signal before the
    // chunk, then each sample's: the send reads it from the first, the mixer from the second.
    std::array<double, stillRun> lfo, dry, clockHz, bucket;
    std::array<double, stillRun + 1> wets;
    static constexpr std::array<double, stillRun> silence {};
    const std::size_t n = std::min (input.size(), stillRun);
    double* const wetNow = wets.data() + 1;
    // Once the cycle plays, its samples inline; until then the circuit's, as nextLfo takes them.
    if (!hasControl)
        std::fill_n (lfo.begin(), n, 0.0);
    else if (!controlLive)
        cycle.next ({ lfo.data(), n });
    else
        for (std::size_t i = 0; i < n; ++i)
            lfo[i] = nextLfo();
    using Inputs = std::array<const double*, 3>;
    main.process (Inputs { input.data(), lfo.data(), silence.data() }, { dry.data(), n });
    // The knobs hold still through the chunk.
    const double base = knobAt (clock.timeControl, 0.5), depth = knobAt (clock.depthControl, 0.0);
    clocksAt (base, depth, { lfo.data(), n }, { clockHz.data(), n });
    if (bucketBrigade.readAhead ({ clockHz.data(), n }, { bucket.data(), n }))
    {
        std::array<double, stillRun> residues;
        residue.next ({ clockHz.data(), n }, { residues.data(), n });
        addTwoAtATime ({ bucket.data(), n }, residues.data(), -bucketRest);
        if (hasPost)
            post.process (std::array<const double*, 1> { bucket.data() }, { wetNow, n });
        else
            std::copy_n (bucket.begin(), n, wetNow);
        if (hasCompander)
            compander.expand ({ wetNow, n }, postRest);
        wets[0] = wet;
        send.process (Inputs { dry.data(), wets.data(), lfo.data() }, { bucket.data(), n });
        // The compressor's samples wait on one another through its gain's division; the mixer's
        // take nothing from them. A few of each in turn, so that the processor works on the mixer
        // while the compressor waits. Without a compressor, the mixer in one pass.
        const std::size_t stride = hasCompander ? compressorStride : stillRun;
        for (std::size_t from = 0; from < n; from += stride)
        {
            const std::size_t m = std::min (stride, n - from);
            if (hasCompander)
                compander.compress ({ bucket.data() + from, m }, sendRest);
            mixer.process (Inputs { dry.data() + from, wetNow + from, lfo.data() + from }, output.subspan (from, m));
        }
        addTwoAtATime ({ bucket.data(), n }, nullptr, trim);
        bucketBrigade.writeBehind ({ bucket.data(), n });
        if (n > 0)
            wet = wetNow[n - 1];
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
        wetNow[i] = delayedWet (dry[i], lfo[i]);
    mixer.process (Inputs { dry.data(), wetNow, lfo.data() }, output.first (n));
}

double CircuitPedalEngine::processDelayed (double input) noexcept
{
    const double lfo = hasControl ? nextLfo() : 0.0;
    const double in[3] = { input, lfo, 0.0 };
    return delayPath (main.process (in), lfo);
}
} // namespace nq::ampsim
