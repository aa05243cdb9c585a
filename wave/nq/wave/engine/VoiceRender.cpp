/*
 * Renders a block on the audio thread: values that hold for the whole block are worked out first,
 * then the block runs in chunks of at most 32 samples. In a chunk, prepareVoice writes a sounding
 * voice's filter input, bias currents and amplitude to voiceChunks, runFilters turns these into
 * filter outputs for the voices together, and finishVoice adds the outputs to the mix. The three
 * share voiceChunks and the slot's note, so they must run in that order on the same chunk length.
 * The output stage and effects then work on the summed chunk in place, and the meters are
 * published once at the end.
 */
#include "nq/wave/engine/ControlCurves.h"
#include "nq/wave/engine/VoiceMix.h"
#include "nq/wave/engine/UnisonKernel.h"
#include "nq/wave/engine/VoiceEngine.h"

#include "nq/dsp/generators/Lcg32.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace nq::wave::engine
{
namespace
{
using circuit::OtaCascadeCalibration;

// Turns a frequency into a step of a 32-bit phase whose full range is one cycle, so overflow wraps
// the phase by itself. 480 Hz at 48000 Hz is 0.01 cycles per sample, a step of 42949672.
std::uint32_t phaseIncrement (double frequency, double sampleRate) noexcept
{
    const double increment = frequency / sampleRate;
    // Written as a negated comparison so that NaN also lands here. The constant is 0.49 x 2^32,
    // which holds the step just under half a cycle per sample.
    if (!(increment <= 0.49))
        return 2104533975u;
    // A negative value converted to an unsigned integer would be undefined, hence the floor at 0.
    return static_cast<std::uint32_t> (std::max (increment, 0.0) * 4294967296.0);
}

// Equal temperament with note 69 at 440 Hz: note 57 gives 220 Hz. Fractions of a note are allowed.
double noteFrequency (double midi) noexcept { return 440.0 * std::exp2 ((midi - 69.0) / 12.0); }

// A voice's cutoff (octaves from the knob), level and drive targets for its modulation amounts.
float cutoffTargetFor (const EngineSettings& settings, float modulation) noexcept
{
    // A modulation of 1 is worth ten octaves. With the knob at 2000 Hz, 0.5 asks for 64000 Hz, is
    // held at 20000 Hz and comes back as about 3.32 octaves.
    const float cutoffModulated = std::clamp (settings.cutoff * std::exp2 (10.0f * modulation), 20.0f, 20000.0f);
    // Below 1 the knob is not used as a divisor, so a cutoff of 0 cannot give an infinite ratio.
    return settings.cutoff < 1.0f ? std::log2 (cutoffModulated) : std::log2 (cutoffModulated / settings.cutoff);
}

float gainTargetFor (const EngineSettings& settings, float modulation) noexcept
{
    // The clamp works on the modulated volume, but the result is the gain relative to the knob,
    // because render hands the knob's own gain to masterSection. At -6 dB, a modulation of 0.25
    // asks for +6 dB, stops at 0 dB and returns +6 dB, about 2.0.
    return std::pow (
        10.0f, (std::clamp (settings.masterVolume + 48.0f * modulation, -48.0f, 0.0f) - settings.masterVolume) / 20.0f);
}

float driveTargetFor (const EngineSettings& settings, float modulation) noexcept
{
    // Unlike the level above, this is the full drive gain, not one relative to the knob: 6 dB with
    // a modulation of 0.5 gives 24 dB, about 15.8.
    return std::pow (10.0f, std::clamp (settings.drive + 36.0f * modulation, -12.0f, 24.0f) / 20.0f);
}
} // namespace

// Runs once per chunk and moves the mix weights to a new filter type over 16 chunks: one step when
// the change is seen, 14 more, then the exact weights. With full chunks that is 512 samples.
void VoiceEngine::crossfadeFilterType() noexcept
{
    if (settings.filterType != mixType)
    {
        const auto target = filterMix (settings.filterType);
        mixType = settings.filterType;
        mixStepsLeft = 15;
        for (std::size_t k = 0; k < 5; ++k)
        {
            // The step starts from the present weights, so a type changed in the middle of a fade
            // bends the path without a jump. 0.0625 is 1/16.
            mixStep[k] = (target[k] - mixWeights[k]) * 0.0625;
            mixWeights[k] += mixStep[k];
        }
    }
    else if (mixStepsLeft > 0)
    {
        // The last step copies the target instead of adding, which removes the rounding gathered
        // on the way. prepareVoice relies on this when it treats a finished fade to Lp24 as the
        // plain lowpass.
        if (--mixStepsLeft == 0)
            mixWeights = filterMix (static_cast<FilterType> (mixType));
        else
            for (std::size_t k = 0; k < 5; ++k)
                mixWeights[k] += mixStep[k];
    }
}

void VoiceEngine::render (std::span<float> left, std::span<float> right) noexcept
{
    const std::size_t n = std::min (left.size(), right.size());
    // With either part absent the block is silence. Returning here also skips takeParts and the
    // meters, which keep their last values.
    if (filterBank == nullptr || outputStage == nullptr)
    {
        std::fill (left.begin(), left.end(), 0.0f);
        std::fill (right.begin(), right.end(), 0.0f);
        return;
    }

    // Comes before any use of outputStage or filterBank below, since a hand-over can change both.
    takeParts();

    const float masterTarget = std::pow (10.0f, settings.masterVolume / 20.0f);
    outputStage->setDriveDb (settings.powerDrive);
    dizo.setAmount (settings.dizoAmount);

    for (std::size_t t = 0; t < plainValues.size(); ++t)
        plainValues[t] = modulated (static_cast<ModTarget> (t), baseValue (static_cast<ModTarget> (t)), 0.0f);
    plainCutoffTarget = cutoffTargetFor (settings, 0.0f);
    plainGainTarget = gainTargetFor (settings, 0.0f);
    plainDriveTarget = driveTargetFor (settings, 0.0f);
    activeSlotCount = 0;
    lfoRead = {};
    for (const auto& m : settings.modulations)
    {
        if (m.amount == 0.0f)
            continue; // an empty slot adds nothing; most of the sixteen are
        // Source and target are later used as array subscripts without a check, so they are
        // clamped here to the 13 sources and 29 targets.
        const auto source = std::clamp (index (m.source), 0, 12);
        activeSlots[static_cast<std::size_t> (activeSlotCount++)] = { std::clamp (index (m.target), 0, 28), source,
                                                                      m.amount };
        // An LFO that no active slot reads still has its phase advanced in lfoValue, but its
        // waveform is not computed.
        if (source == index (ModSource::Lfo1) || source == index (ModSource::Lfo2))
            lfoRead[static_cast<std::size_t> (source - index (ModSource::Lfo1))] = true;
    }
    envelopeRates = { ratesFor (settings.envelope1, sampleRate), ratesFor (settings.envelope2, sampleRate) };
    for (std::size_t k = 0; k < 2; ++k)
        envelopePowers[k].set (envelopeRates[k].decayFactor, envelopeRates[k].releaseFactor);

    // Shared by all chunks of the block, and published after the loop.
    float peaks[2] = { 0.0f, 0.0f };
    // Zeroed once. Past the end of a short chunk they hold zeros or an earlier chunk's values, so
    // the bias curves, which run eight samples at a time, never meet uninitialised memory.
    std::array<float, maxChunk> cutoffs {}, resonances {};
    for (std::size_t start = 0; start < n; start += maxChunk)
    {
        const std::size_t c = std::min<std::size_t> (maxChunk, n - start);
        // Once a step leaves both values where they are (in float they settle near, not always on, the
        // knob), every step of the chunk does: the chunk holds them without the sample-by-sample chain.
        const auto settled = [this] (float value, float target)
        { return value + (target - value) * smoothingCoefficient == value; };
        if (settled (smoothedCutoff, settings.cutoff) && settled (smoothedResonance, settings.resonance))
        {
            std::fill (cutoffs.begin(), cutoffs.begin() + static_cast<std::ptrdiff_t> (c), smoothedCutoff);
            std::fill (resonances.begin(), resonances.begin() + static_cast<std::ptrdiff_t> (c), smoothedResonance);
        }
        else
            for (std::size_t j = 0; j < c; ++j)
            {
                // Each sample covers a fixed share of the remaining distance to the knob.
                smoothedCutoff += (settings.cutoff - smoothedCutoff) * smoothingCoefficient;
                smoothedResonance += (settings.resonance - smoothedResonance) * smoothingCoefficient;
                cutoffs[j] = smoothedCutoff;
                resonances[j] = smoothedResonance;
            }
        // Must come before prepareVoice, which copies the weights into the filter models. A short
        // last chunk takes a full step too, so the fade is counted in chunks, not samples.
        crossfadeFilterType();

        auto chunkLeft = left.subspan (start, c);
        auto chunkRight = right.subspan (start, c);
        // finishVoice adds to the output, so whatever the caller left in the buffers has to go
        // first.
        std::fill (chunkLeft.begin(), chunkLeft.end(), 0.0f);
        std::fill (chunkRight.begin(), chunkRight.end(), 0.0f);
        for (std::size_t slot = 0; slot < voiceSlots_.size(); ++slot)
            if (voiceSlots_[slot].note != -1)
                prepareVoice (slot, c, std::span<const float> (cutoffs.data(), c),
                              std::span<const float> (resonances.data(), c));
        runFilters (c);
        for (std::size_t slot = 0; slot < voiceSlots_.size(); ++slot)
            if (voiceSlots_[slot].note != -1)
                finishVoice (slot, chunkLeft, chunkRight);

        outputStage->process (chunkLeft, chunkRight);
        dizo.process (chunkLeft, chunkRight);
        renderEffects (chunkLeft, chunkRight);
        masterSection (chunkLeft, chunkRight, masterTarget, peaks);
    }

    int active = 0;
    // Counted after the last chunk, so voices that ended in this block are no longer included.
    for (const auto& v : voiceSlots_)
        active += v.note != -1 ? 1 : 0;
    activeVoiceCount.exchange (active);
    for (std::size_t m = 0; m < 5; ++m)
    {
        // runFilters gathers the peak over the block; clearing it after publishing starts the next
        // block from 0.
        otaActivity[m].exchange (otaActivityPeak[m]);
        otaActivityPeak[m] = 0.0f;
    }
    if (modulatedReady)
    {
        // The last voice rendered shows its modulated values; they are worked out once per block, here.
        modulatedValues[0].exchange (0.0f);
        for (std::size_t t = 1; t < modulatedValues.size(); ++t)
        {
            const auto target = static_cast<ModTarget> (t);
            modulatedValues[t].exchange (modulated (target, baseValue (target), modulatedScratch[t]));
        }
        // Set again by the next prepareVoice. In a block without a sounding voice the shown values
        // stay as they were.
        modulatedReady = false;
    }
    outputPeak[0].exchange (peaks[0]);
    outputPeak[1].exchange (peaks[1]);
}

void VoiceEngine::prepareVoice (std::size_t slot, std::size_t c, std::span<const float> cutoffs,
                                std::span<const float> resonances) noexcept
{
    auto& v = voiceSlots_[slot];
    const auto cf = static_cast<float> (c);
    // The chunk's duration in seconds: 32 samples at 48000 Hz are about 0.67 ms. LFOs and glide
    // move by this much at once.
    const double dt = static_cast<double> (c) / sampleRate;
    auto& mod = v.modulation;

    std::array<float, 2> lfo {};
    for (int k = 0; k < 2; ++k)
    {
        // 2^0 is 1: an unmodulated rate needs no power.
        const float rateMod = mod[static_cast<std::size_t> (27 + k)];
        const float rate = std::clamp (settings.lfoRate[static_cast<std::size_t> (k)] *
                                           (rateMod == 0.0f ? 1.0f : std::exp2 (10.0f * rateMod)),
                                       0.02f, 30.0f);
        lfo[static_cast<std::size_t> (k)] = lfoValue (v, k, dt, rate, lfoRead[static_cast<std::size_t> (k)]);
    }

    // Subscripted by the source index that render stored, so the order here must follow ModSource.
    // The envelope levels are those at the end of the previous chunk, since the envelopes run
    // further down. Note 72 gives a key value of 0.5.
    const std::array<float, 13> sources { 0.0f,
                                          v.envelope2.level,
                                          lfo[0],
                                          lfo[1],
                                          v.velocity,
                                          modWheel,
                                          std::clamp ((static_cast<float> (v.note) - 60.0f) / 24.0f, -1.0f, 1.0f),
                                          v.random,
                                          v.envelope1.level,
                                          settings.macros[0],
                                          settings.macros[1],
                                          settings.macros[2],
                                          settings.macros[3] };
    mod = {};
    for (std::int32_t i = 0; i < activeSlotCount; ++i)
    {
        const auto& m = activeSlots[static_cast<std::size_t> (i)];
        const auto t = static_cast<std::size_t> (m.target);
        // Slots with the same target add up: amounts 0.1 and 0.2 reading sources at 1 and 0.5 give
        // 0.2.
        mod[t] = std::fma (m.amount, sources[static_cast<std::size_t> (m.source)], mod[t]);
    }
    const auto modOf = [&mod] (int t) { return mod[static_cast<std::size_t> (t)]; };
    const auto value = [&] (int t)
    {
        const float m = modOf (t);
        return m == 0.0f ? plainValues[static_cast<std::size_t> (t)]
                         : modulated (static_cast<ModTarget> (t), baseValue (static_cast<ModTarget> (t)), m);
    };
    modulatedScratch = mod;
    modulatedReady = true;

    // The time constant is a third of the glide time, so about 95 % of the interval is covered
    // when that time is up: from 60 to 72 in 300 ms, the pitch is then near 71.4. A glide of 0
    // takes the other branch, which avoids the division.
    if (settings.glide > 0.0f)
        v.pitch += (v.note - v.pitch) * (1.0 - std::exp (-dt / (settings.glide * 0.001 / 3.0)));
    else
        v.pitch = v.note;
    // The pitch knob and its modulation share one limit of 12 semitones either way; the bend is
    // added outside it.
    const double basePitch = pitchBend + v.pitch + std::clamp (settings.pitch + 24.0f * modOf (25), -12.0f, 12.0f);

    // The first oscillator to sound writes the voice's mix and the others add to it, so it needs no clearing
    // first; a chunk that none writes is cleared below.
    std::array<float, maxChunk> voiceLeft, voiceRight;
    bool written = false;
    bool stereo = false;
    for (int k = 0; k < 3; ++k)
    {
        const auto& os = settings.oscillators[static_cast<std::size_t> (k)];
        auto& state = v.oscillators[static_cast<std::size_t> (k)];
        // Each oscillator owns six consecutive targets, starting at 1, 7 and 13, so its level is
        // target 3, 9 or 15.
        const float level = value (3 + 6 * k);
        const float position = value (1 + 6 * k);
        const float pan = value (4 + 6 * k);
        const float spread = value (6 + 6 * k);
        // The phase, increment and gain arrays have eight entries.
        const int voices = std::clamp (os.unison, 1, 8);
        if (!state.started)
        {
            // A single voice starts at phase 0, so its attack repeats from note to note. Unison
            // voices start at random phases, and all eight are drawn, so a count raised later in
            // the note still finds them spread.
            if (voices <= 1)
                state.phases = {};
            else
                for (auto& p : state.phases)
                {
                    v.seed = dsp::generators::Lcg32::advance (v.seed);
                    p = v.seed;
                }
            state.started = true;
            // The first chunk starts at its targets: there is no earlier value to ramp from.
            state.position = position;
            state.level = level;
            if (level <= 0.0f)
                continue;
        }
        else if (level <= 0.0f && state.level <= 0.0f)
        {
            // Silent at both ends of the chunk, so nothing is rendered, but the position keeps up;
            // otherwise the next audible chunk would sweep from an old place. A level that has
            // just fallen to 0 does not come here and gets its ramp down.
            state.position = position;
            continue;
        }

        // In semitones, with fine in hundredths: a base of 60, octave -1, 7 semitones and fine 10
        // make 55.1.
        const double midi = basePitch + 12.0 * os.octave + value (2 + 6 * k) + 0.01 * os.fine;
        const float detune = value (5 + 6 * k);
        const auto& table =
            wavetables[static_cast<std::size_t> (std::clamp (os.table, 0, static_cast<int> (wavetables.size()) - 1))];

        // Spreads the voices evenly from -1 to 1: three sit at -1, 0 and 1. One voice is its own
        // case because voices - 1 would be 0.
        const auto unisonPlace = [voices] (int j)
        { return voices == 1 ? 0.0f : 2.0f * static_cast<float> (j) / static_cast<float> (voices - 1) - 1.0f; };
        if (!(state.midiAt == midi) || state.detuneAt != detune || state.incrementsFor != voices ||
            state.rateAt != sampleRate)
        {
            const double f = noteFrequency (midi);
            // All unison voices share one table level, picked for the upper edge of the detune
            // range: a detune of 1 puts the outer voices 50 cents below and above the pitch.
            state.levelAt = Wavetable::mipFor (f * std::exp2 (50.0 * detune / 1200.0), sampleRate);
            state.increments = {};
            for (int j = 0; j < voices; ++j)
            {
                const float x = unisonPlace (j);
                state.increments[static_cast<std::size_t> (j)] =
                    phaseIncrement (x == 0.0f ? f : f * std::exp2 (50.0 * x * detune / 1200.0), sampleRate);
            }
            state.midiAt = midi;
            state.detuneAt = detune;
            state.incrementsFor = voices;
            state.rateAt = sampleRate;
        }
        const int mip = state.levelAt;
        const auto& increments = state.increments;
        // The pan gains change only with the pan, spread or count: worked out again only then.
        if (state.voicesAt != voices || state.pannedAt != pan || state.spreadAt != spread)
        {
            // Keeps the power of the summed voices about equal whatever their count: four voices
            // get 0.5 each.
            const float g = 1.0f / std::sqrt (static_cast<float> (voices));
            state.stereoAt = false;
            for (int j = 0; j < voices; ++j)
            {
                const float p = std::clamp (pan + unisonPlace (j) * spread, -1.0f, 1.0f);
                // One voice off centre is enough to need both channels.
                state.stereoAt = state.stereoAt || p != 0.0f;
                // Equal-power panning scaled so that the centre is g on both sides: p = -1 gives g
                // x 1.414 left and 0 right, p = 0 gives g and g.
                const float angle = (p + 1.0f) * std::numbers::pi_v<float> / 4.0f;
                state.gainsLeft[static_cast<std::size_t> (j)] = g * std::cos (angle) * std::numbers::sqrt2_v<float>;
                state.gainsRight[static_cast<std::size_t> (j)] = g * std::sin (angle) * std::numbers::sqrt2_v<float>;
            }
            state.voicesAt = voices;
            state.pannedAt = pan;
            state.spreadAt = spread;
        }
        stereo = stereo || state.stereoAt;

        UnisonJob job;
        job.samples = table.samples.data();
        job.frameCount = table.frameCount;
        job.level = mip;
        job.position = state.position;
        // Position and level glide from the last chunk's end to the new target, so modulation that
        // changes once per chunk makes no steps.
        job.positionStep = (position - state.position) / cf;
        job.gain = state.level;
        job.gainStep = (level - state.level) / cf;
        job.voices = voices;
        job.phases = state.phases.data();
        job.increments = increments.data();
        job.gainsLeft = state.gainsLeft.data();
        job.gainsRight = state.gainsRight.data();
        job.outLeft = voiceLeft.data();
        job.outRight = voiceRight.data();
        job.length = static_cast<std::int32_t> (c);
        job.accumulate = written;
        renderUnison (job);
        written = true;
        // The targets themselves are stored, so rounding in the ramps does not build up from chunk
        // to chunk.
        state.position = position;
        state.level = level;
    }

    // The sub oscillator and noise below add to these buffers, so they must hold numbers by now.
    if (!written)
    {
        voiceLeft.fill (0.0f);
        voiceRight.fill (0.0f);
    }
    else
        for (std::size_t j = c; j % 8 != 0; ++j) // read by the bias curves, eight samples at a time
            voiceLeft[j] = voiceRight[j] = 0.0f;

    // Sub oscillator: one octave below oscillator 1, playing the sine or square frame of the first table.
    const float subTarget = std::clamp (settings.subLevel + modOf (19), 0.0f, 1.0f);
    // The second test lets a sub that was just turned off ramp down over one more chunk.
    if (subTarget > 0.0f || v.subLevel > 0.0f)
    {
        const auto& table = wavetables[0];
        const auto& o1 = settings.oscillators[0];
        const int frame = settings.subSquare ? static_cast<int> (std::lround ((table.frameCount - 1) * 0.6)) : 0;
        // Takes oscillator 1's octave and semitone settings, not its fine tuning or detune.
        const double f = noteFrequency (basePitch + 12.0 * (o1.octave - 1) + o1.semitones);
        const float* row = table.row (frame, Wavetable::mipFor (f, sampleRate));
        const std::uint32_t increment = phaseIncrement (f, sampleRate);
        const float step = (subTarget - v.subLevel) / cf;
        for (std::size_t j = 0; j < c; ++j)
        {
            v.subLevel += step;
            // The top 11 bits pick one of 2048 samples and the low 21 bits are the fraction to the
            // next: phase 0x300000 reads halfway between samples 1 and 2. At index 2047 the row's
            // entry 2048 is read, so a row needs that extra sample.
            const std::uint32_t i = v.subPhase >> 21;
            const float fraction = static_cast<float> (v.subPhase & 0x1FFFFFu) * 0x1.0p-21f;
            const float s = row[i] + fraction * (row[i + 1] - row[i]);
            v.subPhase += increment;
            voiceLeft[j] += s * v.subLevel;
            voiceRight[j] += s * v.subLevel;
        }
    }
    v.subLevel = subTarget;

    const float noiseTarget = std::clamp (settings.noiseLevel + modOf (20), 0.0f, 1.0f);
    if (noiseTarget > 0.0f || v.noiseLevel > 0.0f)
    {
        const float step = (noiseTarget - v.noiseLevel) / cf;
        for (std::size_t j = 0; j < c; ++j)
        {
            v.noiseLevel += step;
            // Both channels get the same noise, as they do the sub, so neither makes a voice
            // stereo.
            const float w = nextBipolar (v.seed);
            voiceLeft[j] += w * v.noiseLevel;
            voiceRight[j] += w * v.noiseLevel;
        }
    }
    v.noiseLevel = noiseTarget;

    // Follows the gliding pitch, without bend: 12 semitones above note 60 give 1 at full key
    // tracking.
    const auto keyOffset = static_cast<float> ((v.pitch - 60.0) * settings.keyTracking / 12.0);
    const float envelopeAmount = std::clamp (settings.envelopeAmount + 6.0f * modOf (24), 0.0f, 6.0f);
    const float cutoffTarget = modOf (21) == 0.0f ? plainCutoffTarget : cutoffTargetFor (settings, modOf (21));
    // An offset from the knob, because the smoothed knob value goes to the bias curves separately:
    // 0.8 with a modulation of 0.5 stops at 1 and gives 0.2.
    const float resonanceTarget = std::clamp (settings.resonance + modOf (22), 0.0f, 1.0f) - settings.resonance;
    const float gainTarget = modOf (26) == 0.0f ? plainGainTarget : gainTargetFor (settings, modOf (26));
    const float driveTarget = modOf (23) == 0.0f ? plainDriveTarget : driveTargetFor (settings, modOf (23));
    const float cutoffStep = (cutoffTarget - v.cutoffOctaves) / cf;
    const float resonanceStep = (resonanceTarget - v.resonanceOffset) / cf;
    const float gainStep = (gainTarget - v.gain) / cf;
    const float driveStep = (driveTarget - v.driveGain) / cf;
    // The softest velocity keeps a quarter of the loudest one's level: 0.05 against 0.2.
    const float velocityFactor = (0.25f + 0.75f * v.velocity) / 5.0f;

    auto& modelLeft = filterBank->models[2 * slot];
    auto& modelRight = filterBank->models[2 * slot + 1];
    auto& chunk = voiceChunks[slot];
    // While a voice is mono only its left model runs; the right one takes over the left's state as the voice
    // turns stereo.
    if (stereo && !chunk.stereo)
        modelRight = modelLeft;
    // During a fade away from or towards Lp24 the full mix is needed, so both conditions must
    // hold.
    const bool plain = mixType == Lp24 && mixStepsLeft == 0;
    modelLeft.mix = modelRight.mix = mixWeights;
    modelLeft.plainLowpass = modelRight.plainLowpass = plain;
    // Stored only after the test above, which needs the last chunk's value. runFilters and
    // finishVoice read the new one.
    chunk.stereo = stereo;
    const double ampsPerLoopGain = OtaCascadeCalibration::resonanceAmpsPerLoopGain();
    // First the envelopes, which run from sample to sample; then the ramps and per-sample curves, whose
    // samples do not wait on each other. The next chunk's ramps aim at their targets from where this one ended.
    std::array<float, maxChunk> levels1, levels2;
    // This can turn envelope 1 Idle partway through the chunk; the remaining samples are then 0,
    // and finishVoice frees the slot.
    envelopeChunk (v.envelope1, envelopeRates[0], envelopePowers[0], c, levels1.data());
    envelopeChunk (v.envelope2, envelopeRates[1], envelopePowers[1], c, levels2.data());
    for (std::size_t j = c; j % 8 != 0; ++j) // the bias curves run up to eight samples at a time
        levels1[j] = levels2[j] = 0.0f;
    curves::BiasJob job;
    job.cutoffs = cutoffs.data();
    job.resonances = resonances.data();
    job.levels1 = levels1.data();
    job.levels2 = levels2.data();
    job.left = voiceLeft.data();
    job.right = voiceRight.data();
    // The ramps' start values go into the job before the voice's own copies are moved to the
    // chunk's end below.
    job.octaves = { v.cutoffOctaves, cutoffStep };
    job.resonance = { v.resonanceOffset, resonanceStep };
    job.gain = { v.gain, gainStep };
    job.drive = { v.driveGain, driveStep };
    job.keyOffset = keyOffset;
    job.envelopeAmount = envelopeAmount;
    job.velocityFactor = velocityFactor;
    job.ampsPerLoopGain = ampsPerLoopGain;
    job.cutoffBias = chunk.cutoffBias.data();
    job.resonanceBias = chunk.resonanceBias.data();
    job.inputLeft = chunk.inputLeft.data();
    job.inputRight = chunk.inputRight.data();
    job.amplitude = chunk.amplitude.data();
    job.length = c;
    v.cutoffOctaves += cf * cutoffStep;
    v.resonanceOffset += cf * resonanceStep;
    v.gain += cf * gainStep;
    v.driveGain += cf * driveStep;
    curves::biasCurves (job);
}

void VoiceEngine::runFilters (std::size_t c) noexcept
{
    // Every sounding voice's left model, and its right one when the voice is stereo, four to a vector.
    std::size_t lane = 0;
    // Remembers which slot and side fill a lane, so flush can tell left channels from right ones.
    std::array<std::pair<std::size_t, int>, FilterLanes::width> sources {};
    const auto flush = [&]
    {
        // A partly filled batch must not run models left over from the batch before.
        for (std::size_t l = lane; l < FilterLanes::width; ++l)
            filterLanes.models[l] = nullptr;
        filterLanes.length = static_cast<std::int32_t> (c);
        processFilterLanes (filterLanes);
        for (std::size_t l = 0; l < lane; ++l)
            if (sources[l].second == 0)
                for (std::size_t m = 0; m < 5; ++m)
                    otaActivityPeak[m] = std::max (otaActivityPeak[m], static_cast<float> (filterLanes.activity[m][l]));
        lane = 0;
    };
    for (std::size_t slot = 0; slot < voiceSlots_.size(); ++slot)
    {
        if (voiceSlots_[slot].note == -1)
            continue;
        auto& chunk = voiceChunks[slot];
        for (int side = 0; side < (chunk.stereo ? 2 : 1); ++side)
        {
            filterLanes.models[lane] = &filterBank->models[2 * slot + static_cast<std::size_t> (side)];
            filterLanes.input[lane] = side == 0 ? chunk.inputLeft.data() : chunk.inputRight.data();
            // Both sides of a voice share the same bias currents, so a stereo pair is tuned alike.
            filterLanes.cutoffBias[lane] = chunk.cutoffBias.data();
            filterLanes.resonanceBias[lane] = chunk.resonanceBias.data();
            filterLanes.output[lane] = side == 0 ? chunk.outputLeft.data() : chunk.outputRight.data();
            sources[lane] = { slot, side };
            if (++lane == FilterLanes::width)
                flush();
        }
    }
    // Runs the lanes left over: three stereo voices and a mono one fill seven lanes, a batch of
    // four and then one of three.
    if (lane > 0)
        flush();
}

void VoiceEngine::finishVoice (std::size_t slot, std::span<float> left, std::span<float> right) noexcept
{
    auto& v = voiceSlots_[slot];
    const auto& chunk = voiceChunks[slot];
    const bool stereo = chunk.stereo;
    auto& modelLeft = filterBank->models[2 * slot];
    auto& modelRight = filterBank->models[2 * slot + 1];
    // A mono voice has no right output of its own, so the left one is mixed into both channels.
    const auto& outRight = stereo ? chunk.outputRight : chunk.outputLeft;
    // Nearly every chunk is sound: one pass checks it whole, then mixes without a branch per sample. An output
    // beyond 250 V (or not a number) leaves the mix alone and takes the sample-by-sample path below.
    VoiceMixJob job;
    job.outputLeft = chunk.outputLeft.data();
    job.outputRight = outRight.data();
    job.amplitude = chunk.amplitude.data();
    job.left = left.data();
    job.right = right.data();
    job.length = left.size();
    if (addVoiceToMix (job))
    {
        // Envelope 1 alone decides when a voice ends. Its last chunk is already in the mix, so the
        // slot can be freed.
        if (v.envelope1.stage == Idle)
            v.note = -1;
        return;
    }
    for (std::size_t j = 0; j < left.size(); ++j)
    {
        const double yL = chunk.outputLeft[j];
        const double yR = stereo ? chunk.outputRight[j] : yL;
        // The finite test is needed beside the limits because comparisons with NaN are false.
        // Testing the sum covers both channels at once.
        if (!std::isfinite (stereo ? yL + yR : 2.0 * yL) || std::abs (yL) > 250.0 || std::abs (yR) > 250.0)
        {
            // Both models are reset, even for a mono voice, so the bad state does not reach the
            // slot's next note. Samples mixed before the bad one stay in the output.
            modelLeft.reset();
            modelRight.reset();
            // A default Voice has note -1, so this also frees the slot.
            v = Voice {};
            faultCount.fetch_add (1);
            return;
        }
        const float amplitude = chunk.amplitude[j];
        left[j] += static_cast<float> (yL) * amplitude;
        right[j] += static_cast<float> (yR) * amplitude;
    }
    if (v.envelope1.stage == Idle)
        v.note = -1;
}
} // namespace nq::wave::engine
