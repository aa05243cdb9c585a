/*
 * Sets up the engine, hands newly built filter banks and output stages to the audio side, and
 * turns settings, notes and pedal into voice state. Call prepare first, as it installs the pair of
 * parts that later submissions build on. A submitted part is published together with its current
 * partner, and takeParts switches the raw pointers to the new pair during silence. Notes reach
 * startVoice through chooseVoice when polyphonic, or through the mono stack otherwise; key and
 * pedal releases end in release, which moves the envelopes on rather than cutting the voice.
 */
#include "nq/wave/engine/VoiceEngine.h"

#include "nq/dsp/generators/Lcg32.h"
#include "nq/dsp/generators/RandomUnit.h"

#include "nq/wave/engine/FactoryWavetables.h"

#include <cmath>

namespace nq::wave::engine
{
VoiceEngine::VoiceEngine() = default;

VoiceEngine::~VoiceEngine() = default;

void VoiceEngine::prepare (double rate, std::unique_ptr<FilterBank> bank, std::unique_ptr<OutputStage> stage)
{
    sampleRate = rate;
    // A missing stage becomes a default one in mode 0, which is digital. A missing bank stays
    // null, and noteOn then ignores notes.
    if (stage == nullptr)
        stage = std::make_unique<OutputStage> (sampleRate, OutputStageSpec {});
    parts.install (std::make_unique<EngineParts> (EngineParts { std::move (bank), std::move (stage) }), 1, 1);
    // Out to silence in 2 ms, in from it in 5.
    parts.setFadeThroughSilence (0.002 * rate, 0.005 * rate);
    filterBank = parts.getPublished()->bank.get();
    outputStage = parts.getPublished()->stage.get();
    wavetables = factoryWavetables();

    for (auto& v : voiceSlots_)
        v = Voice {};
    // One-pole smoothing with a 5 ms time constant: at 48 kHz this is 1 - exp(-1/240), about
    // 0.0042 of the remaining distance per sample.
    smoothingCoefficient = static_cast<float> (1.0 - std::exp (-1.0 / (0.005 * rate)));

    smoothedCutoff = settings.cutoff;
    smoothedResonance = settings.resonance;
    masterGain = std::pow (10.0f, settings.masterVolume / 20.0f);
    pitchBend = 0.0f;
    modWheel = 0.0f;
    sustainPedal = false;
    monoStackSize = 0;
    lastNote = 60.0;

    // The longest chorus delay at depth 1 is 8 + 6 = 14 ms; the extra 8 samples keep the read
    // point inside the buffer. At 48 kHz that makes about 680 samples.
    const auto chorusLength = static_cast<std::size_t> (0.014 * rate) + 8;
    chorusLeft.assign (chorusLength, 0.0f);
    chorusRight.assign (chorusLength, 0.0f);
    chorusWrite = 0;
    chorusPhase = 0.0;

    dizo.prepare (rate);
    dizo.setAmount (settings.dizoAmount);

    mixType = settings.filterType >= 0 && settings.filterType <= 6 ? settings.filterType : Lp24;
    mixStepsLeft = 0;
    mixWeights = filterMix (static_cast<FilterType> (mixType));
    mixStep = {};

    delay.prepare (rate);
    delay.reset();
    reverb.prepare (rate);
    // Outside the 0..1 range the settings are clamped to, so the first effects chunk is sure to
    // configure the reverb.
    reverbSizeApplied = reverbDampingApplied = -1.0f;
    activeVoiceCount.exchange (0);
    outputPeak[0].exchange (0.0f);
    outputPeak[1].exchange (0.0f);
}

void VoiceEngine::submit (std::unique_ptr<FilterBank> bank)
{
    collectGarbage();
    if (bank == nullptr)
        dropWaiting (true);
    else if (const auto* newest = parts.getPublished())
        parts.publish (std::make_unique<EngineParts> (EngineParts { std::move (bank), newest->stage }));
}

void VoiceEngine::submit (std::unique_ptr<OutputStage> stage)
{
    collectGarbage();
    if (stage == nullptr)
        dropWaiting (false);
    else if (const auto* newest = parts.getPublished())
        parts.publish (std::make_unique<EngineParts> (EngineParts { newest->bank, std::move (stage) }));
}

void VoiceEngine::dropWaiting (bool bank)
{
    // None submitted only drops the part waiting; the other part submitted since it was taken still waits.
    const auto waiting = parts.withdraw();
    // Read after the withdrawal, so this is the pair that stays. If A/S stays and B/T was waiting,
    // dropping the bank republishes A/T; had B/S been waiting, the rest equals A/S and nothing is
    // published.
    const auto* kept = parts.getPublished();
    if (waiting == nullptr || kept == nullptr)
        return;
    auto rest = bank ? EngineParts { kept->bank, waiting->stage } : EngineParts { waiting->bank, kept->stage };
    if (rest.bank != kept->bank || rest.stage != kept->stage)
        parts.publish (std::make_unique<EngineParts> (std::move (rest)));
}

void VoiceEngine::collectGarbage() { parts.freeAcknowledged(); }

void VoiceEngine::takeParts() noexcept
{
    // Taken once faded out to silence: the parts before are never touched again.
    const auto block = parts.beginSilentBlock();
    if (!block.changed || block.playing == nullptr)
        return;
    // A submission replaces one part and shares the other, so comparing pointers tells which one
    // changed. If both did, the swap count rises by two.
    if (block.playing->bank.get() != filterBank)
    {
        filterBank = block.playing->bank.get();
        swapCount.fetch_add (1);
    }
    if (block.playing->stage.get() != outputStage)
    {
        outputStage = block.playing->stage.get();
        swapCount.fetch_add (1);
    }
}

void VoiceEngine::setSettings (const EngineSettings& s) noexcept
{
    const bool wasMono = settings.voiceMode != 0;
    settings = s;
    settings.voices =
        settings.voiceMode == 1 || settings.voiceMode == 2 ? 1 : std::clamp (settings.voices, 1, voiceSlots);
    for (auto& o : settings.oscillators)
    {
        o.table = std::clamp (o.table, 0, 11);
        o.unison = std::clamp (o.unison, 1, 8);
    }
    // Crossing between polyphonic and mono forgets the stacked keys, so old ones cannot return
    // later. A change between two mono modes keeps them.
    if (wasMono != (settings.voiceMode != 0))
        monoStackSize = 0;
    // Voices above a lowered limit fade through their release; chooseVoice no longer looks at
    // these slots.
    for (std::size_t i = static_cast<std::size_t> (settings.voices); i < voiceSlots_.size(); ++i)
    {
        auto& v = voiceSlots_[i];
        if (v.note != -1 && (v.held || v.sustained))
            release (v);
    }
}

// Prefers the slot already on this note, then a free one, then the oldest released voice, and only
// then the oldest of all. With ages 5, 3 and 8 where only the second is still held, slot 0 is
// taken. The first loop runs to its end before free slots count, so a repeated note never occupies
// a second slot.
int VoiceEngine::chooseVoice (int note) const noexcept
{
    const int count = settings.voices;
    if (count <= 0)
        return 0;
    for (int i = 0; i < count; ++i)
        if (voiceSlots_[static_cast<std::size_t> (i)].note == note)
            return i;
    int oldestReleased = -1, oldest = -1;
    for (int i = 0; i < count; ++i)
    {
        const auto& v = voiceSlots_[static_cast<std::size_t> (i)];
        if (v.note == -1)
            return i;
        if (!v.held && !v.sustained &&
            (oldestReleased < 0 || v.age < voiceSlots_[static_cast<std::size_t> (oldestReleased)].age))
            oldestReleased = i;
        if (oldest < 0 || v.age < voiceSlots_[static_cast<std::size_t> (oldest)].age)
            oldest = i;
    }
    return oldestReleased >= 0 ? oldestReleased : oldest;
}

float VoiceEngine::nextBipolar (std::uint32_t& state) noexcept
{
    state = dsp::generators::Lcg32::advance (state);
    return static_cast<float> (dsp::generators::toBipolar24 (state));
}

void VoiceEngine::startVoice (std::size_t slot, int note, float velocity, bool retrigger) noexcept
{
    auto& v = voiceSlots_[slot];
    // Only an idle slot is reset. A voice that is stolen or played legato keeps its filter state,
    // envelopes and phases, so its sound carries on.
    if (v.note == -1)
    {
        if (filterBank != nullptr)
        {
            // Each slot owns two neighbouring filter models: slot 3 uses 6 and 7.
            filterBank->models[2 * slot].reset();
            filterBank->models[2 * slot + 1].reset();
        }
        v.envelope1 = {};
        v.envelope2 = {};
        v.subPhase = 0;
        v.lfoPhase = {};
        v.cutoffOctaves = v.resonanceOffset = 0.0f;
        v.gain = 1.0f;
        v.driveGain = std::pow (10.0f, settings.drive / 20.0f);
        v.subLevel = settings.subLevel;
        v.noiseLevel = settings.noiseLevel;
        v.modulation = {};
        for (auto& o : v.oscillators)
            o.started = false;
        // Must read lastNote before it is overwritten below, or a glide would start on its own
        // target.
        v.pitch = settings.glide > 0.0f ? lastNote : static_cast<double> (note);
        retrigger = true;
    }
    v.note = note;
    v.held = true;
    v.sustained = false;
    v.velocity = std::clamp (velocity, 0.0f, 1.0f);
    v.random = nextBipolar (randomState);
    // Ages only count upwards, so the smallest is the oldest voice, as chooseVoice expects.
    v.age = ++noteCounter;
    lastNote = note;
    if (settings.glide <= 0.0f)
        v.pitch = note;
    if (retrigger)
    {
        v.envelope1.stage = Attack;
        v.envelope2.stage = Attack;
    }
}

void VoiceEngine::noteOn (int note, float velocity) noexcept
{
    if (filterBank == nullptr)
        return;
    if (settings.voiceMode == 0)
    {
        startVoice (static_cast<std::size_t> (chooseVoice (note)), note, velocity, true);
        return;
    }
    const bool wasEmpty = monoStackSize == 0;
    // Remembers up to 16 keys; a further one still sounds but cannot be returned to.
    if (monoStackSize <= 15)
        monoStack[static_cast<std::size_t> (monoStackSize++)] = note;
    // Mode 1 restarts the envelopes on every note; other mono modes do so only for the first key
    // or an idle voice.
    const bool retrigger = wasEmpty || settings.voiceMode == 1 || voiceSlots_[0].note == -1;
    startVoice (0, note, velocity, retrigger);
}

void VoiceEngine::release (Voice& v) noexcept
{
    v.held = v.sustained = false;
    if (v.envelope1.stage != Idle)
        v.envelope1.stage = Release;
    if (v.envelope2.stage != Idle)
        v.envelope2.stage = Release;
}

void VoiceEngine::noteOff (int note) noexcept
{
    if (settings.voiceMode != 0)
    {
        // Compacts the stack in place, dropping every copy of the key and keeping the order: 60,
        // 64, 67 without 64 becomes 60, 67.
        int kept = 0;
        for (int i = 0; i < monoStackSize; ++i)
            if (monoStack[static_cast<std::size_t> (i)] != note)
                monoStack[static_cast<std::size_t> (kept++)] = monoStack[static_cast<std::size_t> (i)];
        monoStackSize = kept;
        auto& first = voiceSlots_[0];
        if (first.note != note)
            return;
        if (monoStackSize > 0)
        {
            // Falls back to the latest key still down, at the velocity of the note just let go.
            startVoice (0, monoStack[static_cast<std::size_t> (monoStackSize - 1)], first.velocity,
                        settings.voiceMode == 1);
            return;
        }
    }
    for (auto& v : voiceSlots_)
    {
        if (v.note != note || !v.held)
            continue;
        if (sustainPedal)
        {
            // The voice leaves the held state but not its release stage yet; lifting the pedal
            // releases it.
            v.held = false;
            v.sustained = true;
        }
        else
            release (v);
    }
}

void VoiceEngine::setSustainPedal (bool down) noexcept
{
    sustainPedal = down;
    if (!down)
        for (auto& v : voiceSlots_)
            if (v.sustained)
                release (v);
}

void VoiceEngine::allNotesOff() noexcept
{
    sustainPedal = false;
    monoStackSize = 0;
    for (auto& v : voiceSlots_)
        if (v.note != -1)
            release (v);
}

float VoiceEngine::baseValue (ModTarget target) const noexcept
{
    const int t = index (target);
    // Targets 1 to 18 are three oscillators of six values each: 9 gives (9 - 1) / 6 = 1, the
    // second oscillator, and remainder 2, its level. The enum's order must match this switch.
    if (t >= 1 && t <= 18)
    {
        const auto& o = settings.oscillators[static_cast<std::size_t> ((t - 1) / 6)];
        switch ((t - 1) % 6)
        {
            case 0: return o.position;
            case 1: return o.semitones;
            case 2: return o.level;
            case 3: return o.pan;
            case 4: return o.detune;
            default: return o.spread;
        }
    }
    switch (target)
    {
        case ModTarget::SubLevel: return settings.subLevel;
        case ModTarget::NoiseLevel: return settings.noiseLevel;
        case ModTarget::Cutoff: return settings.cutoff;
        case ModTarget::Resonance: return settings.resonance;
        case ModTarget::Drive: return settings.drive;
        case ModTarget::EnvelopeAmount: return settings.envelopeAmount;
        case ModTarget::Pitch: return settings.pitch;
        case ModTarget::Master: return settings.masterVolume;
        case ModTarget::Lfo1Rate: return settings.lfoRate[0];
        case ModTarget::Lfo2Rate: return settings.lfoRate[1];
        default: return 0.0f;
    }
}
} // namespace nq::wave::engine
