/*
 * Each audio block copies the parameter values into one settings record, hands it to the voice
 * engine, merges host and on-screen notes and renders the stretches between events. Costly objects
 * take another path: upkeep compares the wanted filter character and output stage with the
 * recorded ones, builds what changed and submits it to the engine. Upkeep holds a mutex and runs
 * on a timer or, offline, at the start of a block. prepareToPlay gives the engine its first bank
 * and stage, and a sample rate of zero marks the time outside playback.
 */
#include "nq/wave/WaveProcessor.h"

#include "nq/wave/circuit/OtaCascadeComponents.h"
#include "nq/wave/engine/FilterBank.h"
#include "nq/wave/ui/WaveEditor.h"

#include "nq/products/InstrumentMidi.h"

namespace nq::wave
{
WaveProcessor::WaveProcessor()
    : ProductProcessor (info(), "ondrel", createLayout()), presetManager (getParameterState(), userPresetDirectory())
{
    // The handles are readable from here on; the base class has already built the parameter state
    // from createLayout.
    parameters.table.attach (getParameterState());
    presetManager.setInstanceParameters ({ "master.voices" });
    registerFactoryPresets();
    presetLibrary = std::make_unique<presets::PresetLibrary> (presetManager, getParameterState(),
                                                              userPresetDirectory().getSiblingFile ("favourites.txt"));
    startTimer (200);
}

// Stopped before the members go, because a tick uses the engine, the mutex and the parameter
// table.
WaveProcessor::~WaveProcessor() { stopTimer(); }

WaveProcessor::Info WaveProcessor::info() { return { "Ondrel", "Instrument", 0x4E511002, true, false, 1, false }; }

juce::File WaveProcessor::userPresetDirectory() { return plugins::presets::PresetManager::userFolderFor ("Ondrel"); }

void WaveProcessor::readSettings() noexcept
{
    const auto& p = parameters;
    const auto& t = parameters.table;
    for (std::size_t i = 0; i < 3; ++i)
    {
        const auto& h = p.oscillators[i];
        auto& o = settings.oscillators[i];
        o.table = t.get (h.table);
        o.position = t.get (h.position);
        o.octave = t.get (h.octave);
        o.semitones = t.get (h.semitones);
        o.fine = t.get (h.fine);
        o.level = t.get (h.level);
        o.pan = t.get (h.pan);
        o.unison = t.get (h.unison);
        o.detune = t.get (h.detune);
        o.spread = t.get (h.spread);
    }
    settings.subLevel = t.get (p.subLevel);
    settings.subSquare = t.get (p.subShape) == 1;
    settings.noiseLevel = t.get (p.noiseLevel);
    settings.cutoff = t.get (p.cutoff);
    settings.resonance = t.get (p.resonance);
    settings.envelopeAmount = t.get (p.envelopeAmount);
    settings.keyTracking = t.get (p.keyTracking);
    settings.drive = t.get (p.filterDrive);
    // The choice index is cast straight to the enum, so the order of the parameter's choices has
    // to match the enumerators; the same holds for the LFO shapes and the modulation sources and
    // targets below.
    settings.filterType = static_cast<engine::FilterType> (t.get (p.filterType));
    for (std::size_t e = 0; e < 2; ++e)
    {
        auto& env = e == 0 ? settings.envelope1 : settings.envelope2;
        const auto& h = p.envelopes[e];
        env = { t.get (h.attack), t.get (h.decay), t.get (h.sustain), t.get (h.release) };
        settings.lfoShape[e] = static_cast<engine::LfoShape> (t.get (p.lfoShapes[e]));
        settings.lfoRate[e] = t.get (p.lfoRates[e]);
    }
    for (std::size_t i = 0; i < 16; ++i)
    {
        auto& m = settings.modulations[i];
        m.source = static_cast<engine::ModSource> (t.get (p.slots[i].source));
        m.target = static_cast<engine::ModTarget> (t.get (p.slots[i].target));
        m.amount = t.get (p.slots[i].amount);
    }
    settings.voiceMode = t.get (p.voiceMode);
    settings.glide = t.get (p.glide);
    settings.pitch = t.get (p.voicePitch);
    settings.voices = t.get (p.masterVoices);
    for (std::size_t i = 0; i < 4; ++i)
        settings.macros[i] = t.get (p.macros[i]);
    settings.chorusMix = t.get (p.chorusMix);
    settings.chorusRate = t.get (p.chorusRate);
    settings.chorusDepth = t.get (p.chorusDepth);
    settings.delayMix = t.get (p.delayMix);
    // Milliseconds become seconds: 350 is stored as 0.35.
    settings.delayTime = t.get (p.delayTime) * 0.001f;
    settings.delayFeedback = t.get (p.delayFeedback);
    settings.delayPingPong = t.get (p.delayPingPong);
    settings.reverbMix = t.get (p.reverbMix);
    settings.reverbSize = t.get (p.reverbSize);
    settings.reverbDamping = t.get (p.reverbDamping);
    settings.powerDrive = t.get (p.powerDrive);
    settings.dizoAmount = t.get (p.dizoAmount);
    settings.masterVolume = t.get (p.masterVolume);
}

int WaveProcessor::wantedFilterCharacter() const noexcept { return parameters.table.get (parameters.filterCharacter); }

int WaveProcessor::getPlayedFilterType() const noexcept { return parameters.table.get (parameters.filterType); }

float WaveProcessor::getOutputStageLoad() const noexcept
{
    const auto* stage = engine.getActiveStage();
    return stage != nullptr ? stage->getLoad() : 0.0f;
}

engine::OutputStageSpec WaveProcessor::getWantedOutputStage() const noexcept
{
    engine::OutputStageSpec wanted;
    const auto& t = parameters.table;
    wanted.mode = t.get (parameters.powerMode);
    wanted.transistorType = t.get (parameters.powerTransistor);
    wanted.tubeType = t.get (parameters.powerTube);
    // The type belonging to a mode that is not selected is taken from the current spec, so
    // changing it causes no rebuild. With mode 1 playing and the tube choice moved from 0 to 2,
    // the result still equals outputStageSpec; the new tube type counts once mode 2 is chosen.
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
        // Character 0 stands in when the wanted one does not compile. Recording 0 leaves a
        // difference from the wanted choice, so the next upkeep tries that one again.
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
    // Reserved here so that adding a block's events on the audio thread need not allocate while
    // they fit.
    blockEvents.ensureSize (16384);
}

// At a rate of zero, upkeep records changed choices without building anything; the next
// prepareToPlay builds from the choices it finds.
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
            // start is an offset into the block: 100 with a count of 412 fills samples 100 to 511
            // of both channels.
            engine.render ({ left + start, static_cast<std::size_t> (count) },
                           { right + start, static_cast<std::size_t> (count) });
        },
        [this] (const juce::MidiMessage& message) { handleMidi (message); });
    // The engine writes the first two channels; further ones may still hold old data and are
    // silenced.
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, n);
}

void WaveProcessor::handleMidi (const juce::MidiMessage& m) noexcept
{
    // JUCE reports a note-on with velocity 0 as a note-off, so it takes the second branch. The
    // pitch wheel's 0 to 16383 maps to -2 up to just under 2, with 8192 giving 0. Pedal values
    // from 64 count as down, and messages that match no branch are ignored.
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

// The caller must hold the upkeep mutex, since the timer and an offline rendering thread both come
// here and share the recorded character and spec.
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
    // A bank cannot be compiled without a sample rate; prepareToPlay reads the choice afresh and
    // builds it.
    if (sampleRate <= 0.0)
    {
        playedFilterCharacter = wanted;
        return;
    }
    if (auto bank = engine::compileFilterBank (circuit::characterComponents (wanted), sampleRate))
    {
        // Recorded only after a successful compile, so a failed one submits nothing and is tried
        // again at the next upkeep.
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
