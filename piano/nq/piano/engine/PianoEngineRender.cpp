/*
 * Renders the sound in sections of at most 256 samples. renderSection has renderKeys write each
 * sounding key's strings into its own slot, then mixes every slot into the direct pair, the four
 * zones and the ports that drive the board. Pulses, action noise and noise bursts join next, and
 * renderBoard turns the port forces into the board signal and feeds the free strings and the iron
 * frame. The buffers are members that successive steps add to, so they are cleared first and the
 * order of the steps matters. Gains, a finiteness test and the publication for the views come
 * last, and render repeats all this over a longer span.
 */
#include "nq/piano/engine/PianoEngine.h"

#include "nq/dsp/core/LaneMath.h"
#include "nq/piano/engine/ChorusKernels.h"
#include "nq/piano/engine/FiniteSum.h"
#include "nq/piano/body/PortCrossover.h"
#include "nq/piano/body/PortHighPass.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The 8-wide loops pass vectors between inlined helpers only.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace nq::piano
{
namespace
{
using dsp::lanes::Lanes;
using dsp::lanes::load;
using dsp::lanes::store;

/** A key's section and where its direct sound goes. */
struct DirectView
{
    // The direct buffers are added to, so they must be cleared before the first key of a section.
    const float* key;
    std::size_t n;
    float left, right;
    float* directLeft;
    float* directRight;
};

/** Adds the key to the direct pair and returns the larger of peak and the key's peak; eight samples at a time. */
[[gnu::always_inline]] inline float addDirectBody (const DirectView& v, float peak) noexcept
{
    // Eight running peaks, one to a lane, are merged after the loop. With n = 20 the vectors take
    // 16 samples and the plain loop the last 4.
    Lanes high {};
    std::size_t s = 0;
    for (; s + 8 <= v.n; s += 8)
    {
        const auto x = load (v.key + s);
        const auto magnitude = x < 0.0f ? -x : x;
        high = high > magnitude ? high : magnitude;
        store (v.directLeft + s, load (v.directLeft + s) + v.left * x);
        store (v.directRight + s, load (v.directRight + s) + v.right * x);
    }
    for (int lane = 0; lane < 8; ++lane)
        peak = std::max (peak, high[lane]);
    for (; s < v.n; ++s)
    {
        const float x = v.key[s];
        peak = std::max (peak, std::abs (x));
        v.directLeft[s] += v.left * x;
        v.directRight[s] += v.right * x;
    }
    return peak;
}

float addDirectBaseline (const DirectView& v, float peak) noexcept { return addDirectBody (v, peak); }

// The same body compiled for wider instructions. It may run only where the processor has them,
// which addDirect checks through currentKernelPath. Fused multiply-adds can make its last bits
// differ from the baseline.
[[gnu::target ("avx2,fma")]] float addDirectAvx2 (const DirectView& v, float peak) noexcept
{
    return addDirectBody (v, peak);
}

/** out += g x over n samples. */
[[gnu::always_inline]] inline void addScaledBody (float* out, float g, const float* x, std::size_t n) noexcept
{
    std::size_t s = 0;
    for (; s + 8 <= n; s += 8)
        store (out + s, load (out + s) + g * load (x + s));
    for (; s < n; ++s)
        out[s] += g * x[s];
}

void addScaledBaseline (float* out, float g, const float* x, std::size_t n) noexcept { addScaledBody (out, g, x, n); }

[[gnu::target ("avx2,fma")]] void addScaledAvx2 (float* out, float g, const float* x, std::size_t n) noexcept
{
    // The body is forced inline so that it is built with this function's instruction set and not
    // with the baseline's.
    addScaledBody (out, g, x, n);
}

// What the frame takes where no knock reached it.
constexpr std::array<float, PianoEngine::maxSection> silentSection {};
} // namespace

PianoEngine::Section PianoEngine::renderSection (std::size_t n) noexcept
{
    // A longer request is cut, and the caller sees that only in the size of the returned spans.
    n = std::min (n, maxSection);
    moveDampers (n);
    knockEnergy *= knockEnergyDecay;

    for (auto& zone : zones)
        std::fill_n (zone.begin(), n, 0.0f);
    for (auto& port : ports)
        std::fill_n (port.begin(), n, 0.0f);
    std::fill_n (directLeft.begin(), n, 0.0f);
    std::fill_n (directRight.begin(), n, 0.0f);

    const auto& board = getBoard();
    // The strings' energy of the block before measures what a key's quiet modes could still add.
    if (activityHold < 1)
        playedEnergy = 0.0f;
    // The count stays in a member because renderBoard later sums the first sectionSounding entries
    // of sectionEnergy. A playedEnergy left from before the board went to rest was cleared above,
    // since renderKeys hands it to the keys.
    sectionSounding = renderKeys (n);
    const std::size_t sounding = sectionSounding;
    for (std::size_t slot = 0; slot < sounding; ++slot)
    {
        // Sections and energies lie by slot, everything else by key. With keys 3, 40 and 41
        // sounding, key 41 has slot 2 and its samples start at 512.
        const std::size_t i = keysInSection[slot];
        auto& key = keys[i];
        const float* section = keySections.data() + slot * maxSection;
        // A value gone non-finite stays in a key's strings: the key falls silent instead of ringing on with it.
        if (n > 0 && !std::isfinite (section[n - 1]))
        {
            // The skip comes before anything is mixed, so the other keys go on undisturbed. Only
            // the last sample was tested; a bad value that did not last until there is left to the
            // sum at the end of the section.
            key.reset();
            sectionEnergy[slot] = 0.0f;
            keyHighPassLow[i] = keyHighPassSecond[i] = 0.0f;
            sympathetic.setStruck ((int)i, false);
            continue;
        }

        // The register gain also goes into the zones and, in addToPorts, into the ports, so bass
        // and treble levels act alike on each path.
        const float g = registerGain[i];
        const float left = 0.012f * panLeft[i] * g, right = 0.012f * panRight[i] * g;
        keyPeak[i] = addDirect (section, n, left, right, keyPeak[i]);
        addToPorts (i, section, n);

        const auto w = board.zoneWeights ((int)i);
        for (std::size_t z = 0; z < 4; ++z)
        {
            if (w[z] == 0.0f)
                continue;
            const float gz = w[z] * zoneLevel[i] * g;
            if (currentKernelPath() == KernelPath::avx2)
                addScaledAvx2 (zones[z].data(), gz, section, n);
            else
                addScaledBaseline (zones[z].data(), gz, section, n);
        }
        // One measure of the strings serves the release test here and the board's energy sum below.
        const float energy = key.energy();
        if (energy < PianoKey::silentEnergy)
            key.releaseIfSilent();
        // The key is asked again because releaseIfSilent may just have ended it. Its section is
        // already mixed; only its energy and its struck mark are dropped.
        sectionEnergy[slot] = key.isSounding() ? energy : 0.0f;
        if (!key.isSounding())
            sympathetic.setStruck ((int)i, false);
        // Restarted for a key that ended in this section too, so the board still gets its full 1.5
        // s to ring out.
        activityHold = (std::int32_t) (1.5 / samplePeriod);
    }

    // When this returns false, knockZones and frameInput are not to be read as they stand:
    // addActionNoise clears the first before adding to it, and renderBoard takes silence for the
    // second.
    const bool pulsesRead = pulses.read (n, knockZones, ports, frameInput);
    if (pulsesRead)
        holdActivity();

    // Has to follow the pulses, because it adds to their knockZones, and precede renderBoard,
    // which reads actionSounded and the action buffers.
    addActionNoise (n, pulsesRead);
    addNoiseBursts (n);

    // Cleared even if the board is skipped, or the section would return the previous board signal
    // again.
    std::fill_n (boardLeft.begin(), n, 0.0f);
    std::fill_n (boardRight.begin(), n, 0.0f);
    if (activityHold >= 1)
        renderBoard (n, pulsesRead);

    const float zoneScale = outputGain * 0.07f * boardGain;
    for (std::size_t z = 0; z < 4; ++z)
    {
        const float g = zoneScale * zoneGain[z];
        float* zone = zones[z].data();
        std::size_t s = 0;
        // Four samples at a time, then the rest singly: n = 6 takes one vector and two single
        // samples.
        for (; s + 4 <= n; s += 4)
            quarters::store (zone + s, quarters::load (zone + s) * g);
        for (; s < n; ++s)
            zone[s] *= g;
    }

    for (std::size_t s = 0; s < n; ++s)
    {
        // The output gain comes after the high-pass, so changing it does not disturb the filter's
        // memory.
        directLeft[s] = directFilter[0].processSample (directLeft[s]) * outputGain;
        directRight[s] = directFilter[1].processSample (directRight[s]) * outputGain;
    }

    // One sum sees a non-finite value anywhere in the section; the filters, modes, strings and noises
    // that carried it start again from rest rather than ringing on with it.
    FiniteSum sum;
    for (const auto* buffer :
         { &boardLeft, &boardRight, &directLeft, &directRight, &zones[0], &zones[1], &zones[2], &zones[3] })
        sum.add (buffer->data(), n);
    if (!sum.isFinite())
    {
        // silence only stops the next section from carrying the fault on. This section's samples
        // are already written, so the same eight buffers that were summed are cleared as well.
        silence();
        for (auto* buffer :
             { &boardLeft, &boardRight, &directLeft, &directRight, &zones[0], &zones[1], &zones[2], &zones[3] })
            std::fill_n (buffer->begin(), n, 0.0f);
    }

    Section section;
    section.boardLeft = std::span (boardLeft.data(), n);
    section.boardRight = std::span (boardRight.data(), n);
    for (std::size_t z = 0; z < 4; ++z)
        section.zones[z] = std::span (zones[z].data(), n);
    section.directLeft = std::span (directLeft.data(), n);
    section.directRight = std::span (directRight.data(), n);
    // Comes after the recovery, so that a silenced section publishes its mode levels as zero.
    publishActivity (n);
    return section;
}

// Packs the sounding keys into consecutive slots and puts off their longitudinal motions to add
// them in batches. A section is complete only once its batch has run, so none may be read before
// this returns.
std::size_t PianoEngine::renderKeys (std::size_t n) noexcept
{
    std::size_t sounding = 0;
    LongitudinalMotion* motions[LongitudinalMotion::maxTogether];
    float* sections[LongitudinalMotion::maxTogether];
    std::size_t together = 0;
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        auto& key = keys[i];
        if (!key.isSounding())
            continue;
        float* section = keySections.data() + sounding * maxSection;
        keysInSection[sounding++] = (std::uint8_t)i;
        key.setInstrumentEnergy (playedEnergy);
        // The slot may still hold the last section of another key.
        std::fill_n (section, n, 0.0f);
        key.renderStrings (std::span (section, n));
        // The motions run one key to a lane: each alone waited on its own smoothing every sample.
        if (!key.longitudinal().needsBlock (std::span (section, n)))
            continue;
        motions[together] = &key.longitudinal();
        sections[together++] = section;
        if (together == LongitudinalMotion::maxTogether)
        {
            LongitudinalMotion::addTogether (motions, sections, together, n);
            together = 0;
        }
    }
    // Adds the batch that did not fill up: with eight to a batch, 19 waiting keys go as 8, 8 and
    // 3.
    if (together > 0)
        LongitudinalMotion::addTogether (motions, sections, together, n);
    return sounding;
}

float PianoEngine::addDirect (const float* section, std::size_t n, float left, float right, float peak) noexcept
{
    const DirectView view { section, n, left, right, directLeft.data(), directRight.data() };
    return currentKernelPath() == KernelPath::avx2 ? addDirectAvx2 (view, peak) : addDirectBaseline (view, peak);
}

void PianoEngine::addToPorts (std::size_t i, const float* section, std::size_t n) noexcept
{
    // Two one-pole high-passes at about half the fundamental keep the board from the strings' static push.
    const auto& port = getBoard().keyPorts[i];
    // The clamps keep both indices inside the port arrays whatever the board data says.
    const auto lower = (std::size_t)std::clamp (port.lowerPort, 0, 11);
    const auto upper = (std::size_t)std::clamp (port.upperPort, 0, 11);
    const float g = registerGain[i] * modalLevel[i];
    // The key pushes between two ports in proportion: a fraction of 0.25 gives the lower one 0.75
    // g and the upper one 0.25 g.
    const float toLower = (1.0f - port.fraction) * g, toUpper = port.fraction * g;
    // The filter memory is carried from section to section in the per-key arrays; without the copy
    // back each section would start with a step.
    PortHighPassState state { keyHighPassLow[i], keyHighPassSecond[i] };
    addHighPassedToPorts (section, n, keyHighPass[i], state, ports[lower].data(), toLower, ports[upper].data(),
                          toUpper);
    keyHighPassLow[i] = state.low;
    keyHighPassSecond[i] = state.second;
}

void PianoEngine::addActionNoise (std::size_t n, bool pulsesRead) noexcept
{
    // renderBoard reads these two even when the action is at rest, so they are cleared before the
    // early return.
    std::fill_n (actionLeft.begin(), n, 0.0f);
    std::fill_n (actionRight.begin(), n, 0.0f);
    // Asked before process, so the section in which the action comes to rest still counts as
    // sounding.
    actionSounded = action.isActive();
    if (!actionSounded)
        return;
    action.process (std::span (actionLeft.data(), n), std::span (actionRight.data(), n));
    holdActivity();
    if (!pulsesRead)
        for (auto& zone : knockZones)
            std::fill_n (zone.begin(), n, 0.0f);

    // The action knocks the board along its front edge and is heard a little in every zone.
    for (std::size_t s = 0; s < n; ++s)
    {
        const float a = 0.0025f * actionLeft[s], b = 0.0025f * actionRight[s];
        // The weights mirror each other: the left signal leans on zones 0 and 1, the right one on
        // 3 and 2, and each adds up to 1.1.
        knockZones[0][s] += 0.6f * a;
        knockZones[1][s] += 0.4f * a + 0.1f * b;
        knockZones[2][s] += 0.1f * a + 0.4f * b;
        knockZones[3][s] += 0.6f * b;
        const float spread = 0.25f * 0.025f * (actionLeft[s] + actionRight[s]);
        for (auto& zone : zones)
            zone[s] += spread;
    }
}

// Splits the port forces at the crossover. The low band drives the board's modes, the high band
// only the free strings, and the unsplit ports push the frame. Runs only while activityHold is at
// least 1.
void PianoEngine::renderBoard (std::size_t n, bool pulsesRead) noexcept
{
    lowPassPorts (crossover.section, crossover.state, ports, lowPorts, n);
    // Decaying filter memory would end in denormal numbers, which are slow to compute with, so
    // tiny values become zero. A not-a-number value fails the comparison and stays for the
    // finiteness test to find.
    for (auto& state : crossover.state)
        for (auto& s : state)
            s = std::abs (s) < 1e-20f ? 0.0f : s;
    const auto listening = sympathetic.listeningPorts();
    const std::span left (boardLeft.data(), n), right (boardRight.data(), n);
    const bool knocked = pulsesRead || actionSounded;
    // The action's modes ring on into the board; only the pulses strike it sharply.
    soundboard.process (Soundboard::Bank::keys, lowPorts, n, left, right, &portMotion, listening,
                        knocked ? &knockZones : nullptr, !pulsesRead);

    // Fills highMotion, which sympathetic.render reads below together with the portMotion from the
    // board.
    renderHighBand (n);
    // In key order as the keys sounding this section lie; the silent ones would add zeros.
    float played = 0.0f;
    for (std::size_t slot = 0; slot < sectionSounding; ++slot)
        played += sectionEnergy[slot];
    // Kept for the next section, where renderKeys passes it to each key before rendering its
    // strings.
    playedEnergy = played;
    sympathetic.setStringsEnergy (played);
    if (sympathetic.render (true, portMotion, highMotion, n, sympatheticPorts, zones))
    {
        soundboard.process (Soundboard::Bank::sympathetic, sympatheticPorts, n, left, right, nullptr,
                            Soundboard::Listening {}, nullptr);
        // Free strings that still sound keep the board awake. With n = 256 the hold becomes at
        // least 257, and the subtraction at the end leaves 1, enough for one more section.
        activityHold = std::max (activityHold, (std::int32_t)n + 1);
    }

    // The ports' sum port after port across the section, so the samples' sums advance side by side
    // instead of each waiting on its twelve additions; every sample still adds the ports in their order.
    float portSum[maxSection] {};
    for (const auto& port : ports)
    {
        std::size_t s = 0;
        for (; s + 4 <= n; s += 4)
            quarters::store (portSum + s, quarters::load (portSum + s) + quarters::load (port.data() + s));
        for (; s < n; ++s)
            portSum[s] += port[s];
    }
    const float g = outputGain * 0.07f * boardGain;
    // The frame rings through the section in one driven run, its modes eight to a vector.
    float frameForce[maxSection], frameOut[maxSection], frameTap[maxSection];
    const float* knocks = pulsesRead ? frameInput.data() : silentSection.data();
    std::size_t s = 0;
    // The port sum is divided by boardGain because the frame's output is multiplied by it again in
    // g. The knocks had that done when noteOn scheduled the action, while their own pulses come in
    // directly.
    for (; s + 4 <= n; s += 4)
        quarters::store (frameForce + s, quarters::load (portSum + s) * inverseBoardGain + quarters::load (knocks + s));
    for (; s < n; ++s)
        frameForce[s] = portSum[s] * inverseBoardGain + knocks[s];
    frameModes.renderDriven (frameForce, frameOut, frameTap, n);
    // The peak four lanes at a time, as std::max takes it: a lane keeps its peak unless a sample lies above.
    quarters::Quarter peak { framePeak, framePeak, framePeak, framePeak };
    for (s = 0; s + 4 <= n; s += 4)
    {
        const quarters::Quarter y = quarters::load (frameOut + s) * frameLevel;
        const quarters::Quarter magnitude = y < 0.0f ? -y : y;
        peak = peak < magnitude ? magnitude : peak;
        // Scales the board signal in place, so it must run once and after both soundboard passes
        // have added their share. The frame goes equally to both sides.
        quarters::store (boardLeft.data() + s,
                         (y + quarters::load (boardLeft.data() + s) + 0.3f * quarters::load (actionLeft.data() + s)) *
                             g);
        quarters::store (boardRight.data() + s,
                         (y + quarters::load (boardRight.data() + s) + 0.3f * quarters::load (actionRight.data() + s)) *
                             g);
    }
    framePeak = std::max (std::max (peak[0], peak[1]), std::max (peak[2], peak[3]));
    // Continues at the sample where the vectors stopped, with the same sums.
    for (; s < n; ++s)
    {
        const float y = frameOut[s] * frameLevel;
        framePeak = std::max (framePeak, std::abs (y));
        boardLeft[s] = (y + boardLeft[s] + 0.3f * actionLeft[s]) * g;
        boardRight[s] = (y + boardRight[s] + 0.3f * actionRight[s]) * g;
    }
    activityHold -= (std::int32_t)n;
}

void PianoEngine::renderHighBand (std::size_t n) noexcept
{
    // Above the crossover the board is a plain mobility: the differentiated high band of each port's force
    // becomes a bridge velocity the free strings hear.
    const auto& board = getBoard();
    float scales[Soundboard::portCount];
    // Dividing by the sample period turns a difference between neighbouring samples into a rate: a
    // step of 0.001 at 48 kHz is 48 per second.
    for (std::size_t p = 0; p < Soundboard::portCount; ++p)
        scales[p] = (float)(soundboard.portMobilityHigh (p) / samplePeriod * board.shimmer);
    highBandPorts (highSplitCoefficient, scales, highSplitLow.data(), highSplitPrevious.data(), ports, highMotion, n);

    // Pressing the pedal lets the whole string set swell up for a moment.
    if (pedalSwell > 1e-6f)
        for (std::size_t s = 0; s < n; ++s)
        {
            // Each port draws its own number, so the swell does not push all ports in step. At an
            // 80 ms time constant, a swell of 1 takes about 1.1 s to reach the 1e-6 where it is
            // dropped.
            for (auto& port : highMotion)
                port[s] += pedalSwell * random();
            pedalSwell *= pedalSwellDecay;
        }
}

void PianoEngine::addNoiseBursts (std::size_t n) noexcept
{
    for (std::size_t z = 0; z < 4; ++z)
    {
        // A level this low is left out but not cleared; a later strike adds to it. From 1 it takes
        // about 55 ms to get here.
        if (zoneNoise[z] < 1e-6f)
            continue;
        for (std::size_t s = 0; s < n; ++s)
        {
            zones[z][s] += zoneNoise[z] * random();
            zoneNoise[z] *= zoneNoiseDecay;
        }
    }
}

// Mixes the board and the summed zones only; the direct pair is not part of it. The right span
// must be at least as long as the left: 600 samples are rendered as 256, 256 and 88.
void PianoEngine::render (std::span<float> left, std::span<float> right) noexcept
{
    const float z = zoneDirectGain();
    for (std::size_t start = 0; start < left.size(); start += maxSection)
    {
        const auto n = std::min (maxSection, left.size() - start);
        const auto section = renderSection (n);
        for (std::size_t s = 0; s < n; ++s)
        {
            const float zoneSum = section.zones[0][s] + section.zones[1][s] + section.zones[2][s] + section.zones[3][s];
            left[start + s] = section.boardLeft[s] + z * zoneSum;
            right[start + s] = section.boardRight[s] + z * zoneSum;
        }
    }
}

float PianoEngine::zoneDirectGain() const noexcept
{
    // Works out to about 0.382 / surfaceDizo, so a value of 2 gives 0.191; it must not be zero.
    return (float)(1.2 / (2.0 * std::numbers::pi * getBoard().surfaceDizo * 0.5));
}

void PianoEngine::setStereoImage (float newWidth, float newPosition) noexcept
{
    newWidth = std::clamp (newWidth, 0.0f, 1.0f);
    newPosition = std::clamp (newPosition, 0.0f, 1.0f);
    // Skips the sines, cosines and powers of updatePanning when the clamped values are the ones
    // already in use.
    if (newWidth == width && newPosition == micPosition)
        return;
    width = newWidth;
    micPosition = newPosition;
    updatePanning();
}

void PianoEngine::updatePanning() noexcept
{
    constexpr float quarterPi = std::numbers::pi_v<float> / 4.0f;
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        // Equal-power panning by the key's distance from the microphone, with f weakening keys
        // further off. At width 1 and position 0.5 the top key has a = 0.5, b = 1 and theta = pi /
        // 2: all right, at f = 0.727. Width 0 puts each key in the middle but leaves f.
        const float a = (float)i / 87.0f - micPosition;
        const float b = 2.0f * a * width;
        const float theta = (std::clamp (b, -1.0f, 1.0f) + 1.0f) * quarterPi;
        const float f = 1.0f / (1.0f + 1.5f * a * a);
        panLeft[i] = f * std::cos (theta);
        panRight[i] = f * std::sin (theta);
    }
    const auto& board = getBoard();
    for (std::size_t z = 0; z < 4; ++z)
    {
        const double c = (board.zones[z].centreKey - 21) / 87.0;
        const double d = c - micPosition;
        // Divided by the same distance law at position 0.5, so there zoneDb alone sets the gain. A
        // zone at the bottom key rises by 1.375 when the microphone moves to 0.
        zoneGain[z] = (float)(std::pow (10.0, board.zoneDb[z] / 20.0) * (1.0 / (1.0 + 1.5 * d * d)) /
                              (1.0 / (1.0 + 1.5 * (c - 0.5) * (c - 0.5))));
    }
}

void PianoEngine::setRegisterLevels (float bass, float treble) noexcept
{
    if (registerValid && bass == bassDb && treble == trebleDb)
        return;
    registerValid = true;
    bassDb = bass;
    trebleDb = treble;
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        // The bass weight is 1 up to key 15 and 0 from key 27; the treble weight is 0 up to key 45
        // and 1 from key 63, so they never overlap. Key 21 has half the bass weight: +6 dB there
        // becomes +3 dB, a gain of 1.41.
        const double wb = std::clamp ((27.0 - (double)i) / 12.0, 0.0, 1.0);
        const double wt = std::clamp (((double)i - 45.0) / 18.0, 0.0, 1.0);
        registerGain[i] = (float)std::pow (10.0, (wb * bass + wt * treble) / 20.0);
    }
}

void PianoEngine::publishActivity (std::size_t n) noexcept
{
    publishCountdown -= (std::int32_t)n;
    if (publishCountdown >= 1)
        return;
    // The count restarts in full, so publications fall on section ends: at 48 kHz the 960 samples
    // last four sections of 256.
    publishCountdown = (std::int32_t) (0.02 / samplePeriod);
    // With the hold run out the board is no longer processed and its mode levels would stand
    // still, so zeros are shown.
    for (std::size_t m = 0; m < 128; ++m)
        activity->modeLevel[m] = activityHold > 0 ? soundboard.modeLevel (m) : 0.0f;
    activity->frameLevel = framePeak;
    // This peak and the keys' peaks start over, so a publication shows the loudest moment since
    // the one before.
    framePeak = 0.0f;
    for (std::size_t i = 0; i < (std::size_t)keyCount; ++i)
    {
        activity->keyLevel[i] = keys[i].isSounding() ? keyPeak[i] : 0.0f;
        activity->damperLift[i] = (float)(1.0 - damperEngagement[i]);
        activity->sympatheticLevel[i] = SympatheticResonance::energyOf (sympathetic.key (i));
        keyPeak[i] = 0.0f;
    }
    activity->sustain = sustain;
    activity->unaCorda = unaCorda;
    activity->sostenuto = sostenuto;
}
} // namespace nq::piano
