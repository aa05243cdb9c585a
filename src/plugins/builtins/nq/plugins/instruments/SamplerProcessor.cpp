/*
 * Plays SFZ instruments through a player object that is replaced as a whole on each load. A new
 * player is built and filled aside under the publishing mutex, then published; the audio thread
 * picks it up at its next block and acknowledges its version, after which the replaced one can be
 * freed away from the audio thread. The file path lives in the parameter state, so it is saved
 * with the project and loaded again from there. What a load dropped or failed on is kept under a
 * separate spin lock for the status text.
 */
#include "nq/plugins/instruments/SamplerProcessor.h"

#include "nq/plugins/effects/ParameterBuilders.h"
#include "nq/plugins/i18n/Format.h"

#include <array>
#include <cmath>

namespace nq::plugins
{

// The key of the path in the saved state; under another name, existing projects would no longer
// find their file.
const juce::Identifier SamplerProcessor::sfzFileProperty { "file" };

InternalPlugin::Info SamplerProcessor::info() { return { "Plendra", "Instrument", 0x4E510102, true, false, 8, false }; }

juce::AudioProcessorValueTreeState::ParameterLayout SamplerProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (floatParameter ("volume", juce::translate ("Volume"), -36.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"));
    return layout;
}

/** Frees replaced players on the message thread while one waits for the audio thread to let go. */
class SamplerProcessor::Reaper : private juce::Timer
{
public:
    // Holds a plain reference to the sampler, so it must not outlive it.
    explicit Reaper (SamplerProcessor& owner) : sampler (owner) {}
    ~Reaper() override { stopTimer(); }
    // Polls every 100 ms, and only while a replaced player is still waiting.
    void watch() { startTimer (100); }

private:
    void timerCallback() override
    {
        if (!sampler.freeReplacedPlayers())
            stopTimer();
    }
    SamplerProcessor& sampler;
};

SamplerProcessor::SamplerProcessor()
    : InternalPlugin (info(), createLayout()), volumeDb (parameter ("volume")),
      reaper (std::make_unique<Reaper> (*this))
{
    // An empty player, so that the first block already has one to render, even without a file.
    synths.install (makePlayer());
}

// The reaper goes first, as its timer calls back into members that are about to be destroyed.
SamplerProcessor::~SamplerProcessor() { reaper.reset(); }

// Uses the rate and block size last prepared. Once the constructor is done, callers hold the
// publishing mutex, so that prepareToPlay cannot change the two values in between.
std::unique_ptr<sfz::Sfizz> SamplerProcessor::makePlayer() const
{
    auto player = std::make_unique<sfz::Sfizz>();
    player->setNumVoices (64);
    player->setSampleRate ((float)preparedRate);
    player->setSamplesPerBlock (preparedBlockSize);
    return player;
}

// The caller must hold the publishing mutex. It is not taken here, because a std::mutex must not
// be locked twice by the same thread.
void SamplerProcessor::publishPlayer (std::unique_ptr<sfz::Sfizz> player)
{
    synths.freeAcknowledged();
    // One the audio thread never took comes back and is freed here.
    synths.publish (std::move (player));
    if (synths.hasRetired())
        reaper->watch();
}

// Takes the mutex itself, so it must not be called with it held. Returns true while a replaced
// player is still in use, which keeps the reaper's timer running.
bool SamplerProcessor::freeReplacedPlayers()
{
    const std::lock_guard<std::mutex> lock (publishing);
    synths.freeAcknowledged();
    return synths.hasRetired();
}

void SamplerProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Shared with loading: a player under construction is either published before this and
    // adjusted below, or built afterwards with the new values.
    const std::lock_guard<std::mutex> lock (publishing);
    preparedRate = sampleRate;
    preparedBlockSize = maximumBlockSize;
    // The host calls this between blocks: the player the next block takes may be set up in place.
    if (auto* synth = synths.getPublished())
    {
        synth->setSampleRate ((float)sampleRate);
        synth->setSamplesPerBlock (maximumBlockSize);
    }
    // The first playback fades in; offline every later render starts at the set volume.
    if (isNonRealtime() && preparedBefore)
    {
        // Set before prepare, which jumps the smoother to its target. Set after it, the gain would
        // ramp during the first 20 ms of the render.
        const auto v = volumeDb->load();
        outputGain.setGainLinear (v > -100.0f ? std::pow (10.0f, v * 0.05f) : 0.0f);
    }
    // One channel is enough, because processBlock draws a single gain per sample and applies it to
    // every channel itself.
    outputGain.prepare ({ sampleRate, (juce::uint32)juce::jmax (1, maximumBlockSize), 1 });
    outputGain.setRampDurationSeconds (0.02);
    preparedBefore = true;
}

// Translates each event and keeps its sample position, so notes start inside the block where they
// belong. The order of the tests matters: controllers 120 and 123 must be caught before the
// general controller case, and they silence the player without a position. The pitch wheel's 0 to
// 16383 is shifted to -8192 to 8191, with 0 at rest.
void SamplerProcessor::sendMidi (sfz::Sfizz& synth, const juce::MidiBuffer& midi) noexcept
{
    for (const auto meta : midi)
    {
        const auto m = meta.getMessage();
        const auto at = meta.samplePosition;

        // A note-on with velocity 0 fails this test and is taken as a note-off with release
        // velocity 0 by the next one.
        if (m.isNoteOn (false))
            synth.noteOn (at, m.getNoteNumber(), m.getVelocity());
        else if (m.isNoteOff (true))
            synth.noteOff (at, m.getNoteNumber(), m.isNoteOn (true) ? 0 : m.getVelocity());
        else if (m.isController() && (m.getControllerNumber() == 123 || m.getControllerNumber() == 120))
            synth.allSoundOff();
        else if (m.isController())
            synth.cc (at, m.getControllerNumber(), m.getControllerValue());
        else if (m.isPitchWheel())
            synth.pitchWheel (at, m.getPitchWheelValue() - 8192);
        else if (m.isChannelPressure())
            synth.channelAftertouch (at, m.getChannelPressureValue());
        else if (m.isAftertouch())
            synth.polyAftertouch (at, m.getNoteNumber(), m.getAfterTouchValue());
    }
}

void SamplerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    // Cleared before anything else, so each early return below leaves silence.
    buffer.clear();

    // The newest player; the one played before is never touched again.
    const auto live = synths.read();
    // Reports which version is now in use; freeing older players depends on it, so it comes before
    // the returns.
    synths.acknowledge (live.version);
    if (live.object == nullptr)
        return;
    auto& synth = *live.object;

    // At most eight stereo pairs, as many as the 16 pointers below can hold. A mono buffer gives 0
    // and stays silent; with five channels the fifth stays empty.
    const auto pairs = std::min (buffer.getNumChannels() / 2, 8);
    if (pairs < 1)
        return;

    // an export waits for streamed sample data instead of dropping it
    synth.setFreewheeling (isNonRealtime());
    // Events have to reach the player before the block they belong to is rendered.
    sendMidi (synth, midi);

    std::array<float*, 16> outputs {};
    for (int ch = 0; ch < 2 * pairs; ++ch)
        outputs[(size_t)ch] = buffer.getWritePointer (ch);
    synth.renderBlock (outputs.data(), (size_t)buffer.getNumSamples(), pairs);

    // Decibels to a linear factor: -6 dB gives 10^-0.3, about 0.5. This only sets the target, and
    // the loop below ramps towards it.
    const auto v = volumeDb->load();
    outputGain.setGainLinear (v > -100.0f ? std::pow (10.0f, v * 0.05f) : 0.0f);

    auto* const* channels = buffer.getArrayOfWritePointers();
    const auto numChannels = buffer.getNumChannels();
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // Feeding in 1 returns the gain itself. It is drawn once per sample and not per channel,
        // since each call advances the ramp.
        const auto gain = outputGain.processSample (1.0f);
        for (int ch = 0; ch < numChannels; ++ch)
            channels[ch][i] *= gain;
    }
}

// Loads into a fresh player while the current one keeps sounding. A playable file replaces the
// instrument and is stored in the state; an unplayable one is an error and leaves the stored path
// alone. A missing file returns before anything is touched.
core::Result<void> SamplerProcessor::loadSfz (const juce::File& file)
{
    if (!file.existsAsFile())
        return core::fail (core::ErrorCode::notFound, i18n::format (juce::translate ("SFZ file not found: {file}"),
                                                                    { { "file", file.getFullPathName() } })
                                                          .toStdString());

    // Compared before the path is stored below. It tells a reload of the current file from the
    // choice of another one.
    const bool storedFile = file == getSfzFile();
    bool loaded;
    {
        // Held from building to publishing, so that a change of sample rate cannot fall between
        // the two and leave the new player at the old rate.
        const std::lock_guard<std::mutex> lock (publishing);
        auto synth = makePlayer();
        loaded = synth->loadSfzFile (file.getFullPathName().toStdString());
        // Read now, because the player is moved away when it is published.
        const Dropped left { synth->getNumDroppedRegions(),
                             juce::String::fromUTF8 (synth->getFirstDroppedSample().c_str()),
                             synth->isFirstDroppedSampleMissing() };
        if (loaded || storedFile)
        {
            // The stored file plays what it now holds, nothing included, as it would when the project reopens.
            regionCount.store (loaded ? synth->getNumRegions() : 0);
            {
                const juce::SpinLock::ScopedLockType dropLock (droppedLock);
                dropped = left;
                failedFile.clear();
            }
            publishPlayer (std::move (synth));
        }
        else
        {
            // Another file that plays nothing: the instrument heard and stored plays on, and the
            // status says what the new one lacked.
            const juce::SpinLock::ScopedLockType dropLock (droppedLock);
            failedFile = file.getFileName();
            failedDropped = left;
        }
    }

    if (!loaded)
        return core::fail (core::ErrorCode::invalidRequest,
                           i18n::format (juce::translate ("SFZ file contains no playable regions: {file}"),
                                         { { "file", file.getFileName() } })
                               .toStdString());

    // Stored only after success, so a failed choice never replaces the path of the instrument that
    // still plays. Without an undo manager the change cannot be undone.
    getParameterState().state.setProperty (sfzFileProperty, file.getFullPathName(), nullptr);
    return {};
}

// Swaps in an empty player and clears the counts and messages but leaves the stored path, which is
// what sets it apart from unload.
void SamplerProcessor::playNothing()
{
    const std::lock_guard<std::mutex> lock (publishing);
    publishPlayer (makePlayer());
    regionCount.store (0);
    const juce::SpinLock::ScopedLockType dropLock (droppedLock);
    dropped = {};
    failedFile.clear();
}

void SamplerProcessor::unload()
{
    playNothing();
    getParameterState().state.removeProperty (sfzFileProperty, nullptr);
}

void SamplerProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The base restores the state first; the path read next comes from the new state.
    InternalPlugin::setStateInformation (data, sizeInBytes);

    const auto path = getParameterState().state.getProperty (sfzFileProperty).toString();
    if (path.isEmpty())
    {
        // A state without a file must not keep playing the old instrument, or the next save
        // would store no file while the user still hears one.
        if (regionCount.load() > 0)
            unload();
        return;
    }

    // The path is already in the state, so loadSfz sees the stored file. If that exists but holds
    // nothing playable, loadSfz itself publishes the empty player, and only a missing file needs
    // the silencing below.
    if (auto result = loadSfz (juce::File (path)); !result)
    {
        // The path stays for when the file comes back; until then the instrument is silent, as the state says.
        if (result.error().code == core::ErrorCode::notFound)
            playNothing();
        juce::Logger::writeToLog ("Plendra: " + juce::String::fromUTF8 (result.error().message.c_str()));
    }
}

juce::File SamplerProcessor::getSfzFile() const
{
    // the base only hands out its tree non-const; this reads it
    const auto path =
        const_cast<SamplerProcessor*> (this)->getParameterState().state.getProperty (sfzFileProperty).toString();
    // A relative path counts as no file.
    return path.isEmpty() || !juce::File::isAbsolutePath (path) ? juce::File() : juce::File (path);
}

// Gives, for example, "3 regions dropped (first missing: kick.wav)", or nothing when no region was
// dropped. The two variants are whole sentences so that each can be translated as one.
juce::String SamplerProcessor::describe (const Dropped& left)
{
    if (left.regions == 0)
        return {};
    return i18n::format (
        juce::translate (left.firstMissing ? "{dropped} (first missing: {sample})"
                                           : "{dropped} (first unreadable: {sample})"),
        { { "dropped", i18n::plural (left.regions, "{count} region dropped", "{count} regions dropped") },
          { "sample", left.firstSample } });
}

juce::String SamplerProcessor::getStatusText() const
{
    const auto file = getSfzFile();
    juce::String text;
    // Guards the drop details, which loading and unloading replace; it is held until the text is
    // complete.
    const juce::SpinLock::ScopedLockType dropLock (droppedLock);
    if (file != juce::File())
    {
        // Reads like "piano.sfz  |  12 regions  |  3 voices", followed by the losses if there are
        // any.
        text = i18n::format (juce::translate ("{file}  |  {regions}  |  {voices}"),
                             { { "file", file.getFileName() },
                               { "regions", i18n::plural (getNumRegions(), "{count} region", "{count} regions") },
                               { "voices", i18n::plural (getNumActiveVoices(), "{count} voice", "{count} voices") } });
        if (const auto lost = describe (dropped); lost.isNotEmpty())
            text << "  |  " << lost;
    }
    // A rejected choice is added after the instrument that still plays, or stands alone if none is
    // loaded.
    if (failedFile.isNotEmpty())
    {
        const auto lost = describe (failedDropped);
        const auto failed = i18n::format (
            juce::translate ("{file} not loaded: {why}"),
            { { "file", failedFile }, { "why", lost.isNotEmpty() ? lost : juce::translate ("no playable regions") } });
        text << (text.isEmpty() ? "" : "  |  ") << failed;
    }
    return text.isEmpty() ? juce::translate ("No SFZ file loaded. Load... chooses a file.") : text;
}

void SamplerProcessor::chooseFile()
{
    const auto current = getSfzFile();
    // Kept in a member, because the dialog runs on after this function returns and would close
    // with a local object.
    chooser = std::make_unique<juce::FileChooser> (
        juce::translate ("Choose SFZ instrument"),
        current == juce::File() ? juce::File() : current.getParentDirectory(), "*.sfz", true, false, nullptr);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this] (const juce::FileChooser& dialog)
                          {
                              // A cancelled dialog gives an empty file, and the current instrument
                              // stays.
                              const auto picked = dialog.getResult();
                              if (picked == juce::File())
                                  return;
                              if (auto result = loadSfz (picked); !result)
                                  juce::Logger::writeToLog ("Plendra: " +
                                                            juce::String::fromUTF8 (result.error().message.c_str()));
                          });
}

// The button and the status line call back into this processor, so the panel must not be used
// after it is gone. The status is passed as a function so that its text can be fetched anew.
ui::PanelDescription SamplerProcessor::describePanel()
{
    auto load = ui::button ("Load...", [this] { chooseFile(); });
    auto status = ui::statusLine ([this] { return getStatusText(); });

    ui::Section instrument;
    instrument.title = juce::translate ("Instrument");
    instrument.controls = { load, status };

    ui::Section output;
    output.title = juce::translate ("Output");
    // The ID must match the one in createLayout.
    output.controls.push_back (ui::knob ("volume"));

    ui::PanelDescription description;
    description.title = info().name;
    description.sections = { std::move (instrument), std::move (output) };
    return description;
}

} // namespace nq::plugins
