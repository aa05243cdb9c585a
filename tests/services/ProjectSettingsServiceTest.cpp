/*
 * Checks how project settings are read, refused, undone and passed on to clips and MIDI inputs, on
 * a real project in a scratch folder. The settings are properties of one node in the edit's state,
 * so a test can write that node by hand and read it through the service, or write through the
 * service and look at the clips and devices. The fixture creates the project before a test body
 * runs and needs a context without an audio device.
 */
#include "nq/test/EngineContextFixture.h"

#include "nq/engine/EngineContext.h"
#include "nq/services/project/ProjectService.h"
#include "nq/services/project/ProjectSettingsService.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/TrackUtilities.h"

#include "nq/test/ScratchFolder.h"

#include <gtest/gtest.h>

using nq::services::ProjectSettings;
using nq::services::ProjectSettingsService;
using nq::services::RecordFormat;

namespace
{
juce::ValueTree settingsNode (nq::services::ProjectService& project)
{
    // A ValueTree is a handle on shared data, so setting a property on the returned node changes
    // the open project itself. If the child does not exist the handle is invalid, which the first
    // test rules out before it writes.
    return project.getEdit()->state.getChildWithName ("NQPROJECTSETTINGS");
}

juce::Array<juce::ValueTree> audioClips (const juce::ValueTree& node)
{
    juce::Array<juce::ValueTree> clips;
    // Adds the node itself before its children, so clips are found at any depth and come out in
    // the order of the state.
    if (node.hasType ("AUDIOCLIP"))
        clips.add (node);
    for (auto child : node)
        clips.addArray (audioClips (child));
    return clips;
}
} // namespace

class ProjectSettingsServiceTest : public nq::test::EngineContextFixture
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against a
        // device whose rate would change the answers.
        ASSERT_EQ (context->getAudioDeviceManager().getCurrentAudioDevice(), nullptr)
            << "these tests expect no audio device";
        ASSERT_TRUE (project.createProject (folder.get(), "Song"));
    }

    nq::te::AudioTrack& firstTrack()
    {
        project.getEdit()->ensureNumberOfAudioTracks (1);
        return *nq::te::getAudioTracks (*project.getEdit()).getFirst();
    }

    // The order matters: settings is built on project, and the project's files lie in folder.
    // Destruction runs the other way round, so the folder goes last.
    nq::test::ScratchFolder folder;
    nq::services::ProjectService project { *context };
    ProjectSettingsService settings { *context, project };
};

TEST_F (ProjectSettingsServiceTest, AProjectGetsItsNodeWhenOpenedAndOddValuesAreClamped)
{
    auto node = settingsNode (project);
    ASSERT_TRUE (node.isValid());
    EXPECT_DOUBLE_EQ ((double)node["sampleRate"], 48000.0);
    EXPECT_EQ (node["recordFormat"].toString(), "wav");
    EXPECT_EQ ((int)node["bitDepth"], 24);

    // Writes past setSettings and its checks. Unknown text falls back (upper-case FLAC reads as
    // wav) and numbers out of range are drawn to the nearest end (7 gives 2, -1 gives 0), but 29
    // frames per second comes back as stored, although setSettings refuses it.
    node.setProperty ("recordFormat", "FLAC", nullptr);
    node.setProperty ("midiRecordMode", 7, nullptr);
    node.setProperty ("audioRecordMode", -1, nullptr);
    node.setProperty ("timeDisplay", 5, nullptr);
    node.setProperty ("timecodeFps", 29, nullptr);
    const auto read = settings.getSettings();
    EXPECT_EQ (read.recordFormat, RecordFormat::wav);
    EXPECT_EQ (read.midiRecordMode, 2);
    EXPECT_EQ (read.audioRecordMode, 0);
    EXPECT_EQ (read.timeDisplay, nq::services::TimeDisplay::samples);
    EXPECT_EQ (read.timecodeFps, 29);

    node.setProperty ("midiRecordMode", -1, nullptr);
    EXPECT_EQ (settings.getSettings().midiRecordMode, 0);
}

TEST_F (ProjectSettingsServiceTest, SetSettingsChecksInOrderWithTheirMessages)
{
    struct Case
    {
        const char* name;
        ProjectSettings settings;
        std::string message;
    };
    // Wrong in two ways on purpose: the frame rate message must come back, which shows that this
    // check runs before the one for the sample rate.
    ProjectSettings fps29;
    fps29.timecodeFps = 29;
    fps29.sampleRate = 0.0;
    ProjectSettings zeroRate;
    zeroRate.sampleRate = 0.0;
    ProjectSettings flac32;
    flac32.recordFormat = RecordFormat::flac;
    flac32.bitDepth = 32;
    ProjectSettings aiff8;
    aiff8.recordFormat = RecordFormat::aiff;
    aiff8.bitDepth = 8;

    const Case cases[] {
        { "frame rate before sample rate", fps29, "Timecode is available with 24, 25 or 30 frames per second." },
        { "sample rate", zeroRate, "The sample rate must be greater than 0." },
        { "FLAC has no 32 bit", flac32, "32 bit is not available for FLAC." },
        { "AIFF has no 8 bit", aiff8, "8 bit is not available for AIFF." },
    };
    for (const auto& c : cases)
    {
        const auto result = settings.setSettings (c.settings);
        ASSERT_FALSE (result) << c.name;
        EXPECT_EQ (result.error().code, nq::core::ErrorCode::invalidRequest) << c.name;
        EXPECT_EQ (result.error().message, c.message) << c.name;
    }

    ProjectSettings wav32;
    wav32.bitDepth = 32;
    EXPECT_TRUE (settings.setSettings (wav32));
    EXPECT_EQ (ProjectSettingsService::getBitDepths (RecordFormat::flac), (juce::Array<int> { 16, 24 }));
    // 7 is none of the formats used here; the name falls back to WAV, just as unknown text in the
    // node does.
    EXPECT_EQ (ProjectSettingsService::getFormatName (static_cast<RecordFormat> (7)), "WAV");

    project.closeProject();
    const auto noProject = settings.setSettings ({});
    ASSERT_FALSE (noProject);
    EXPECT_EQ (noProject.error().message, "No project is open.");
}

TEST_F (ProjectSettingsServiceTest, OneUndoRestoresAllEightValues)
{
    const auto before = settings.getSettings();
    ProjectSettings changed { 44100.0, RecordFormat::aiff, 16, 1, 2, 30, nq::services::TimeDisplay::timecode, false };
    ASSERT_TRUE (settings.setSettings (changed));
    EXPECT_EQ (settings.getSettings().recordFormat, RecordFormat::aiff);
    // The history holds exactly one entry: the eight values share a single step, and creating the
    // project has left none before it.
    EXPECT_EQ (project.getUndoHistory().undoSteps, juce::StringArray { "Project settings" });

    ASSERT_TRUE (project.undo());
    const auto after = settings.getSettings();
    EXPECT_DOUBLE_EQ (after.sampleRate, before.sampleRate);
    EXPECT_EQ (after.recordFormat, before.recordFormat);
    EXPECT_EQ (after.bitDepth, before.bitDepth);
    EXPECT_EQ (after.audioRecordMode, before.audioRecordMode);
    EXPECT_EQ (after.midiRecordMode, before.midiRecordMode);
    EXPECT_EQ (after.timecodeFps, before.timecodeFps);
    EXPECT_EQ (after.timeDisplay, before.timeDisplay);
    EXPECT_EQ (after.autoCrossfades, before.autoCrossfades);
}

TEST_F (ProjectSettingsServiceTest, CrossfadeSwitchReachesEveryClipAlsoLaterOnesAndSurvivesReopening)
{
    auto& track = firstTrack();
    track.insertWaveClip ("a", {}, { { 0.0, 2.0 }, 0.0 }, false);
    ProjectSettings off;
    off.autoCrossfades = false;
    ASSERT_TRUE (settings.setSettings (off));

    // This clip comes after the switch, so it is not enough for setSettings to walk the clips
    // present when it runs.
    track.insertWaveClip ("b", {}, { { 3.0, 5.0 }, 0.0 }, false);
    auto clips = audioClips (project.getEdit()->state);
    ASSERT_EQ (clips.size(), 2);
    for (const auto& clip : clips)
        EXPECT_FALSE ((bool)clip["autoCrossfade"]);

    ASSERT_TRUE (project.saveProject());
    const auto file = project.getEditFile();
    // Opening loads the edit again: track and clips belong to the former one, so the state is
    // fetched anew below.
    ASSERT_TRUE (project.openProject (file));
    EXPECT_FALSE (settings.getSettings().autoCrossfades);
    for (const auto& clip : audioClips (project.getEdit()->state))
        EXPECT_FALSE ((bool)clip["autoCrossfade"]);
}

TEST_F (ProjectSettingsServiceTest, WithoutADeviceTheProjectMatchesAndTheRateCannotBeSwitched)
{
    EXPECT_DOUBLE_EQ (settings.getDeviceSampleRate(), 0.0);
    EXPECT_TRUE (settings.getAvailableSampleRates().isEmpty());
    EXPECT_FALSE (settings.canDeviceRunAt (48000.0));
    // With no device there is no rate that could disagree, so this is true although the device
    // rate reads 0 and the project has 48000.
    EXPECT_TRUE (settings.deviceMatchesProject());
    const auto result = settings.setDeviceSampleRate (48000.0);
    ASSERT_FALSE (result);
    EXPECT_EQ (result.error().code, nq::core::ErrorCode::notFound);
    EXPECT_EQ (result.error().message, "No audio device is active (Studio > Audio settings).");
}

TEST_F (ProjectSettingsServiceTest, MidiRecordModeReachesEveryMidiInput)
{
    const auto midiInputs = context->getDeviceManager().getMidiInDevices();
    ASSERT_FALSE (midiInputs.isEmpty());

    for (int mode : { 0, 1, 2 })
    {
        ProjectSettings s;
        s.midiRecordMode = mode;
        ASSERT_TRUE (settings.setSettings (s));
        for (auto* input : midiInputs)
        {
            // Mode 1 merges, mode 2 replaces, and mode 0 must leave both switched off.
            EXPECT_EQ (input->isMergingRecordings(), mode == 1) << mode;
            EXPECT_EQ (input->isReplacingExistingClips(), mode == 2) << mode;
        }
    }
}
