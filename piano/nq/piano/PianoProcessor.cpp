/*
 * Runs the instrument inside a JUCE host. Each block reads the parameters, merges the MIDI
 * sources, renders engine sections through the body and finishes in the output stage. Parameters
 * arrive through values, indexed by Slot, and soundingNotes remembers which key each held note
 * started. The body and room responses are requested apart from this path by a 10 Hz timer, or
 * before the block when rendering offline. prepareToPlay has to run before the first block.
 */
#include "nq/piano/PianoProcessor.h"

#include "nq/piano/engine/FiniteSum.h"

#include "nq/products/InstrumentMidi.h"

#include <cmath>
#include <cstring>
#include <new>

namespace nq::piano
{
namespace
{
// The order of the raw value references; the indices below name them.
constexpr const char* parameterIds[31] {
    "model",         "hardness",    "hammerWidth", "velocityCurve", "unison",      "inharmonicity", "sustain",
    "trebleDamping", "warmth",      "soundboard",  "micPosition",   "micDistance", "width",         "roomSize",
    "roomAmount",    "volume",      "bassLevel",   "dynamics",      "trebleLevel", "actionNoise",   "transpose",
    "lid",           "eqLow",       "eqMid",       "eqHigh",        "compOn",      "compThreshold", "compRatio",
    "compAttack",    "compRelease", "compMakeup"
};

// Each enumerator equals the position of its id in parameterIds. A new parameter goes into both
// lists at the same place, and the sizes of the id and values arrays grow with it; otherwise a
// setting would read its neighbour's value.
enum Slot
{
    model,
    hardness,
    hammerWidth,
    velocityCurve,
    unison,
    inharmonicity,
    sustain,
    trebleDamping,
    warmth,
    soundboard,
    micPosition,
    micDistance,
    width,
    roomSize,
    roomAmount,
    volume,
    bassLevel,
    dynamics,
    trebleLevel,
    actionNoise,
    transpose,
    lid,
    eqLow,
    eqMid,
    eqHigh,
    compOn,
    compThreshold,
    compRatio,
    compAttack,
    compRelease,
    compMakeup
};

constexpr std::align_val_t engineAlignment { 32 };

/** The engine is large: one zero-filled, 32-byte aligned block for its vector arithmetic. */
PianoEngine* createEngine()
{
    void* memory = ::operator new (sizeof (PianoEngine), engineAlignment);
    std::memset (memory, 0, sizeof (PianoEngine));
    try
    {
        return new (memory) PianoEngine();
    }
    catch (...)
    {
        ::operator delete (memory, engineAlignment);
        // The block is freed by hand because a throwing constructor leaves no engine for
        // EngineDeleter to own.
        throw;
    }
}
} // namespace

void PianoProcessor::EngineDeleter::operator() (PianoEngine* e) const noexcept
{
    // Placement new calls for an explicit destructor call, and the aligned allocation has to be
    // freed with the same alignment; a plain delete would do neither correctly.
    e->~PianoEngine();
    ::operator delete (e, engineAlignment);
}

PianoProcessor::PianoProcessor() : PianoProcessor (std::make_unique<ResponseWorker>()) {}

PianoProcessor::PianoProcessor (std::unique_ptr<ResponseJobs> responseJobs)
    : ProductProcessor (info(), "sostavo", createLayout()), presetManager (getParameterState(), userPresetDirectory()),
      engine (createEngine()), body (std::move (responseJobs))
{
    // -1 means that no key sounds for that incoming note.
    soundingNotes.fill (-1);
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        values[i] = parameterValue (parameterIds[i]);
        jassert (values[i]);
    }
    registerFactoryPresets();
    // Started last, because the callback reads values and uses body.
    startTimerHz (10);
}

// Stops the callback before the members it uses are destroyed.
PianoProcessor::~PianoProcessor() { stopTimer(); }

PianoProcessor::Info PianoProcessor::info() { return { "Sostavo", "Instrument", 0x4E511003, true, false, 1, false }; }

juce::File PianoProcessor::userPresetDirectory() { return plugins::presets::PresetManager::userFolderFor ("Sostavo"); }

juce::StringArray PianoProcessor::getCredits() const
{
    return { TRANS (
        "The instrument's board data are computed from physical models; no measurements or recordings are included.") };
}

ModelKind PianoProcessor::getEffectiveModel() const noexcept
{
    // The limit keeps the cast within the three models.
    return static_cast<ModelKind> (juce::jlimit (0, 2, (int)values[model].load()));
}

void PianoProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    engine->prepare (sampleRate);
    playback.player.prepare (sampleRate);
    {
        // A timer callback on the message thread may ask for responses at the same moment.
        const std::scoped_lock asking (responseRequests);
        body.prepare (sampleRate, std::max (maximumBlockSize, 64), getEffectiveModel(), values[warmth].load(),
                      values[roomSize].load());
    }
    outputStage.prepare (sampleRate);
    // Nothing rings on from before: every render from here starts alike.
    engine->reset();
    body.reset();
    soundingNotes.fill (-1);
    // Reserves memory up front, so merging events does not have to allocate on the audio thread
    // until this is used up.
    blockEvents.ensureSize (16384);
    // Takes the smaller of the engine's and the body's limits, so it has to follow body.prepare.
    // renderSection relies on it being at least 1 to make progress.
    maximumSection = juce::jlimit (1, (int)PianoEngine::maxSection, body.getMaximumBlockSize());
    applyParameters();
}

void PianoProcessor::releaseResources() {}

core::Result<void> PianoProcessor::loadMidiSong (const juce::File& file)
{
    // Read before the player is touched, so a file that fails to load leaves the current song
    // playing.
    auto song = plugins::player::loadMidiSong (file);
    if (!song)
        return std::unexpected (song.error());
    playback.player.stop();
    playback.player.setSong (std::move (*song));
    return {};
}

void PianoProcessor::updateResponses()
{
    const std::scoped_lock asking (responseRequests);
    body.updateResponses (getEffectiveModel(), values[warmth].load(), values[roomSize].load());
}

void PianoProcessor::applyParameters() noexcept
{
    const auto value = [this] (Slot p) { return values[(std::size_t)p].load(); };

    const auto selected = getEffectiveModel();
    // Called for each block, so the model is set only when the selection has changed.
    if (selected != engine->getModel())
        engine->setModel (selected);
    engine->setVelocityCurve (value (velocityCurve));
    // Hardness is stored as an exponent: 0.5 becomes a stiffness factor of 2.
    engine->setVoicing ({ std::pow (4.0, (double)value (hardness)), value (hammerWidth), value (unison),
                          value (inharmonicity), value (sustain), value (trebleDamping), 1.0 });
    engine->setStereoImage (value (width), value (micPosition));
    engine->setPerspective (value (micDistance), value (warmth));
    engine->setOutputGain (1.0f);

    // The lid's three positions: closed, half open, open.
    constexpr float lidOpenings[] { 0.0f, 0.6f, 1.0f };
    perspective = { value (soundboard), value (micDistance), value (width), value (roomAmount),
                    lidOpenings[juce::jlimit (0, 2, (int)value (lid))] };

    outputSettings.eqLow = value (eqLow);
    outputSettings.eqMid = value (eqMid);
    outputSettings.eqHigh = value (eqHigh);
    // A toggle arrives as a float, 0 or 1.
    outputSettings.compOn = value (compOn) > 0.5f;
    outputSettings.compThreshold = value (compThreshold);
    outputSettings.compRatio = value (compRatio);
    outputSettings.compAttack = value (compAttack);
    outputSettings.compRelease = value (compRelease);
    outputSettings.compMakeup = value (compMakeup);
    outputSettings.volume = value (volume);

    engine->setBassLevel (value (bassLevel));
    engine->setTrebleLevel (value (trebleLevel));
    engine->setDynamics (value (dynamics));
    engine->setActionNoise (value (actionNoise));
}

void PianoProcessor::handleMidi (const juce::MidiMessage& message) noexcept
{
    if (message.isNoteOn())
    {
        const int incoming = message.getNoteNumber();
        // The table is indexed by the incoming number and holds the transposed one: 60 at +12
        // stores 72.
        const int note = incoming + juce::roundToInt (values[transpose].load());
        int& stored = soundingNotes[(std::size_t)incoming];
        // Transpose moved while the note was held: the old key is let go first.
        if (stored != -1 && stored != note)
            engine->noteOff (stored, 0.5f);
        stored = note;
        engine->noteOn (note, message.getFloatVelocity());
    }
    else if (message.isNoteOff())
    {
        int& stored = soundingNotes[(std::size_t)message.getNoteNumber()];
        if (stored != -1)
        {
            const float velocity = message.getFloatVelocity();
            // Releases the stored key, not one computed from the present transpose: 60 struck at
            // +12 lets go of 72 even if transpose is 0 by now. JUCE also reports a note-on with
            // velocity 0 as a note-off, so a zero release velocity is replaced by 0.5.
            engine->noteOff (stored, velocity > 0.0f ? velocity : 0.5f);
        }
        stored = -1;
    }
    else if (message.isControllerOfType (64))
        engine->setSustainPedal ((float)message.getControllerValue() / 127.0f);
    else if (message.isControllerOfType (66))
        engine->setSostenutoPedal (message.getControllerValue() > 63);
    else if (message.isControllerOfType (67))
        engine->setUnaCorda (message.getControllerValue() > 63);
    else if (message.isAllNotesOff() || message.isAllSoundOff() || message.isResetAllControllers())
    {
        engine->allNotesOff();
        // A note-off that arrives later then finds -1 and sends nothing to the engine.
        soundingNotes.fill (-1);
    }
}

void PianoProcessor::renderSection (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    while (count > 0)
    {
        // With a limit of 256, a stretch of 600 samples becomes 256, 256 and 88. The body has to
        // consume each section before the next one overwrites the engine's buffers.
        const int n = std::min (count, maximumSection);
        const auto section = engine->renderSection ((std::size_t)n);
        body.process (buffer, start, n, section, engine->getBoard(), perspective);
        start += n;
        count -= n;
    }
}

void PianoProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Decaying filters and strings drift into denormal floats, which can slow the processor badly.
    juce::ScopedNoDenormals noDenormals;
    const int length = buffer.getNumSamples();
    // Offline, no deadline presses: the responses the settings ask for now are in place before the
    // block, so a render comes out the same however busy the machine is.
    if (isNonRealtime())
    {
        updateResponses();
        body.waitForBuilds();
    }
    // Runs once per block, so a parameter change takes effect at a block boundary; transpose is
    // the exception, as handleMidi reads it for each note-on.
    applyParameters();

    // The block plays the host's channel messages, the notes of the on-screen keyboards (which learn the
    // host's notes on the way) and the song's notes.
    blockEvents.clear();
    products::addPlayedEvents (midi, blockEvents);
    keyboardState.processNextMidiBuffer (blockEvents, 0, length, true);
    playback.player.process (blockEvents, length);

    if (buffer.getNumChannels() < 2)
    {
        // With fewer than two channels the block is silent and its events do not reach the engine.
        buffer.clear();
        return;
    }

    // Both callbacks run on this thread during the call, so capturing buffer by reference is
    // sound. A stretch may be longer than one section, since renderSection splits it.
    products::renderBetweenEvents (
        blockEvents, length, [this, &buffer] (int start, int count) { renderSection (buffer, start, count); },
        [this] (const juce::MidiMessage& message) { handleMidi (message); });

    outputStage.process (buffer, length, outputSettings);
    // The clicks come after the output stage: tone, compressor and volume leave them alone.
    playback.player.renderMetronome (buffer, length);

    // The instrument writes two channels; further ones could still hold whatever the host left in
    // them.
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, length);

    // Every stage recovers from a non-finite value by itself; what it let through in this block never
    // reaches the host.
    FiniteSum sum;
    for (int channel = 0; channel < 2; ++channel)
        sum.add (buffer.getReadPointer (channel), (std::size_t)std::max (length, 0));
    // One bad sample in either channel silences the whole block in every channel.
    if (!sum.isFinite())
        buffer.clear (0, length);
}
} // namespace nq::piano
