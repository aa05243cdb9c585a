/*
 * Keeps a project's settings in one child node of the edit's state and carries them to what acts
 * on them: the engine's wave and MIDI inputs and the audio clips. A project change runs
 * projectChanged, which creates the node if it is absent, reads it through getSettings and applies
 * the result. setSettings checks new values, stores them as one undo step and applies them through
 * the same two apply methods. The service also listens to the edit's state, so that added clips
 * take the crossfade switch. The audio device's rate is separate: it is compared with the
 * project's and changed by setDeviceSampleRate alone.
 */
#include "nq/services/project/ProjectSettingsService.h"

#include "nq/services/ServiceError.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/core/AudioFileFormatManager.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"

#include <algorithm>
#include <cmath>

namespace nq::services
{
namespace
{
const juce::Identifier settingsType { "NQPROJECTSETTINGS" };
// "autoCrossfades" is the project's switch on the settings node, "autoCrossfade" the property
// written on each clip; they differ by one letter. These are the stored names: if one changed, the
// value in saved projects would no longer be found and its default would be read instead.
const juce::Identifier sampleRateId { "sampleRate" }, recordFormatId { "recordFormat" }, bitDepthId { "bitDepth" },
    audioRecordModeId { "audioRecordMode" }, midiRecordModeId { "midiRecordMode" }, timecodeFpsId { "timecodeFps" },
    timeDisplayId { "timeDisplay" }, autoCrossfadesId { "autoCrossfades" }, autoCrossfadeId { "autoCrossfade" };

juce::String storedFormatText (RecordFormat format)
{
    // The wav case leaves the switch, so the last return also covers a value outside the enum.
    switch (format)
    {
        case RecordFormat::flac: return "flac";
        case RecordFormat::aiff: return "aiff";
        case RecordFormat::wav: break;
    }
    return "wav";
}

// The comparison is exact: empty text, "FLAC" in capitals and unknown formats all read as wav.
RecordFormat formatFromText (const juce::String& text)
{
    if (text == "flac")
        return RecordFormat::flac;
    if (text == "aiff")
        return RecordFormat::aiff;
    return RecordFormat::wav;
}

// A juce::ValueTree is a handle to shared data, so writing to the by-value parameter changes the
// edit itself. The recursion reaches clips at any depth below the node, and the null undo manager
// keeps these writes out of the undo history.
void setAutoCrossfade (juce::ValueTree node, bool enabled)
{
    if (node.hasType ("AUDIOCLIP"))
        node.setProperty (autoCrossfadeId, enabled, nullptr);
    for (auto child : node)
        setAutoCrossfade (child, enabled);
}
} // namespace

ProjectSettingsService::ProjectSettingsService (engine::EngineContext& context, ProjectService& projectService)
    : engineContext (context), project (projectService)
{
    project.addListener (this);
}

ProjectSettingsService::~ProjectSettingsService()
{
    // Both registrations point to this object and must be gone before its members are destroyed.
    editState.removeListener (this);
    project.removeListener (this);
}

ProjectSettings ProjectSettingsService::defaultSettings() const
{
    ProjectSettings defaults;
    // A rate of 0 means that no device runs; the 48000 from ProjectSettings then stays.
    if (const double deviceRate = getDeviceSampleRate(); deviceRate > 0.0)
        defaults.sampleRate = deviceRate;
    return defaults;
}

ProjectSettings ProjectSettingsService::getSettings() const
{
    const auto* edit = project.getEdit();
    const auto node = edit != nullptr ? edit->state.getChildWithName (settingsType) : juce::ValueTree();
    if (!node.isValid())
        return defaultSettings();

    // Each absent property falls back on its own. This matters for the node made by
    // projectChanged, which holds just three properties: its timecode reads as 25 and its MIDI
    // mode as 1.
    ProjectSettings s;
    s.sampleRate = node.getProperty (sampleRateId, 48000.0);
    s.recordFormat = formatFromText (node[recordFormatId].toString());
    s.bitDepth = node.getProperty (bitDepthId, 24);
    s.audioRecordMode = std::clamp ((int)node.getProperty (audioRecordModeId, 0), 0, 1);
    s.midiRecordMode = std::clamp ((int)node.getProperty (midiRecordModeId, 1), 0, 2);
    s.timecodeFps = node.getProperty (timecodeFpsId, 25);
    // Clamped before the cast, so a stored 7 becomes 2 and the enum never receives an index
    // outside 0 to 2.
    s.timeDisplay = static_cast<TimeDisplay> (std::clamp ((int)node.getProperty (timeDisplayId, 0), 0, 2));
    s.autoCrossfades = node.getProperty (autoCrossfadesId, true);
    return s;
}

juce::Array<int> ProjectSettingsService::getBitDepths (RecordFormat format)
{
    if (format == RecordFormat::wav)
        return { 16, 24, 32 };
    return { 16, 24 };
}

juce::String ProjectSettingsService::getFormatName (RecordFormat format)
{
    return storedFormatText (format).toUpperCase();
}

// All checks come before the undo step is opened, so a refused call leaves the edit, the inputs
// and the clips as they were.
core::Result<void> ProjectSettingsService::setSettings (const ProjectSettings& s)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    if (s.timecodeFps != 24 && s.timecodeFps != 25 && s.timecodeFps != 30)
        return serviceError (core::ErrorCode::invalidRequest,
                             "Timecode is available with 24, 25 or 30 frames per second.");
    // Written as a negation so that NaN is refused too: every comparison with NaN is false.
    if (!(s.sampleRate > 0.0))
        return serviceError (core::ErrorCode::invalidRequest, "The sample rate must be greater than 0.");
    // The allowed depths depend on the format: 32 passes with wav, but is refused with flac, whose
    // list is 16 and 24.
    if (!getBitDepths (s.recordFormat).contains (s.bitDepth))
        return serviceError (core::ErrorCode::invalidRequest, "{depth} bit is not available for {format}.",
                             { { "depth", juce::String (s.bitDepth) }, { "format", getFormatName (s.recordFormat) } });

    // Opened before the node is created, so that creating it and writing its properties are undone
    // together.
    project.beginUndoStep (TRANS ("Project settings"));
    auto* undo = &edit->getUndoManager();
    auto node = edit->state.getOrCreateChildWithName (settingsType, undo);
    node.setProperty (sampleRateId, s.sampleRate, undo);
    node.setProperty (recordFormatId, storedFormatText (s.recordFormat), undo);
    node.setProperty (bitDepthId, s.bitDepth, undo);
    node.setProperty (audioRecordModeId, s.audioRecordMode, undo);
    node.setProperty (midiRecordModeId, s.midiRecordMode, undo);
    node.setProperty (timecodeFpsId, s.timecodeFps, undo);
    node.setProperty (timeDisplayId, static_cast<int> (s.timeDisplay), undo);
    node.setProperty (autoCrossfadesId, s.autoCrossfades, undo);

    applyRecordingSettings (s);
    applyAutoCrossfades (s.autoCrossfades);
    return {};
}

void ProjectSettingsService::applyRecordingSettings (const ProjectSettings& s)
{
    auto& engine = engineContext.getEngine();
    auto& formats = engine.getAudioFileFormatManager();
    auto* format = s.recordFormat == RecordFormat::flac   ? formats.getFlacFormat()
                   : s.recordFormat == RecordFormat::aiff ? formats.getAiffFormat()
                                                          : formats.getWavFormat();
    const auto mergeMode =
        s.audioRecordMode == 1 ? te::WaveInputDevice::MergeMode::replace : te::WaveInputDevice::MergeMode::overlay;

    auto& devices = engine.getDeviceManager();
    for (auto* input : devices.getWaveInputDevices())
    {
        // Without a format object the input keeps the output format it had; depth and merge mode
        // are still set.
        if (format != nullptr)
            input->setOutputFormat (format->getFormatName());
        input->setBitDepth (s.bitDepth);
        input->setMergeMode (mergeMode);
    }
    for (auto* input : devices.getMidiInDevices())
    {
        // The mode becomes two switches, at most one of them on: 0 gives false/false (new clip), 1
        // gives true/false (merge), 2 gives false/true (replace).
        input->setMergeRecordings (s.midiRecordMode == 1);
        input->setReplaceExistingClips (s.midiRecordMode == 2);
    }
}

double ProjectSettingsService::getDeviceSampleRate() const
{
    auto* device = engineContext.getAudioDeviceManager().getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

juce::Array<double> ProjectSettingsService::getAvailableSampleRates() const
{
    auto* device = engineContext.getAudioDeviceManager().getCurrentAudioDevice();
    return device != nullptr ? device->getAvailableSampleRates() : juce::Array<double>();
}

// Compares exactly, without the tolerance of deviceMatchesProject; without a device the list is
// empty and the answer is false.
bool ProjectSettingsService::canDeviceRunAt (double rate) const { return getAvailableSampleRates().contains (rate); }

bool ProjectSettingsService::deviceMatchesProject() const
{
    const double deviceRate = getDeviceSampleRate();
    // The tolerance absorbs small deviations in the reported rate: 47999.6 against 48000 differs
    // by 0.4 and matches, 44100 does not.
    return deviceRate <= 0.0 || std::abs (deviceRate - getSettings().sampleRate) < 0.5;
}

core::Result<void> ProjectSettingsService::setDeviceSampleRate (double rate)
{
    auto& devices = engineContext.getAudioDeviceManager();
    auto* device = devices.getCurrentAudioDevice();
    if (device == nullptr)
        return serviceError (core::ErrorCode::notFound, "No audio device is active (Studio > Audio settings).");

    // Checked up front so that the error can name the device and the rate, and under JACK can
    // explain that the server sets the rate.
    if (!device->getAvailableSampleRates().contains (rate))
    {
        const auto rateText = juce::String (juce::roundToInt (rate));
        if (devices.getCurrentAudioDeviceType() == "JACK")
            return serviceError (
                core::ErrorCode::invalidRequest,
                "The audio device \"{device}\" does not support {rate} Hz. Under PipeWire/JACK the server "
                "sets the rate, e.g. with \"pw-metadata -n settings 0 clock.force-rate {rate}\".",
                { { "device", device->getName() }, { "rate", rateText } });
        return serviceError (core::ErrorCode::invalidRequest,
                             "The audio device \"{device}\" does not support {rate} Hz.",
                             { { "device", device->getName() }, { "rate", rateText } });
    }

    // Starts from the current setup, so that only the rate changes and the chosen devices and
    // channels are kept.
    auto setup = devices.getAudioDeviceSetup();
    setup.sampleRate = rate;
    // JUCE reports success as an empty string; other text is passed on as the error message.
    if (const auto error = devices.setAudioDeviceSetup (setup, true); error.isNotEmpty())
        return core::fail (core::ErrorCode::fileAccess, error.toStdString());
    return {};
}

void ProjectSettingsService::applyAutoCrossfades (bool enabled)
{
    if (auto* edit = project.getEdit())
        setAutoCrossfade (edit->state, enabled);
}

void ProjectSettingsService::projectChanged()
{
    // Detaches from the previous edit's state first; otherwise clips added there would still call
    // back. When the project was closed, editState then stays empty.
    editState.removeListener (this);
    editState = {};

    auto* edit = project.getEdit();
    if (edit == nullptr)
        return;

    editState = edit->state;
    editState.addListener (this);

    // Settings already stored in the edit are left alone. The new node is written without an undo
    // manager, so opening a project adds no step to the history.
    if (!editState.getChildWithName (settingsType).isValid())
    {
        // A project's rate is fixed when it is first opened: the device's, else 48 kHz.
        juce::ValueTree node (settingsType);
        node.setProperty (sampleRateId, defaultSettings().sampleRate, nullptr);
        node.setProperty (recordFormatId, "wav", nullptr);
        node.setProperty (bitDepthId, 24, nullptr);
        editState.appendChild (node, nullptr);
    }

    // Read back through getSettings, so that a new node and a stored one take the same path, with
    // defaults and clamping applied.
    const auto current = getSettings();
    applyRecordingSettings (current);
    applyAutoCrossfades (current.autoCrossfades);
}

// Called for a child added at any depth of the edit. The child may be a whole track, for example
// one brought back by undo, so its subtree is walked and all clips in it get the current switch.
void ProjectSettingsService::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    setAutoCrossfade (child, getSettings().autoCrossfades);
}
} // namespace nq::services
