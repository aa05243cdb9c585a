/*
 * Makes strings ring along with the motion of the bridge. Every key, and every extra duplex slot,
 * is a bank of damped rotating modes, driven by the motion of two ports and heard at one port and
 * one zone. setNote and setDuplex turn note data into weights and rotations, and updateShape tags
 * each half of a bank so the kernels can leave out sums that would be zero. render runs the keys
 * one after another into shared eight-lane accumulators and folds these at the end. prepare must
 * come first: the modes are computed from samplePeriod, and render does nothing without
 * accumulators.
 */
#include "nq/piano/SympatheticResonance.h"

#include "nq/piano/ChorusKernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::piano
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using Lanes = float __attribute__ ((vector_size (32)));

// Copies the bytes instead of casting the pointer, so p needs no 32-byte alignment.
[[gnu::always_inline]] inline Lanes load (const float* p) noexcept
{
    Lanes v;
    __builtin_memcpy (&v, p, sizeof (v));
    return v;
}

[[gnu::always_inline]] inline void store (float* p, Lanes v) noexcept { __builtin_memcpy (p, &v, sizeof (v)); }

/** One key's input and outputs for a block. */
struct KeyBlock
{
    SympatheticResonance::Key* key;
    const float* lowerMotion;
    const float* upperMotion;
    const float* lowerHigh;
    const float* upperHigh;
    float a, b; ///< input gains of the upper and the lower port
    // Both accumulators hold eight floats per sample: sample s is floats 8 s to 8 s + 7, so sample
    // 3 is floats 24 to 31. A key adds to what earlier keys left there.
    float* portAccumulator;
    float* zoneAccumulator;
    float* x; ///< scratch of 256: the key's low input
    float* y; ///< scratch of 256: the key's high input
};

using Kind = SympatheticResonance::GroupKind;

// Modes from the crossover up have a port weight of zero, so a group made of them has nothing to
// add to a port.
constexpr bool feedsPort (Kind k) noexcept { return k == Kind::low || k == Kind::mixed; }

/** The input of a group of eight modes: the low motion drives modes below the crossover, the high motion
    the rest. */
template <Kind K>
[[gnu::always_inline]] inline Lanes inputOf (float x, float y, Lanes lw, Lanes hw) noexcept
{
    // x and y are one sample each and already carry the port gains; the product spreads them over
    // the eight modes.
    if constexpr (K == Kind::low)
        return x * lw;
    else if constexpr (K == Kind::high)
        return y * hw;
    else
        return x * lw + y * hw;
}

/** What a group gives the port: below the crossover the port weight is the zone weight. */
template <Kind K>
[[gnu::always_inline]] inline Lanes portOf (Lanes im, Lanes zw, Lanes pw) noexcept
{
    if constexpr (K == Kind::low)
        return zw * im;
    else
        return pw * im;
}

/** One or two groups of eight modes, compiled once per build below so the AVX2 build fuses its
    multiply-adds. The states and the block's pointers live in named locals: held in arrays, or read through
    the block while the accumulators are written, they went through memory on every sample and the
    recurrence waited on its own stores. A group's kind leaves out the input and the port sum it has no
    use for. */
template <Kind K0, Kind K1>
[[gnu::always_inline]] inline void renderKeyBody (const KeyBlock& block, std::size_t n) noexcept
{
    constexpr bool second = K1 != Kind::none;
    // With a low first group and a high second one, both inputs and the port sum are needed; with
    // a high first group and no second, the low input and the port sum drop out at compile time.
    constexpr bool needsX = K0 != Kind::high || (K1 == Kind::low || K1 == Kind::mixed);
    constexpr bool needsY = K0 != Kind::low || (K1 == Kind::high || K1 == Kind::mixed);
    constexpr bool port = feedsPort (K0) || feedsPort (K1);
    auto& k = *block.key;
    const float a = block.a, b = block.b;
    float* xs = block.x;
    float* ys = block.y;
    // The inputs of the whole block first, eight samples at a time.
    for (std::size_t s = 0; s < n; s += 8)
    {
        // Runs in whole steps of eight, so n = 100 reads and writes up to index 103. The motion
        // buffers and the scratch must therefore reach the next multiple of eight.
        if constexpr (needsX)
            store (xs + s, b * load (block.lowerMotion + s) + a * load (block.upperMotion + s));
        if constexpr (needsY)
            store (ys + s, b * load (block.lowerHigh + s) + a * load (block.upperHigh + s));
    }

    // Modes 8 to 15 sit at offset 8. Without a second group its vectors stay zero, and its states
    // are not written back either.
    const Lanes rr0 = load (k.rotationRe.data()), rr1 = second ? load (k.rotationRe.data() + 8) : Lanes {};
    const Lanes ri0 = load (k.rotationIm.data()), ri1 = second ? load (k.rotationIm.data() + 8) : Lanes {};
    const Lanes lw0 = load (k.lowInputWeight.data()), lw1 = second ? load (k.lowInputWeight.data() + 8) : Lanes {};
    const Lanes hw0 = load (k.highInputWeight.data()), hw1 = second ? load (k.highInputWeight.data() + 8) : Lanes {};
    const Lanes pw0 = load (k.portWeight.data()), pw1 = second ? load (k.portWeight.data() + 8) : Lanes {};
    const Lanes zw0 = load (k.zoneWeight.data()), zw1 = second ? load (k.zoneWeight.data() + 8) : Lanes {};
    Lanes re0 = load (k.stateRe.data()), re1 = second ? load (k.stateRe.data() + 8) : Lanes {};
    Lanes im0 = load (k.stateIm.data()), im1 = second ? load (k.stateIm.data() + 8) : Lanes {};
    float* portAccumulator = block.portAccumulator;
    float* zoneAccumulator = block.zoneAccumulator;
    for (std::size_t s = 0; s < n; ++s)
    {
        const float x = needsX ? xs[s] : 0.0f;
        const float y = needsY ? ys[s] : 0.0f;
        // The input is formed off the recurrence, so each sample waits on two multiply-adds, not four.
        const Lanes in0 = inputOf<K0> (x, y, lw0, hw0);
        // Each mode turns its state by the rotation and takes the input into the real part; the
        // output is the imaginary part, one sample later. With rotation 0 + 1i and a single input
        // of 1, the real part runs 1, 0, -1 and the output 0, 1, 0, -1: a sine at a quarter of the
        // sample rate.
        const Lanes nextRe0 = rr0 * re0 + (in0 - ri0 * im0);
        const Lanes nextIm0 = ri0 * re0 + rr0 * im0;
        // Replaced after both new values exist, because the imaginary part needs the real part of
        // the previous sample.
        re0 = nextRe0;
        im0 = nextIm0;
        Lanes zone = zw0 * nextIm0;
        Lanes portSum {};
        if constexpr (feedsPort (K0))
            portSum = portOf<K0> (nextIm0, zw0, pw0);
        if constexpr (second)
        {
            const Lanes in1 = inputOf<K1> (x, y, lw1, hw1);
            const Lanes nextRe1 = rr1 * re1 + (in1 - ri1 * im1);
            const Lanes nextIm1 = ri1 * re1 + rr1 * im1;
            re1 = nextRe1;
            im1 = nextIm1;
            zone = zone + zw1 * nextIm1;
            if constexpr (feedsPort (K1))
                portSum = feedsPort (K0) ? portSum + portOf<K1> (nextIm1, zw1, pw1) : portOf<K1> (nextIm1, zw1, pw1);
        }
        // The lanes stay apart here; summing across them is left to render, which does it once per
        // port or zone instead of once per key.
        store (zoneAccumulator + s * 8, load (zoneAccumulator + s * 8) + zone);
        if constexpr (port)
            store (portAccumulator + s * 8, load (portAccumulator + s * 8) + portSum);
    }
    store (k.stateRe.data(), re0);
    store (k.stateIm.data(), im0);
    if constexpr (second)
    {
        store (k.stateRe.data() + 8, re1);
        store (k.stateIm.data() + 8, im1);
    }
}

// The kinds are run-time data, but the body needs them as template arguments. Two nested switches
// pick one of twelve bodies once per key and block, outside the sample loop.
template <Kind K0>
[[gnu::always_inline]] inline void renderKeySecond (const KeyBlock& block, std::size_t n) noexcept
{
    switch (block.key->groupKind[1])
    {
        case Kind::none: renderKeyBody<K0, Kind::none> (block, n); break;
        case Kind::low: renderKeyBody<K0, Kind::low> (block, n); break;
        case Kind::high: renderKeyBody<K0, Kind::high> (block, n); break;
        case Kind::mixed: renderKeyBody<K0, Kind::mixed> (block, n); break;
    }
}

[[gnu::always_inline]] inline void renderKeyShaped (const KeyBlock& block, std::size_t n) noexcept
{
    switch (block.key->groupKind[0])
    {
        case Kind::low: renderKeySecond<Kind::low> (block, n); break;
        case Kind::high: renderKeySecond<Kind::high> (block, n); break;
        // updateShape never leaves the first group as none; should a key arrive here without that
        // step, the mixed body is right for any weights, since it computes every term.
        case Kind::none:
        case Kind::mixed: renderKeySecond<Kind::mixed> (block, n); break;
    }
}

void renderKeyBaseline (const KeyBlock& block, std::size_t n) noexcept { renderKeyShaped (block, n); }

// The body is force-inlined so that it is compiled with this function's instruction set. It may be
// called only where the processor has AVX2 and FMA, which renderKey decides by
// currentKernelPath().
[[gnu::target ("avx2,fma")]] void renderKeyAvx2 (const KeyBlock& block, std::size_t n) noexcept { renderKeyShaped (block, n); }

// Decay rates of the four harmonics of a duplex segment: 13.82 / 3 times the root of the harmonic.
constexpr double duplexDecay[4] { 4.6066666666666665, 6.514810477332058, 7.978980720200627, 9.213333333333333 };

// Indices outside the keyboard go to the nearest end: -1 becomes 0. The duplex slots lie from
// keyCount on, so a key index can't reach them.
std::size_t clampKey (int key) noexcept { return (std::size_t)std::clamp (key, 0, (int)SympatheticResonance::keyCount - 1); }
} // namespace

void SympatheticResonance::prepare (double sampleRate)
{
    samplePeriod = 1.0 / sampleRate;
    // One stretch of maxBlock samples by eight lanes for each port and each zone. Allocated here
    // so that render need not allocate.
    accumulators.assign ((portCount + zoneCount) * maxBlock * 8, 0.0f);
    reset();
}

void SympatheticResonance::reset() noexcept
{
    // Silences the modes but keeps weights, rotations and dampers. After a change of sample rate,
    // setNote and setDuplex have to run again, because angles and rotations were computed with the
    // old period.
    for (auto& k : keys)
    {
        k.stateRe.fill (0.0f);
        k.stateIm.fill (0.0f);
        k.active = false;
    }
}

void SympatheticResonance::assignOutputs (Key& k, int boardKey, const BoardData& board) noexcept
{
    const auto& port = board.keyPorts[clampKey (boardKey)];
    k.lowerPort = std::clamp (port.lowerPort, 0, (int)portCount - 1);
    k.upperPort = std::clamp (port.upperPort, 0, (int)portCount - 1);
    k.fraction = port.fraction;
    // Input is mixed from both ports, but the output goes whole to the nearer one; a fraction of
    // exactly 0.5 counts as the upper port.
    k.nearestPort = (std::size_t) (k.fraction < 0.5f ? k.lowerPort : k.upperPort);
    const auto w = board.zoneWeights (boardKey);
    // The zone with the largest weight takes the whole output; among equal weights the first wins.
    k.zone = (std::size_t)std::distance (w.begin(), std::max_element (w.begin(), w.end()));
}

void SympatheticResonance::updateShape (Key& k) noexcept
{
    for (std::size_t g = 0; g < 2; ++g)
    {
        bool used = false, low = true, high = true;
        for (std::size_t j = 8 * g; j < 8 * g + 8; ++j)
        {
            used = used || k.lowInputWeight[j] != 0.0f || k.highInputWeight[j] != 0.0f || k.zoneWeight[j] != 0.0f || k.portWeight[j] != 0.0f;
            // The exact comparison works because both weights are copies of the same output value
            // below the crossover. Unused modes have zeros throughout and so fit either kind.
            low = low && k.highInputWeight[j] == 0.0f && k.portWeight[j] == k.zoneWeight[j];
            high = high && k.lowInputWeight[j] == 0.0f && k.portWeight[j] == 0.0f;
        }
        // The test for none has to come first, since an empty group would also pass as low. A
        // group with modes on both sides of the crossover ends up mixed.
        k.groupKind[g] = !used ? GroupKind::none : (low ? GroupKind::low : (high ? GroupKind::high : GroupKind::mixed));
    }
    // The first group always runs, so the key's states and outputs are written as for any other key.
    if (k.groupKind[0] == GroupKind::none)
        k.groupKind[0] = GroupKind::high;
}

void SympatheticResonance::applyDecay (Key& k) noexcept
{
    // A key without a damper ignores whatever engagement was set for it.
    const double e = k.hasDamper ? k.damperEngagement : 0.0;
    for (std::size_t j = 0; j < modeCount; ++j)
    {
        // Damper and string losses add up as rates per second, and the radius is their decay over
        // one sample. It stays below 1, and the mode stable, as long as the total rate is
        // positive.
        const double r = std::exp ((-e * k.damperRate * k.damperWeight[j] - k.decay[j]) * samplePeriod);
        k.rotationRe[j] = (float)(r * std::cos (k.angle[j]));
        k.rotationIm[j] = (float)(r * std::sin (k.angle[j]));
    }
}

void SympatheticResonance::setNote (int keyIndex,
                                    const NoteParameters& note,
                                    const Voicing& voicing,
                                    const BoardData& board,
                                    std::span<const std::complex<float>> bridgeCoupling) noexcept
{
    auto& k = keys[clampKey (keyIndex)];
    const double T = samplePeriod;
    const double f1 = note.frequency;
    const double B = note.inharmonicity * voicing.inharmonicity;
    // A negative partial count becomes 0, which leaves every mode silent.
    const int limit = std::min (std::max (note.partials, 0), (int)modeCount);
    k.lowInputWeight.fill (0.0f);
    k.highInputWeight.fill (0.0f);
    k.zoneWeight.fill (0.0f);
    k.portWeight.fill (0.0f);

    for (std::size_t j = 0; j < modeCount; ++j)
    {
        const double n = (double)j + 1.0;
        // Stiffness stretches the partials, and dividing by 1 + B keeps the first at exactly f1.
        // With B = 0.0004 the tenth lies at 10 f1 sqrt (1.04 / 1.0004), about 10.196 f1.
        const double fn = n * f1 * std::sqrt ((1.0 + B * n * n) / (1.0 + B));
        const double omega = 2.0 * std::numbers::pi * fn;
        k.angle[j] = omega * T;
        k.damperWeight[j] = (float)damperEfficiency (note, (int)j + 1);
        // 0.98 pi is 0.49 of the sample rate, or 23520 Hz at 48 kHz. Modes above it would alias.
        if ((int)j >= limit || k.angle[j] >= 0.98 * std::numbers::pi)
        {
            // The weights stay zero, so the mode never sounds; the decay just gives applyDecay a
            // defined, stable rotation.
            k.decay[j] = 1.0;
            continue;
        }
        // The string's own loss law, plus what it gives to the bridge.
        k.decay[j] = note.fundamentalDecay / voicing.sustain + note.highDamping * voicing.trebleDamping * (fn * fn - f1 * f1);
        // A span shorter than the mode count leaves the remaining modes with their own losses.
        if (j < bridgeCoupling.size())
            k.decay[j] += (double)bridgeCoupling[j].real();
        // Tension times the slope of mode n at the string's end: the force on the bridge per unit
        // of displacement.
        const auto output = (float)(n * note.tension * std::numbers::pi / note.length);
        // The factor T makes the sum over samples approximate an integral over time, so the
        // response hardly depends on the sample rate. In the product with the output weight, n pi
        // cancels.
        const auto input = (float)(-2.0 * T / (n * std::numbers::pi) / omega);
        if (fn < board.crossoverHz)
        {
            k.lowInputWeight[j] = input;
            k.portWeight[j] = output;
        }
        else
            k.highInputWeight[j] = input;
        k.zoneWeight[j] = output;
    }

    assignOutputs (k, keyIndex, board);
    // The old states belong to other frequencies and weights, so the key starts from silence.
    // Struck flag and damper engagement are kept.
    k.stateRe.fill (0.0f);
    k.stateIm.fill (0.0f);
    k.hasDamper = note.hasDamper;
    k.damperRate = note.damperDecay;
    k.active = false;
    // Needs the final weights, as applyDecay needs the final angles, decays and damper values;
    // both therefore come last.
    updateShape (k);
    applyDecay (k);
}

void SympatheticResonance::setDuplex (std::span<const NoteParameters> notes, const BoardData& board) noexcept
{
    const double T = samplePeriod;
    for (std::size_t i = 0; i < duplexCount; ++i)
    {
        auto& k = keys[keyCount + i];
        k = Key {};
        // Each slot gathers up to four neighbouring notes with four harmonics each. Slot 0 covers
        // key indices 51 to 54, slot 9 starts at 87 and holds one note.
        const int first = 51 + 4 * (int)i;
        assignOutputs (k, i == duplexCount - 1 ? 87 : 52 + 4 * (int)i, board);
        for (int q = 0; q < 4; ++q)
        {
            const int h = first + q;
            if (h > 87 || (std::size_t)h >= notes.size())
                break;
            const auto& note = notes[(std::size_t)h];
            // A short segment beyond the bridge, tuned to 2, 3 or 4 times its note, a few cents off.
            const double ratio = (double)(h % 3) + 2.0;
            // Spreads the detuning over -12 to +12 cents in a fixed pattern: key 51 gets ratio 2
            // and 0 cents, key 52 ratio 3 and +12 cents.
            const double detune = std::pow (2.0, (double)((37 * h) % 25 - 12) / 1200.0);
            for (int m = 1; m <= 4; ++m)
            {
                // Harmonic 3 of the third note (q = 2) lands in mode 10, so each group of eight
                // holds two notes.
                const auto j = (std::size_t) (4 * q + m - 1);
                const double f = m * ratio * note.frequency * detune;
                const double omega = 2.0 * std::numbers::pi * f;
                k.angle[j] = omega * T;
                if (k.angle[j] >= 0.9 * std::numbers::pi)
                {
                    k.decay[j] = 1.0;
                    continue;
                }
                k.decay[j] = duplexDecay[m - 1];
                // The segment is the note's length divided by ratio, and all strings of the note
                // pull together.
                const auto output = (float)(note.strings * note.tension * m * std::numbers::pi / (note.length / ratio));
                const auto input = (float)(-2.0 * T / (m * std::numbers::pi) / omega);
                k.zoneWeight[j] = output;
                if (f < board.crossoverHz)
                {
                    k.lowInputWeight[j] = input;
                    k.portWeight[j] = output;
                }
                else
                    k.highInputWeight[j] = input;
            }
        }
        updateShape (k);
        applyDecay (k);
    }
}

void SympatheticResonance::setDamperEngagement (int keyIndex, double engagement) noexcept
{
    auto& k = keys[clampKey (keyIndex)];
    // Recomputing takes an exponential, a sine and a cosine per mode. The comparison is with the
    // value last applied, so a slow pedal adds up: from 0.500, 0.504 is skipped and 0.506 is
    // applied.
    if (std::abs (engagement - k.damperEngagement) < 0.005)
        return;
    k.damperEngagement = engagement;
    applyDecay (k);
}

void SympatheticResonance::setStruck (int keyIndex, bool struck) noexcept { keys[clampKey (keyIndex)].struck = struck; }

// Written so that NaN, like a negative value, becomes 0 and turns the resonance off.
void SympatheticResonance::setCoupling (float value) noexcept { coupling = value > 0.0f ? value : 0.0f; }

bool SympatheticResonance::listens (const Key& k) const noexcept
{
    // This governs the input alone. A key that stops listening is still rendered while it is
    // active, so its tail dies away instead of being cut.
    return (!k.hasDamper || k.damperEngagement < 0.999) && !k.struck;
}

void SympatheticResonance::renderKey (Key& k, bool withInput, const PortBuffers& motion, const PortBuffers& highMotion, std::size_t n) noexcept
{
    const auto lower = (std::size_t)k.lowerPort, upper = (std::size_t)k.upperPort;
    // Without input the gains are 0 but the motion is still read, and 0 times infinity or NaN is
    // NaN, so the buffers must hold finite numbers. With coupling 0.4 and fraction 0.25 the upper
    // port gets 0.1 and the lower 0.3.
    KeyBlock block { &k,
                     motion[lower].data(),
                     motion[upper].data(),
                     highMotion[lower].data(),
                     highMotion[upper].data(),
                     withInput ? coupling * k.fraction : 0.0f,
                     withInput ? coupling * (1.0f - k.fraction) : 0.0f,
                     portAccumulator (k.nearestPort),
                     zoneAccumulator (k.zone),
                     inputScratch[0].data(),
                     inputScratch[1].data() };
    if (currentKernelPath() == KernelPath::avx2)
        renderKeyAvx2 (block, n);
    else
        renderKeyBaseline (block, n);
    portUsed[k.nearestPort] = true;
    zoneUsed[k.zone] = true;

    // Below the threshold the states are cleared, so the key can be skipped and doesn't decay on
    // into denormal numbers.
    k.active = energyOf (k) > 1e-12f;
    if (!k.active)
    {
        k.stateRe.fill (0.0f);
        k.stateIm.fill (0.0f);
    }
}

bool SympatheticResonance::render (bool takeInput,
                                   const PortBuffers& motion,
                                   const PortBuffers& highMotion,
                                   std::size_t n,
                                   PortBuffers& portOut,
                                   ZoneBuffers& zoneOut) noexcept
{
    // False means that neither output was touched: the caller must not take portOut for this
    // block's signal.
    if (coupling <= 0.0f || accumulators.empty())
        return false;
    n = std::min (n, maxBlock);

    bool rendered = false;
    // Clears the accumulators when the first key needs them, and just the n samples in use, so a
    // block in which nothing rings costs no clearing.
    const auto begin = [&]
    {
        if (rendered)
            return;
        rendered = true;
        portUsed.fill (false);
        zoneUsed.fill (false);
        for (std::size_t a = 0; a < portCount + zoneCount; ++a)
            std::fill_n (accumulators.begin() + (std::ptrdiff_t) (a * maxBlock * 8), n * 8, 0.0f);
    };

    for (std::size_t i = 0; i < keyCount; ++i)
    {
        auto& k = keys[i];
        const bool withInput = takeInput && listens (k);
        if (!withInput && !k.active)
            continue;
        begin();
        renderKey (k, withInput, motion, highMotion, n);
    }
    for (std::size_t i = keyCount; i < keys.size(); ++i)
    {
        auto& k = keys[i];
        // Duplex segments have no damper or struck test here: they take input whenever the block
        // offers it.
        if (!takeInput && !k.active)
            continue;
        begin();
        renderKey (k, takeInput, motion, highMotion, n);
    }
    if (!rendered)
        return false;

    const auto fold = [] (const float* lanes)
    { return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7])); };
    for (std::size_t p = 0; p < portCount; ++p)
    {
        // Ports are overwritten, so an unused one needs zeros; zones are added to, so an unused
        // one is left alone.
        if (!portUsed[p])
        {
            std::fill_n (portOut[p].begin(), n, 0.0f);
            continue;
        }
        const float* acc = portAccumulator (p);
        // Coupling applies a second time here, after the input gains: at 0.5 the steady response
        // is 0.25 of that at 1.
        for (std::size_t s = 0; s < n; ++s)
            portOut[p][s] = coupling * fold (acc + s * 8);
    }
    for (std::size_t z = 0; z < zoneCount; ++z)
    {
        if (!zoneUsed[z])
            continue;
        const float* acc = zoneAccumulator (z);
        for (std::size_t s = 0; s < n; ++s)
            zoneOut[z][s] += coupling * fold (acc + s * 8);
    }
    return true;
}

SympatheticResonance::Listening SympatheticResonance::listeningPorts() const noexcept
{
    Listening ports {};
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        const auto& k = keys[i];
        // Keys that don't listen need no motion; the duplex slots, from keyCount on, count in
        // every case.
        if (i < keyCount && !listens (k))
            continue;
        ports[(std::size_t)k.lowerPort] = true;
        ports[(std::size_t)k.upperPort] = true;
    }
    return ports;
}

float SympatheticResonance::energyOf (const Key& k) noexcept
{
    // Uses both parts of the state, so a mode passing through zero output isn't taken for silent,
    // and the zone weight, which modes on both sides of the crossover have.
    float energy = 0.0f;
    for (std::size_t j = 0; j < modeCount; ++j)
        energy += (k.stateRe[j] * k.stateRe[j] + k.stateIm[j] * k.stateIm[j]) * k.zoneWeight[j] * k.zoneWeight[j];
    return energy;
}

std::size_t SympatheticResonance::countActiveKeys() const noexcept
{
    // Counts the keyboard without the duplex slots, as of each key's last rendering.
    return (std::size_t)std::count_if (keys.begin(), keys.begin() + (std::ptrdiff_t)keyCount, [] (const Key& k)
                                       { return k.active; });
}
} // namespace nq::piano
