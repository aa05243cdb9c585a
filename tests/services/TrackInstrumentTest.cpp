/*
 * Creates instrument tracks with real plugin instances and checks what the track service reports
 * about them and how their output buses are set up. The track, plugin and clip services share the
 * fixture's project; instrumentTrack() looks an instrument up in the plugin service and hands its
 * identifier to the track service. The tests then look at the track itself or reach through its
 * plugin list to the audio processor.
 */
#include "ServicesFixture.h"

#include "nq/services/clips/ClipService.h"
#include "nq/services/midi/MidiService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/MidiClip.h"

using nq::services::TrackKind;

/** Instrument tracks holding real instances of the program's own instruments. */
class TrackInstrumentTest : public nq::test::ServicesTest
{
protected:
    static void SetUpTestSuite()
    {
        ServicesTest::SetUpTestSuite();
        context->getDeviceManager().rescanMidiDeviceList(); // lists the merged MIDI input
    }

    void SetUp() override
    {
        ServicesTest::SetUp();
        // The context is shared by the whole suite, yet this runs for each test; instrumentTrack()
        // finds the instruments by their entries in the plugin list.
        context->registerInternalPlugins();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        plugins = std::make_unique<nq::services::PluginService> (*context, *projectService);
        clips = std::make_unique<nq::services::ClipService> (*projectService);
    }
    void TearDown() override
    {
        clips.reset();
        plugins.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    // Finds the identifier by name and the format "NQ", so a plugin of the same name in another
    // format is not taken. The check is an EXPECT because a fatal gtest assertion cannot be used
    // in a function that returns a value.
    nq::te::AudioTrack& instrumentTrack (const juce::String& name, const juce::String& instrument)
    {
        juce::String id;
        for (const auto& info : plugins->getAllPlugins())
            if (info.name == instrument && info.format == "NQ")
                id = info.identifier;
        auto track = tracks->createInstrumentTrack (name, id);
        EXPECT_TRUE (track) << nq::test::messageOf (track);
        return **track;
    }

    // Looks at the first plugin of the track only and returns null if there is none, or if it is
    // not an external plugin. The caller must check for null.
    static juce::AudioProcessor* processorOf (nq::te::AudioTrack& track)
    {
        auto list = track.getPluginList().getPlugins();
        auto* external = list.isEmpty() ? nullptr : dynamic_cast<nq::te::ExternalPlugin*> (list.getFirst().get());
        return external != nullptr ? external->getAudioPluginInstance() : nullptr;
    }

    // Disabled buses stay in the layout as empty channel sets, so its size says nothing about how
    // many are in use; they have to be counted one by one.
    static int enabledOutputBuses (juce::AudioProcessor& processor)
    {
        int enabled = 0;
        for (const auto& bus : processor.getBusesLayout().outputBuses)
            enabled += bus.isDisabled() ? 0 : 1;
        return enabled;
    }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::PluginService> plugins;
    std::unique_ptr<nq::services::ClipService> clips;
};

TEST_F (TrackInstrumentTest, InstrumentTracksAreInstrumentsThatTakeMidiFromAllInputs)
{
    auto& synth = instrumentTrack ("Lead", "NQ Synth");
    auto& audio = **tracks->createAudioTrack ("Vocal", 1);

    const auto info = tracks->getTrackInfo (synth);
    EXPECT_EQ (info.kind, TrackKind::instrument);
    EXPECT_TRUE (info.isInstrument);
    EXPECT_EQ (info.instrumentName, "NQ Synth");
    // Nobody assigned an input here: a new instrument track listens to all MIDI inputs from the
    // start.
    EXPECT_EQ (info.inputId, nq::services::MidiService::getAllInputsId());
    EXPECT_EQ (tracks->getTrackInfo (audio).kind, TrackKind::audio);
    EXPECT_EQ (tracks->getTrackInfo (audio).instrumentName, "");

    // MIDI clips fit the instrument track only; audio clips the audio track only
    auto* midi = synth.insertMIDIClip ("M", { 0.0, 1.0 }, nullptr);
    ASSERT_NE (midi, nullptr);
    EXPECT_TRUE (clips->clipFitsTrack (*midi, synth));
    EXPECT_FALSE (clips->clipFitsTrack (*midi, audio));
}

TEST_F (TrackInstrumentTest, AnInstrumentWithSeveralOutputsKeepsItsMainOutputOnly)
{
    auto& track = instrumentTrack ("Sampler", "Plendra");
    auto* processor = processorOf (track);
    ASSERT_NE (processor, nullptr);
    // With a single output bus the next check would hold for any instrument and prove nothing.
    ASSERT_GT (processor->getBusCount (false), 1) << "an instrument of several outputs";
    EXPECT_EQ (enabledOutputBuses (*processor), 1);
    // The count alone does not tell which bus is left on; this makes sure it is the main one.
    EXPECT_FALSE (processor->getBusesLayout().getMainOutputChannelSet().isDisabled());
}
