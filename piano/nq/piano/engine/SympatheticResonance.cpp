/*
 * Strings that ring in sympathy with the bridge motion are run here as banks of damped modes. The
 * setup methods turn notes into poles and weights. For a block, render picks the keys that take
 * input or still ring, pairs those of equal group kinds for the kernels, and folds the
 * accumulators they share into port and zone outputs. After a kernel run, settle measures what a
 * key holds and may let it, or its upper eight modes, stand still until the drive grows. The notes
 * must be set after prepare, because their poles and weights depend on the sample period.
 */
#include "nq/piano/engine/SympatheticResonance.h"

#include "nq/piano/engine/ChorusKernels.h"
#include "nq/piano/engine/SympatheticKernels.h"
#include "nq/dsp/core/LaneMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nq::piano
{
namespace
{
#pragma GCC diagnostic ignored "-Wpsabi"
using dsp::lanes::Lanes;
using dsp::lanes::load;

// Decay rates of the four harmonics of a duplex segment: 13.82 / 3 times the root of the harmonic.
constexpr double duplexDecay[4] { 4.6066666666666665, 6.514810477332058, 7.978980720200627, 9.213333333333333 };

// What a key adds to where no key wrote its accumulator yet this block: the accumulators need no clearing.
alignas (32) const std::array<float, SympatheticResonance::maxBlock * 8> silence {};

// A key 100 dB below the strings' energy may stand still; a drive 3 dB above its last wakes it.
constexpr float stillBelow = 1.0e-10f;
constexpr float wakeAbove = 2.0f;

// Out-of-range keys land on the nearest end, so -3 addresses key 0 and the duplex sections behind
// the last key cannot be reached through it.
std::size_t clampKey (int key) noexcept
{
    return (std::size_t)std::clamp (key, 0, (int)SympatheticResonance::keyCount - 1);
}
} // namespace

// Sizes the accumulators, eight lanes a sample for every port and zone. Until this has run they
// are empty and render returns false.
void SympatheticResonance::prepare (double sampleRate)
{
    samplePeriod = 1.0 / sampleRate;
    accumulators.assign ((portCount + zoneCount) * maxBlock * 8, 0.0f);
    reset();
}

// Silences the modes and forgets the energies that settle compares against, but leaves tuning,
// poles, weights, damper positions and struck flags as they were.
void SympatheticResonance::reset() noexcept
{
    for (auto& k : keys)
    {
        k.output.fill (0.0f);
        k.rise.fill (0.0f);
        k.active = false;
        k.still = false;
        k.energy = 0.0f;
        k.upperStill = false;
        k.upperEnergy = 0.0f;
    }
    stringsEnergy = 0.0f;
}

// A key hears a blend of two ports, with fraction as the upper one's share, but gives its output
// to just the nearer one; a fraction of exactly 0.5 goes to the upper. The whole key also sounds
// in its strongest zone, the first of them on a tie.
void SympatheticResonance::assignOutputs (Key& k, int boardKey, const BoardData& board) noexcept
{
    const auto& port = board.keyPorts[clampKey (boardKey)];
    k.lowerPort = std::clamp (port.lowerPort, 0, (int)portCount - 1);
    k.upperPort = std::clamp (port.upperPort, 0, (int)portCount - 1);
    k.fraction = port.fraction;
    k.nearestPort = (std::size_t) (k.fraction < 0.5f ? k.lowerPort : k.upperPort);

    const auto w = board.zoneWeights (boardKey);
    k.zone = (std::size_t)std::distance (w.begin(), std::max_element (w.begin(), w.end()));
}

// Classes each group of eight modes so the kernel can leave out inputs and port sums. Unused modes
// have zero weights and fit either class: five modes below the crossover and three unused make a
// low group, while five below and three above make a mixed one.
void SympatheticResonance::updateShape (Key& k) noexcept
{
    for (std::size_t g = 0; g < 2; ++g)
    {
        bool used = false, low = true, high = true;
        for (std::size_t j = 8 * g; j < 8 * g + 8; ++j)
        {
            used = used || k.lowInputWeight[j] != 0.0f || k.highInputWeight[j] != 0.0f || k.zoneWeight[j] != 0.0f ||
                   k.portWeight[j] != 0.0f;
            // The low kernel hands its whole output to the port without a mask, which is right
            // only if every mode's port weight equals its zone weight.
            low = low && k.highInputWeight[j] == 0.0f && k.portWeight[j] == k.zoneWeight[j];
            high = high && k.lowInputWeight[j] == 0.0f && k.portWeight[j] == 0.0f;
        }
        k.groupKind[g] = !used ? GroupKind::none : (low ? GroupKind::low : (high ? GroupKind::high : GroupKind::mixed));
    }
    // The first group always runs, so the key's states and outputs are written as for any other key.
    if (k.groupKind[0] == GroupKind::none)
        k.groupKind[0] = GroupKind::high;
}

// Turns decay and damper position into each mode's pole, with radius exp(-rate * samplePeriod) and
// the mode's angle. It may run while the key rings, so the stored rise, which depends on the pole,
// is converted too.
void SympatheticResonance::applyDecay (Key& k) noexcept
{
    const double e = k.hasDamper ? k.damperEngagement : 0.0;
    for (std::size_t j = 0; j < modeCount; ++j)
    {
        const double r = std::exp ((-e * k.damperRate * k.damperWeight[j] - k.decay[j]) * samplePeriod);
        const auto rr = (float)(r * std::cos (k.angle[j])), ri = (float)(r * std::sin (k.angle[j]));
        // The mode keeps its complex state through the new pole: the rise is the one the new rotation gives.
        if (k.rise[j] != 0.0f || k.output[j] != 0.0f)
        {
            // This needs the old rotationRe and inverseIm, so it has to come before they are
            // overwritten below. The output itself stays, and only the step to the next sample
            // changes.
            const double re = realPart (k, j);
            k.rise[j] = (float)((double)ri * re - (1.0 - (double)rr) * k.output[j]);
        }
        k.rotationRe[j] = rr;
        k.rotationIm[j] = ri;
        // The float rotation's own pole, so the recurrence rings as the rotation would.
        k.poleDistance[j] = (float)((1.0 - (double)rr) * (1.0 - (double)rr) + (double)ri * ri);
        // A pole on the real axis has no usable inverse; zero makes realPart return 0 there
        // instead of infinity.
        k.inverseIm[j] = std::abs (ri) > 1e-20f ? 1.0f / ri : 0.0f;
    }
}

// Tunes a key from its note and silences it. The weights are cleared first because the loop skips
// unused modes, and updateShape recognises those by their zeros. Damper engagement and the struck
// flag carry over from before.
void SympatheticResonance::setNote (int keyIndex, const NoteParameters& note, const Voicing& voicing,
                                    const BoardData& board,
                                    std::span<const std::complex<float>> bridgeCoupling) noexcept
{
    auto& k = keys[clampKey (keyIndex)];
    const double T = samplePeriod;
    const double f1 = note.frequency;
    const double B = note.inharmonicity * voicing.inharmonicity;
    const int limit = std::min (std::max (note.partials, 0), (int)modeCount);
    k.lowInputWeight.fill (0.0f);
    k.highInputWeight.fill (0.0f);
    k.zoneWeight.fill (0.0f);
    k.portWeight.fill (0.0f);

    for (std::size_t j = 0; j < modeCount; ++j)
    {
        const double n = (double)j + 1.0;
        // Stiffness stretches the partials, scaled so that the first stays at f1. With B = 0.001
        // and f1 = 100 Hz, the tenth lies at 1000 * sqrt(1.1 / 1.001), about 1048 Hz.
        const double fn = n * f1 * std::sqrt ((1.0 + B * n * n) / (1.0 + B));
        const double omega = 2.0 * std::numbers::pi * fn;
        k.angle[j] = omega * T;
        k.damperWeight[j] = (float)damperEfficiency (note, (int)j + 1);
        // Modes beyond the note's partials or too near half the sample rate (from 23520 Hz at 48
        // kHz) keep zero weights and so never sound. Their decay just has to be positive to hold
        // the pole inside the unit circle.
        if ((int)j >= limit || k.angle[j] >= 0.98 * std::numbers::pi)
        {
            k.decay[j] = 1.0;
            continue;
        }
        // The string's own loss law, plus what it gives to the bridge.
        k.decay[j] =
            note.fundamentalDecay / voicing.sustain + note.highDamping * voicing.trebleDamping * (fn * fn - f1 * f1);
        // A coupling span shorter than the mode count is allowed; the modes past its end lose
        // nothing to the bridge.
        if (j < bridgeCoupling.size())
            k.decay[j] += (double)bridgeCoupling[j].real();
        const auto output = (float)(n * note.tension * std::numbers::pi / note.length);
        // The kernel multiplies input and output weights, so n cancels and a mode's gain falls as
        // 1 / omega, apart from the Im(r) factor it adds.
        const auto input = (float)(-2.0 * T / (n * std::numbers::pi) / omega);
        // Modes at or above the crossover are driven by the high motion and get no port weight:
        // they sound in the zone but do not push back at the port.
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
    k.output.fill (0.0f);
    k.rise.fill (0.0f);
    k.hasDamper = note.hasDamper;
    k.damperRate = note.damperDecay;
    k.active = false;
    k.still = false;
    k.energy = 0.0f;
    k.upperStill = false;
    k.upperEnergy = 0.0f;
    // Both calls come last: updateShape reads the finished weights, and applyDecay reads the
    // damper fields. With the state already zero, applyDecay has no ringing to convert from the
    // old poles.
    updateShape (k);
    applyDecay (k);
}

// Fills the keys after keyCount, each with four neighbouring notes of four harmonics, so note q of
// a section owns modes 4q to 4q+3. The first section takes notes 51 to 54. Notes past 87 or past
// the end of the span leave their modes unused.
void SympatheticResonance::setDuplex (std::span<const NoteParameters> notes, const BoardData& board) noexcept
{
    const double T = samplePeriod;
    for (std::size_t i = 0; i < duplexCount; ++i)
    {
        auto& k = keys[keyCount + i];
        k = Key {};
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
            // The detuning is fixed by the note number and stays within 12 cents either way: note
            // 51 gives 1887 % 25 - 12 = 0 cents, note 52 gives +12 and note 53 gives -1.
            const double detune = std::pow (2.0, (double)((37 * h) % 25 - 12) / 1200.0);
            for (int m = 1; m <= 4; ++m)
            {
                const auto j = (std::size_t) (4 * q + m - 1);
                const double f = m * ratio * note.frequency * detune;
                const double omega = 2.0 * std::numbers::pi * f;
                k.angle[j] = omega * T;
                if (k.angle[j] >= 0.9 * std::numbers::pi)
                {
                    k.decay[j] = 1.0;
                    continue;
                }
                // These are amplitude rates per second, so the first harmonic falls by about 40 dB
                // a second and the fourth, at twice the rate, by about 80.
                k.decay[j] = duplexDecay[m - 1];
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

// Small moves are skipped to spare the exponentials and sines of applyDecay. The test is against
// the last applied value, so slow drift is not lost: from 0.5, a move to 0.503 is ignored and a
// later 0.506 is applied. New poles void the earlier judgement of stillness, so the key wakes.
void SympatheticResonance::setDamperEngagement (int keyIndex, double engagement) noexcept
{
    auto& k = keys[clampKey (keyIndex)];
    if (std::abs (engagement - k.damperEngagement) < 0.005)
        return;
    k.damperEngagement = engagement;
    k.still = false;
    k.upperStill = false;
    applyDecay (k);
}

// A struck key takes no sympathetic input, though what it already holds rings on. It must be awake
// for that, since a still key is not rendered.
void SympatheticResonance::setStruck (int keyIndex, bool struck) noexcept
{
    auto& k = keys[clampKey (keyIndex)];
    k.struck = struck;
    if (struck)
        k.still = k.upperStill = false;
}

// The comparison is false for NaN, so NaN and negative values become 0, which turns render off.
// The value scales both the input in blockOf and the output in foldInto, so 0.5 gives a quarter of
// the full response.
void SympatheticResonance::setCoupling (float value) noexcept { coupling = value > 0.0f ? value : 0.0f; }

bool SympatheticResonance::listens (const Key& k) const noexcept
{
    return (!k.hasDamper || k.damperEngagement < 0.999) && !k.struck;
}

// Gathers what the kernel needs for one key. Without input both a and b are zero, which later code
// reads as "not fed"; with input at least one is nonzero, since render requires a positive
// coupling. The null pointers, for scratch inputs and accumulator sources, are filled in by
// flushKeys.
SympatheticResonance::KeyBlock SympatheticResonance::blockOf (Key& k, bool withInput, const PortBuffers& motion,
                                                              const PortBuffers& highMotion) noexcept
{
    const auto lower = (std::size_t)k.lowerPort, upper = (std::size_t)k.upperPort;
    return { &k,
             motion[lower].data(),
             motion[upper].data(),
             highMotion[lower].data(),
             highMotion[upper].data(),
             withInput ? coupling * k.fraction : 0.0f,
             withInput ? coupling * (1.0f - k.fraction) : 0.0f,
             portAccumulator (k.nearestPort),
             zoneAccumulator (k.zone),
             nullptr,
             nullptr,
             nullptr,
             nullptr,
             k.groupKind };
}

// Decides whether a resting key may be skipped for this block. It wakes when its input is cut, so
// that it can ring out, or when the drive passes twice the one it fell still under: after 1e-6, a
// drive of 1.5e-6 leaves it still and 2.5e-6 wakes it.
bool SympatheticResonance::standsStill (const KeyBlock& block) noexcept
{
    auto& k = *block.key;
    if (!k.still)
        return false;
    if ((block.a != 0.0f || block.b != 0.0f) &&
        driveOf (k, block.a, block.b, GroupKind::mixed) <= wakeAbove * k.stillDrive)
    {
        // The skipped key never reaches settle, so its remembered energy is added here to keep the
        // strings' total complete.
        blockEnergy += k.energy;
        return true;
    }
    k.still = false;
    return false;
}

// The same test for the upper eight modes alone, against the bands that drive them. No energy is
// added, because the key still runs and settle counts its frozen modes.
bool SympatheticResonance::upperStandsStill (const KeyBlock& block) noexcept
{
    auto& k = *block.key;
    if (!k.upperStill)
        return false;
    if ((block.a != 0.0f || block.b != 0.0f) &&
        driveOf (k, block.a, block.b, k.groupKind[1]) <= wakeAbove * k.upperStillDrive)
        return true;
    k.upperStill = false;
    return false;
}

// Holds at most one key back. For kinds A, A, B, A the first two run as a pair, B runs alone when
// the last A arrives, and that A waits for a partner or for the final flush in render.
void SympatheticResonance::renderKey (const KeyBlock& block, std::size_t n) noexcept
{
    // A key waits for a partner of the same kinds, so that the two run in one loop.
    if (pendingKey != nullptr && pendingBlocks[0].kinds != block.kinds)
        flushKeys (n);
    const std::size_t slot = pendingKey == nullptr ? 0 : 1;
    pendingBlocks[slot] = block;
    if (slot == 0)
        pendingKey = block.key;
    else
        flushKeys (n);
}

// Runs the one or two waiting keys and settles them. The second slot's key pointer tells a pair
// from a single, so it has to be null again afterwards.
void SympatheticResonance::flushKeys (std::size_t n) noexcept
{
    if (pendingKey == nullptr)
        return;
    const std::size_t count = pendingBlocks[1].key != nullptr ? 2 : 1;
    for (std::size_t q = 0; q < count; ++q)
    {
        auto& block = pendingBlocks[q];
        block.x = inputScratch[2 * q].data();
        block.y = inputScratch[2 * q + 1].data();
        // The first key at an accumulator this block writes it; the second key of a pair at the same one adds
        // to what the first wrote in the same sample.
        const auto& k = *block.key;
        block.zoneSource = zoneUsed[k.zone] ? block.zoneAccumulator : silence.data();
        zoneUsed[k.zone] = true;
        // This must match the kernel's own choice: a port marked used but not written would be
        // folded from an earlier block's samples.
        if (feedsPort (block.kinds[0]) || feedsPort (block.kinds[1]))
        {
            block.portSource = portUsed[k.nearestPort] ? block.portAccumulator : silence.data();
            portUsed[k.nearestPort] = true;
        }
    }
    if (currentKernelPath() == KernelPath::avx2)
        renderKeysAvx2 (pendingBlocks.data(), count, n);
    else
        renderKeysBaseline (pendingBlocks.data(), count, n);
    for (std::size_t q = 0; q < count; ++q)
    {
        settle (pendingBlocks[q]);
        pendingBlocks[q].key = nullptr;
    }
    pendingKey = nullptr;
}

// Measures a key after its run and decides how it goes on: cleared, wholly still, upper half
// still, or running. The drive of the moment is stored with a still state as the level to wake
// from.
void SympatheticResonance::settle (const KeyBlock& block) noexcept
{
    auto& k = *block.key;
    const float lower = energyOf (k, 0, modeCount / 2);
    // Frozen upper modes were left out of this run but still hold their state, so they are
    // measured as well.
    const float upper =
        block.kinds[1] != GroupKind::none || k.upperStill ? energyOf (k, modeCount / 2, modeCount / 2) : 0.0f;
    const float energy = lower + upper;
    const bool fed = block.a != 0.0f || block.b != 0.0f;
    // stringsEnergy is still the previous block's total here, since render replaces it after the
    // last flush.
    const float floor = stillBelow * (playedEnergy + stringsEnergy);
    k.active = energy > 1e-12f;
    if (!k.active)
    {
        k.output.fill (0.0f);
        k.rise.fill (0.0f);
        k.upperStill = false;
        // A drive that leaves nothing ringing leaves nothing the next block either: the key rests, costing
        // nothing, until its drive grows.
        if (fed)
        {
            k.still = true;
            k.stillDrive = driveOf (k, block.a, block.b, GroupKind::mixed);
        }
    }
    else if (fed && energy < floor && energy <= k.energy)
    {
        // Being quiet is not enough: the energy must also have stopped growing since the last
        // block, or a key just starting to build up would be frozen at once.
        k.still = true;
        k.stillDrive = driveOf (k, block.a, block.b, GroupKind::mixed);
    }
    else if (fed && block.kinds[1] != GroupKind::none && upper < floor && upper <= k.upperEnergy)
    {
        k.upperStill = true;
        k.upperStillDrive = driveOf (k, block.a, block.b, k.groupKind[1]);
    }
    k.energy = k.active ? energy : 0.0f;
    k.upperEnergy = k.active ? upper : 0.0f;
    blockEnergy += k.energy;
}

void SympatheticResonance::foldInto (const float* accumulator, std::size_t n, float* out, bool add) const noexcept
{
    if (currentKernelPath() == KernelPath::avx2)
        foldScaledAvx2 (accumulator, n, out, coupling, add);
    else
        foldScaledBaseline (accumulator, n, out, coupling, add);
}

// On true, the first n samples of every port output are overwritten, with zeros where no key fed
// the port, while zone outputs are added to. On false neither is touched, so the caller must check
// the result before reading portOut.
bool SympatheticResonance::render (bool takeInput, const PortBuffers& motion, const PortBuffers& highMotion,
                                   std::size_t n, PortBuffers& portOut, ZoneBuffers& zoneOut) noexcept
{
    if (coupling <= 0.0f || accumulators.empty())
        return false;
    // The kernels form their inputs eight samples at a time, so a block of 20 reads samples 0 to
    // 23 of the motion buffers.
    n = std::min (n, maxBlock);

    bool rendered = false;
    const auto begin = [&]
    {
        if (rendered)
            return;
        rendered = true;
        portUsed.fill (false);
        zoneUsed.fill (false);
    };

    blockEnergy = 0.0f;
    blockMotion = { &motion, &highMotion };
    blockLength = n;
    // The cached products belong to one block's motion and must be dropped before any stillness
    // test asks for them.
    for (auto& band : products)
        band.fill (std::nullopt);
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        auto& k = keys[i];
        // The duplex sections have no damper and are never struck.
        const bool withInput = takeInput && (i >= keyCount || listens (k));
        // A key that no longer listens is still run while active, with zero input, until settle
        // finds it silent.
        if (!withInput && !k.active)
            continue;
        auto block = blockOf (k, withInput, motion, highMotion);
        if (standsStill (block))
            continue;
        if (upperStandsStill (block))
            block.kinds[1] = GroupKind::none;
        begin();
        renderKey (block, n);
    }
    // The last key may still wait for a partner. It has to run before the total is taken, because
    // settle adds its energy to blockEnergy.
    flushKeys (n);
    stringsEnergy = blockEnergy;
    if (!rendered)
        return false;

    for (std::size_t p = 0; p < portCount; ++p)
    {
        if (!portUsed[p])
        {
            std::fill_n (portOut[p].begin(), n, 0.0f);
            continue;
        }
        foldInto (portAccumulator (p), n, portOut[p].data(), false);
    }
    for (std::size_t z = 0; z < zoneCount; ++z)
        if (zoneUsed[z])
            foldInto (zoneAccumulator (z), n, zoneOut[z].data(), true);
    return true;
}

// Marks the ports whose motion render may read: both ports of each listening key, whatever its
// fraction, and those of the duplex sections, which need no test.
SympatheticResonance::Listening SympatheticResonance::listeningPorts() const noexcept
{
    Listening ports {};
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        const auto& k = keys[i];
        if (i < keyCount && !listens (k))
            continue;
        ports[(std::size_t)k.lowerPort] = true;
        ports[(std::size_t)k.upperPort] = true;
    }
    return ports;
}

// Recovers Re z, scaled like the output y, from the rise. The next output is Re(r) y + Im(r) Re z,
// so the rise is Im(r) Re z - (1 - Re(r)) y, solved here for Re z. With r = 0.9 + 0.1i, y = 2 and
// a rise of 0.1, it gives (0.1 + 0.2) * 10 = 3.
double SympatheticResonance::realPart (const Key& k, std::size_t j) noexcept
{
    return ((double)k.rise[j] + (1.0 - (double)k.rotationRe[j]) * k.output[j]) * k.inverseIm[j];
}

float SympatheticResonance::energyOf (const Key& k, std::size_t first, std::size_t count) noexcept
{
    // Eight modes at a time, Re z in float: the sum only measures, it steers no recurrence.
    const std::size_t end = std::min (first + count, modeCount);
    Lanes sum {};
    std::size_t j = first;
    for (; j + 8 <= end; j += 8)
    {
        const Lanes out = load (k.output.data() + j);
        const Lanes re =
            (load (k.rise.data() + j) + (1.0f - load (k.rotationRe.data() + j)) * out) * load (k.inverseIm.data() + j);
        sum += re * re + out * out;
    }
    float energy = dsp::lanes::laneSum (sum);
    for (; j < end; ++j)
    {
        const auto re = (float)realPart (k, j);
        energy += re * re + k.output[j] * k.output[j];
    }
    return energy;
}

// Computes a product of two ports' motion on first request and keeps it for the block. The order
// of i and j does not matter: (5, 2) and (2, 5) share the entry 2 * portCount + 5. Band 0 is the
// low motion and band 1 the high.
float SympatheticResonance::product (std::size_t band, std::size_t i, std::size_t j) noexcept
{
    auto& known = products[band][std::min (i, j) * portCount + std::max (i, j)];
    if (!known.has_value())
    {
        const auto& m = *blockMotion[band];
        known = currentKernelPath() == KernelPath::avx2 ? productAvx2 (m[i].data(), m[j].data(), blockLength)
                                                        : productBaseline (m[i].data(), m[j].data(), blockLength);
    }
    return *known;
}

// Gives the energy of a key's blended input, summed over the block, without forming the blend: the
// square expands to b² LL + 2ab LU + a² UU. The kind selects the bands that count, both for a
// mixed group.
float SympatheticResonance::driveOf (const Key& k, float a, float b, GroupKind kind) noexcept
{
    // The power of b lower + a upper from the ports' products, which keys at the same ports share.
    const auto lower = (std::size_t)k.lowerPort, upper = (std::size_t)k.upperPort;
    const auto power = [&] (std::size_t band)
    {
        const double l = product (band, lower, lower), u = product (band, upper, upper),
                     cross = product (band, lower, upper);
        return (double)b * b * l + 2.0 * (double)a * b * cross + (double)a * a * u;
    };
    double drive = 0.0;
    if (kind == GroupKind::low || kind == GroupKind::mixed)
        drive += power (0);
    if (kind == GroupKind::high || kind == GroupKind::mixed)
        drive += power (1);
    // Where the two ports' motions nearly cancel, rounding can leave a tiny negative sum.
    return (float)std::max (drive, 0.0);
}

// Counts keys that hold energy, including those standing still with some left, and leaves out the
// duplex sections.
std::size_t SympatheticResonance::countActiveKeys() const noexcept
{
    return (std::size_t)std::count_if (keys.begin(), keys.begin() + (std::ptrdiff_t)keyCount,
                                       [] (const Key& k) { return k.active; });
}
} // namespace nq::piano
