#include "nq/wave/WaveProcessor.h"

#include "nq/wave/circuit/OtaCascadeComponents.h"
#include "nq/wave/engine/FilterBank.h"
#include "nq/wave/ui/WaveEditor.h"

#include "nq/products/InstrumentMidi.h"

namespace nq::wave
{
namespace
{
int rounded (const plugins::PlainValue& value) noexcept { return juce::roundToInt (value.load()); }

float plain (const plugins::PlainValue& value) noexcept { return value.load(); }
} // namespace

WaveProcessor::WaveProcessor()
    : ProductProcessor (info(), "ondrel", createLayout()), presetManager (getParameterState(), userPresetDirectory())
{
    lookUpParameters();
    presetManager.setInstanceParameters ({ "master.voices" });
    registerFactoryPresets();
    presetLibrary = std::make_unique<presets::PresetLibrary> (presetManager, getParameterState(),
                                                              userPresetDirectory().getSiblingFile ("favourites.txt"));
    startTimer (200);
}

WaveProcessor::~WaveProcessor() { stopTimer(); }

WaveProcessor::Info WaveProcessor::info() { return { "Ondrel", "Instrument", 0x4E511002, true, false, 1, false }; }

juce::File WaveProcessor::userPresetDirectory() { return plugins::presets::PresetManager::userFolderFor ("Ondrel"); }

void WaveProcessor::lookUpParameters()
{
    const auto find = [this] (const juce::String& id)
    {
        auto p = parameterValue (id);
        jassert (p);
        return p;
    };
    for (int i = 0; i < 3; ++i)
    {
        auto& o = oscillators[static_cast<std::size_t> (i)];
        o = { find (oscillatorId (i, "table")), find (oscillatorId (i, "pos")),    find (oscillatorId (i, "octave")),
              find (oscillatorId (i, "semi")),  find (oscillatorId (i, "fine")),   find (oscillatorId (i, "level")),
              find (oscillatorId (i, "pan")),   find (oscillatorId (i, "unison")), find (oscillatorId (i, "detune")),
              find (oscillatorId (i, "spread")) };
    }
    subLevel = find ("sub.level");
    subShape = find ("sub.shape");
    noiseLevel = find ("noise.level");
    cutoff = find ("vcf1.cutoff");
    resonance = find ("vcf1.resonance");
    envelopeAmount = find ("vcf1.env");
    keyTracking = find ("vcf1.keytrack");
    filterDrive = find ("vcf1.drive");
    filterType = find ("vcf1.type");
    filterCharacter = find ("vcf1.character");
    dizoAmount = find ("dizo.amount");
    for (int e = 0; e < 2; ++e)
    {
        const juce::String prefix = "env" + juce::String (e + 1) + ".";
        envelopes[static_cast<std::size_t> (e)] = { find (prefix + "attack"), find (prefix + "decay"),
                                                    find (prefix + "sustain"), find (prefix + "release") };
    }
    for (int i = 0; i < 2; ++i)
    {
        lfoShapes[static_cast<std::size_t> (i)] = find (lfoId (i, "shape"));
        lfoRates[static_cast<std::size_t> (i)] = find (lfoId (i, "rate"));
    }
    for (int i = 0; i < 16; ++i)
        slots[static_cast<std::size_t> (i)] = { find (modulationId (i, "source")), find (modulationId (i, "target")),
                                                find (modulationId (i, "amount")) };
    voiceMode = find ("voice.mode");
    glide = find ("voice.glide");
    voicePitch = find ("voice.pitch");
    for (int i = 0; i < 4; ++i)
        macros[static_cast<std::size_t> (i)] = find (macroId (i));
    chorusMix = find ("chorus.mix");
    chorusRate = find ("chorus.rate");
    chorusDepth = find ("chorus.depth");
    delayMix = find ("delay.mix");
    delayTime = find ("delay.time");
    delayFeedback = find ("delay.feedback");
    delayPingPong = find ("delay.pingpong");
    reverbMix = find ("reverb.mix");
    reverbSize = find ("reverb.size");
    reverbDamping = find ("reverb.damping");
    powerMode = find ("power.mode");
    powerTransistor = find ("power.transistor");
    powerTube = find ("power.tube");
    powerDrive = find ("power.drive");
    masterVolume = find ("master.volume");
    masterVoices = find ("master.voices");
}

void WaveProcessor::readSettings() noexcept
{
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto& h = oscillators[i];
        auto& o = settings.oscillators[i];
        o.table = rounded (h.table);
        o.position = plain (h.pos);
        o.octave = rounded (h.octave);
        o.semitones = plain (h.semi);
        o.fine = plain (h.fine);
        o.level = plain (h.level);
        o.pan = plain (h.pan);
        o.unison = rounded (h.unison);
        o.detune = plain (h.detune);
        o.spread = plain (h.spread);
    }
    settings.subLevel = plain (subLevel);
    settings.subSquare = plain (subShape) > 0.5f;
    settings.noiseLevel = plain (noiseLevel);
    settings.cutoff = plain (cutoff);
    settings.resonance = plain (resonance);
    settings.envelopeAmount = plain (envelopeAmount);
    settings.keyTracking = plain (keyTracking);
    settings.drive = plain (filterDrive);
    settings.filterType = static_cast<engine::FilterType> (std::clamp (rounded (filterType), 0, 6));
    for (std::size_t e = 0; e < 2; ++e)
    {
        auto& env = e == 0 ? settings.envelope1 : settings.envelope2;
        env = { plain (envelopes[e][0]), plain (envelopes[e][1]), plain (envelopes[e][2]), plain (envelopes[e][3]) };
        settings.lfoShape[e] = static_cast<engine::LfoShape> (std::clamp (rounded (lfoShapes[e]), 0, 4));
        settings.lfoRate[e] = plain (lfoRates[e]);
    }
    for (std::size_t i = 0; i < 16; ++i)
    {
        auto& m = settings.modulations[i];
        m.source = static_cast<engine::ModSource> (std::clamp (rounded (slots[i].source), 0, 12));
        m.target = static_cast<engine::ModTarget> (std::clamp (rounded (slots[i].target), 0, 28));
        m.amount = plain (slots[i].amount);
    }
    settings.voiceMode = std::clamp (rounded (voiceMode), 0, 2);
    settings.glide = plain (glide);
    settings.pitch = plain (voicePitch);
    settings.voices = rounded (masterVoices);
    for (std::size_t i = 0; i < 4; ++i)
        settings.macros[i] = plain (macros[i]);
    settings.chorusMix = plain (chorusMix);
    settings.chorusRate = plain (chorusRate);
    settings.chorusDepth = plain (chorusDepth);
    settings.delayMix = plain (delayMix);
    settings.delayTime = plain (delayTime) * 0.001f;
    settings.delayFeedback = plain (delayFeedback);
    settings.delayPingPong = plain (delayPingPong) > 0.5f;
    settings.reverbMix = plain (reverbMix);
    settings.reverbSize = plain (reverbSize);
    settings.reverbDamping = plain (reverbDamping);
    settings.powerDrive = plain (powerDrive);
    settings.dizoAmount = plain (dizoAmount);
    settings.masterVolume = plain (masterVolume);
}

int WaveProcessor::wantedFilterCharacter() const noexcept { return std::clamp (rounded (filterCharacter), 0, 6); }

int WaveProcessor::getPlayedFilterType() const noexcept { return std::clamp (rounded (filterType), 0, 6); }

float WaveProcessor::getOutputStageLoad() const noexcept
{
    const auto* stage = engine.getActiveStage();
    return stage != nullptr ? stage->getLoad() : 0.0f;
}

engine::OutputStageSpec WaveProcessor::getWantedOutputStage() const noexcept
{
    engine::OutputStageSpec wanted;
    wanted.mode = std::clamp (rounded (powerMode), 0, 2);
    wanted.transistorType =
        std::clamp (rounded (powerTransistor), 0, static_cast<int> (circuit::transistorTypes().size()) - 1);
    wanted.tubeType = std::clamp (rounded (powerTube), 0, static_cast<int> (circuit::tubeTypes().size()) - 1);
    if (wanted.mode != 1)
        wanted.transistorType = outputStageSpec.transistorType;
    if (wanted.mode != 2)
        wanted.tubeType = outputStageSpec.tubeType;
    return wanted;
}

void WaveProcessor::prepareToPlay (double rate, int)
{
    sampleRate = rate;
    int character = wantedFilterCharacter();
    playedFilterCharacter = character;
    auto bank = engine::compileFilterBank (circuit::characterComponents (character), rate);
    if (!bank.has_value())
    {
        playedFilterCharacter = 0;
        bank = engine::compileFilterBank (circuit::characterComponents (0), rate);
    }
    if (bank.has_value())
    {
        readSettings();
        engine.setSettings (settings);
        outputStageSpec = getWantedOutputStage();
        engine.prepare (rate, std::move (*bank), std::make_unique<engine::OutputStage> (rate, outputStageSpec));
    }
    keyboardState.reset();
    blockEvents.ensureSize (16384);
}

void WaveProcessor::releaseResources() { sampleRate = 0.0; }

void WaveProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    // Offline the rendering thread may wait: a changed filter character or output stage plays from
    // this block, whatever the machine's speed.
    if (isNonRealtime())
    {
        const std::scoped_lock lock (upkeep);
        runUpkeep();
    }
    readSettings();
    engine.setSettings (settings);
    // The block plays the host's channel messages and the notes of the on-screen keyboards, which learn
    // the host's notes on the way (the keyboard state takes its own lock here).
    blockEvents.clear();
    products::addPlayedEvents (midi, blockEvents);
    keyboardState.processNextMidiBuffer (blockEvents, 0, n, true);

    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    products::renderBetweenEvents (
        blockEvents, n,
        [this, left, right] (int start, int count)
        {
            engine.render ({ left + start, static_cast<std::size_t> (count) },
                           { right + start, static_cast<std::size_t> (count) });
        },
        [this] (const juce::MidiMessage& message) { handleMidi (message); });
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, n);
}

void WaveProcessor::handleMidi (const juce::MidiMessage& m) noexcept
{
    if (m.isNoteOn())
        engine.noteOn (m.getNoteNumber(), static_cast<float> (m.getVelocity()) / 127.0f);
    else if (m.isNoteOff())
        engine.noteOff (m.getNoteNumber());
    else if (m.isPitchWheel())
        engine.setPitchBend (static_cast<float> (m.getPitchWheelValue() - 8192) * 2.0f * 0.0001220703125f);
    else if (m.isControllerOfType (1))
        engine.setModWheel (static_cast<float> (m.getControllerValue()) / 127.0f);
    else if (m.isControllerOfType (64))
        engine.setSustainPedal (m.getControllerValue() > 63);
    else if (m.isControllerOfType (123) || m.isControllerOfType (120))
        engine.allNotesOff();
}

void WaveProcessor::timerCallback()
{
    const std::scoped_lock lock (upkeep);
    runUpkeep();
}

void WaveProcessor::runUpkeep()
{
    engine.collectGarbage();
    refreshFilterCharacter();
    refreshOutputStage();
}

void WaveProcessor::refreshFilterCharacter()
{
    const int wanted = wantedFilterCharacter();
    if (wanted == playedFilterCharacter)
        return;
    if (sampleRate <= 0.0)
    {
        playedFilterCharacter = wanted;
        return;
    }
    if (auto bank = engine::compileFilterBank (circuit::characterComponents (wanted), sampleRate))
    {
        playedFilterCharacter = wanted;
        engine.submit (std::move (*bank));
    }
}

void WaveProcessor::refreshOutputStage()
{
    const auto wanted = getWantedOutputStage();
    if (wanted == outputStageSpec)
        return;
    outputStageSpec = wanted;
    if (sampleRate > 0.0)
        engine.submit (std::make_unique<engine::OutputStage> (sampleRate, outputStageSpec));
}
juce::AudioProcessorEditor* WaveProcessor::createProductEditor() { return new WaveEditor (*this); }
} // namespace nq::wave
