/*
 * Tests a service that creates MIDI tracks for external devices and gives them a channel, program
 * and bank. Each change is followed to the places it should reach: the stored settings, the map of
 * the track's patch bay, the undo history and the messages arriving at an output device that
 * records them. The output belongs to the suite's engine and is shared, so set-up enables and
 * empties it, and tests drain it before the step they want to observe.
 */
#include "ServicesFixture.h"

#include "nq/services/midi/ExternalMidiService.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/services/tracks/TrackService.h"
#include "nq/services/timeline/TransportService.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/model/MidiPatchBayPlugin.h"
#include "nq/te/devices/OutputDevice.h"
#include "nq/te/devices/TrackOutputDevices.h"

using nq::services::ExternalMidiService;
using nq::services::ExternalMidiSettings;

namespace
{
// Any message that is not a controller is printed as a program change, so this suits only the
// messages expected here.
juce::StringArray describe (const std::vector<juce::MidiMessage>& messages)
{
    juce::StringArray lines;
    for (auto& m : messages)
        lines.add (m.isController() ? "cc " + juce::String (m.getControllerNumber()) + "=" +
                                          juce::String (m.getControllerValue()) + " ch" + juce::String (m.getChannel())
                                    : "program " + juce::String (m.getProgramChangeNumber()) + " ch" +
                                          juce::String (m.getChannel()));
    return lines;
}

/** The map of the track's first patch bay, or empty without one. */
std::optional<nq::te::MidiPatchBayPlugin::Mappings> patchBayMap (nq::te::AudioTrack& track)
{
    for (auto* plugin : track.getPluginList().getPlugins())
        if (auto* bay = dynamic_cast<nq::te::MidiPatchBayPlugin*> (plugin))
            return bay->getMappings();
    return std::nullopt;
}

/** Every source channel 1..16 goes to `channel`. */
nq::te::MidiPatchBayPlugin::Mappings allTo (int channel)
{
    // Slots are indexed by the channel number itself, from 1, so slot 0 keeps its initial value.
    nq::te::MidiPatchBayPlugin::Mappings m {};
    for (int c = 1; c <= 16; ++c)
        m[(size_t)c] = channel;
    return m;
}

/** A MIDI output of our own that keeps what it is sent. */
class RecordingMidiOutput : public nq::te::MidiOutputDevice
{
public:
    explicit RecordingMidiOutput (nq::te::DeviceManager& owner) : MidiOutputDevice (owner, "midiout:test", "Test Out")
    {
    }

    /** What was sent since the last call. */
    juce::StringArray take() { return describe (std::exchange (sent, {})); }

private:
    void sendNow (const juce::MidiMessage& m) override { sent.push_back (m); }
    void enabledChanged() override {} // no port to open
    std::vector<juce::MidiMessage> sent;
};
} // namespace

class ExternalMidiTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Added by the first test only. Ownership moves to the device manager, and the static
        // pointer merely refers to the device there.
        if (output == nullptr)
            output = static_cast<RecordingMidiOutput*> (&context->getDeviceManager().addMidiOutputDevice (
                std::make_unique<RecordingMidiOutput> (context->getDeviceManager())));
        // An earlier test may have disabled the output or left messages in it, so both are reset
        // here.
        output->setEnabled (true);
        output->take();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        transport = std::make_unique<nq::services::TransportService> (*projectService);
        // Built last because it takes the other two services by reference; TearDown destroys them
        // in reverse order, before the base class.
        external = std::make_unique<ExternalMidiService> (*projectService, *tracks, *transport);
    }
    void TearDown() override
    {
        external.reset();
        transport.reset();
        tracks.reset();
        ServicesTest::TearDown();
    }

    std::unique_ptr<nq::services::TrackService> tracks;
    std::unique_ptr<nq::services::TransportService> transport;
    std::unique_ptr<ExternalMidiService> external;
    // one per engine: the suite's engine keeps it
    static inline RecordingMidiOutput* output = nullptr;

    static void TearDownTestSuite()
    {
        // The pointer is dropped along with the engine, so a repeated run of the suite adds a new
        // output instead of using a dangling pointer.
        output = nullptr;
        ServicesTest::TearDownTestSuite();
    }
};

TEST_F (ExternalMidiTest, ProgramSelectionMessages)
{
    struct Case
    {
        ExternalMidiSettings settings;
        juce::StringArray expected;
    };
    // Settings are channel, program, bank. The bank is split into two 7-bit halves, upper half on
    // controller 0 and lower on 32, both ahead of the program: 130 is 1 * 128 + 2, and 16383 gives
    // 127 and 127. Bank -1 sends no controllers, and program -1 sends nothing even when a bank is
    // set.
    const Case cases[] {
        { { 3, 5, -1 }, { "program 5 ch3" } },
        { { 1, 0, 130 }, { "cc 0=1 ch1", "cc 32=2 ch1", "program 0 ch1" } },
        { { 16, 127, 16383 }, { "cc 0=127 ch16", "cc 32=127 ch16", "program 127 ch16" } },
        { { 1, -1, 130 }, {} },
    };
    for (auto& c : cases)
        EXPECT_EQ (describe (ExternalMidiService::programMessages (c.settings)), c.expected)
            << c.settings.program << "/" << c.settings.bank;
}

TEST_F (ExternalMidiTest, TracksAreCreatedAndTheirProgramAndChannelChecked)
{
    // An ordinary track has no settings, and both setters refuse it with the same message.
    auto& plain = addTrack ("Audio");
    EXPECT_FALSE (external->getSettings (plain));
    EXPECT_EQ (nq::test::messageOf (external->setProgram (plain, 1, -1)), "The track is not a MIDI track on a device.");
    EXPECT_EQ (nq::test::messageOf (external->setChannel (plain, 2)), "The track is not a MIDI track on a device.");

    auto created = external->createMidiTrack ("MIDI 2");
    ASSERT_TRUE (created) << nq::test::messageOf (created);
    auto& track = **created;
    EXPECT_EQ (track.getName(), "MIDI 2");
    EXPECT_TRUE (undoNames().contains ("Add MIDI track"));
    auto settings = external->getSettings (track);
    // A new track starts on channel 1 with program and bank both -1, meaning nothing is chosen.
    ASSERT_TRUE (settings);
    EXPECT_EQ (settings->channel, 1);
    EXPECT_EQ (settings->program, -1);
    EXPECT_EQ (settings->bank, -1);
    ASSERT_GT (track.getPluginList().size(), 0);
    EXPECT_NE (dynamic_cast<nq::te::MidiPatchBayPlugin*> (track.getPluginList().getPlugins()[0].get()), nullptr)
        << "the patch bay comes first";
    EXPECT_EQ (patchBayMap (track), allTo (1));

    // Each value lies just outside its range. Programs are stored from 0 but named from 1 in the
    // message, so 128 is one too many, while -1 stays allowed as "none". Refused calls must leave
    // no undo step behind.
    const auto steps = undoNames();
    for (auto [program, bank] : { std::pair { 128, -1 }, std::pair { 0, 16384 }, std::pair { -2, 0 } })
        EXPECT_EQ (nq::test::messageOf (external->setProgram (track, program, bank)), "Program 1-128, bank 0-16383.");
    for (int channel : { 0, 17 })
        EXPECT_EQ (nq::test::messageOf (external->setChannel (track, channel)),
                   "The MIDI channel must be between 1 and 16.");
    EXPECT_EQ (undoNames(), steps);

    // Program 5 with bank 130 and channel 16 have to show up in the settings, and the channel in
    // all sixteen patch bay slots as well. Each call is one undo step, in call order.
    ASSERT_TRUE (external->setProgram (track, 5, 130));
    ASSERT_TRUE (external->setChannel (track, 16));
    settings = external->getSettings (track);
    EXPECT_EQ (settings->channel, 16);
    EXPECT_EQ (settings->program, 5);
    EXPECT_EQ (settings->bank, 130);
    EXPECT_EQ (patchBayMap (track), allTo (16)) << "the channel is assigned through the patch bay";
    EXPECT_EQ (undoNames()[undoNames().size() - 2], "Program change");
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "MIDI channel");

    ASSERT_TRUE (external->setProgram (track, -1, -1)) << "clearing the selection";
    EXPECT_EQ (external->getSettings (track)->program, -1);

    closeProject();
    EXPECT_EQ (nq::test::messageOf (external->createMidiTrack ("x")), "No project is open.");
}

TEST_F (ExternalMidiTest, ProgramsGoToTheOutputOnChangesAndOncePerPlayStart)
{
    auto created = external->createMidiTrack ("MIDI 1");
    ASSERT_TRUE (created) << nq::test::messageOf (created);
    auto& track = **created;
    EXPECT_EQ (getOutputDevice (track.getOutput(), false), output) << "the first MIDI output becomes the track's";

    // The channel alone has nothing to announce until a program is chosen. After that, changing
    // either one sends the whole selection again on the current channel, as the move to channel 16
    // below shows.
    ASSERT_TRUE (external->setChannel (track, 3));
    EXPECT_TRUE (output->take().isEmpty()) << "no program chosen yet";
    ASSERT_TRUE (external->setProgram (track, 5, -1));
    EXPECT_EQ (output->take(), (juce::StringArray { "program 5 ch3" }));
    ASSERT_TRUE (external->setProgram (track, 0, 130));
    EXPECT_EQ (output->take(), (juce::StringArray { "cc 0=1 ch3", "cc 32=2 ch3", "program 0 ch3" }));
    ASSERT_TRUE (external->setChannel (track, 16));
    EXPECT_EQ (output->take(), (juce::StringArray { "cc 0=1 ch16", "cc 32=2 ch16", "program 0 ch16" }));
    // The bank is still given here, but without a program it is not sent.
    ASSERT_TRUE (external->setProgram (track, -1, 130));
    EXPECT_TRUE (output->take().isEmpty()) << "no program, nothing sent";
    ASSERT_TRUE (external->setProgram (track, 7, -1));
    // Drains the message caused by the change itself, so what follows the play call can only come
    // from playback.
    output->take();

    addTrack ("Audio"); // an ordinary track sends nothing
    transport->play();
    // The start of playback reaches the service through queued messages, so they are delivered
    // before the output is read.
    nq::test::deliverPendingMessages();
    EXPECT_EQ (output->take(), (juce::StringArray { "program 7 ch16" })) << "playback started";
    // A second play call while already playing must not repeat the program; only the change from
    // stopped to playing sends it.
    transport->play();
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (output->take().isEmpty()) << "still playing: not again";
    transport->stop();
    nq::test::deliverPendingMessages();
    EXPECT_TRUE (output->take().isEmpty()) << "stopping sends nothing";
    transport->play();
    nq::test::deliverPendingMessages();
    EXPECT_EQ (output->take(), (juce::StringArray { "program 7 ch16" })) << "started again";
    transport->stop();
    nq::test::deliverPendingMessages();

    // With the output disabled, nothing is recorded, but the call succeeds and the program is
    // stored.
    output->setEnabled (false);
    ASSERT_TRUE (external->setProgram (track, 9, -1)) << "a disabled output is no failure";
    EXPECT_TRUE (output->take().isEmpty());
    EXPECT_EQ (external->getSettings (track)->program, 9);
}

TEST_F (ExternalMidiTest, WithoutAnEnabledOutputTheTrackKeepsItsOutputAndStoresTheProgram)
{
    // Disabled before the track is created, so the service has no enabled output of this suite to
    // assign.
    output->setEnabled (false);
    auto created = external->createMidiTrack ("MIDI 1");
    ASSERT_TRUE (created);
    EXPECT_NE (getOutputDevice ((*created)->getOutput(), false), output);
    ASSERT_TRUE (external->setProgram (**created, 4, 2));
    EXPECT_EQ (external->getSettings (**created)->program, 4);
    // Enabling the output afterwards does not deliver the program that was stored meanwhile.
    output->setEnabled (true);
    EXPECT_TRUE (output->take().isEmpty());
}

TEST_F (ExternalMidiTest, CreationLeavesUpToThreeUndoStepsAndUndoesWhole)
{
    // The names and track count from before are the baseline. Removing the earlier names from the
    // front leaves just the steps that this creation added.
    const auto before = undoNames();
    const auto tracksBefore = tracks->getAudioTracks().size();
    auto created = external->createMidiTrack ("MIDI 1");
    ASSERT_TRUE (created) << nq::test::messageOf (created);
    auto added = undoNames();
    added.removeRange (0, before.size());
    ASSERT_GE (added.size(), 1);
    EXPECT_LE (added.size(), 3);
    EXPECT_EQ (added[0], "Add MIDI track") << "the patch bay lands in the track's own step";
    EXPECT_TRUE (added.contains ("Assign output")) << "an enabled MIDI output is there";

    // Undoing exactly the added steps must bring back the old track count; redoing the same number
    // must restore the track with its patch bay map.
    for (int i = 0; i < added.size(); ++i)
        ASSERT_TRUE (projectService->undo());
    EXPECT_EQ (tracks->getAudioTracks().size(), tracksBefore) << "track and patch bay go together";
    for (int i = 0; i < added.size(); ++i)
        ASSERT_TRUE (projectService->redo());
    ASSERT_EQ (tracks->getAudioTracks().size(), tracksBefore + 1);
    // Fetched again from the track list, because undo removed the track that the creation call
    // returned. Setting the channel then shows that the restored patch bay is usable.
    auto& track = *tracks->getAudioTracks().getLast();
    EXPECT_EQ (patchBayMap (track), allTo (1));
    ASSERT_TRUE (external->setChannel (track, 9));
    EXPECT_EQ (patchBayMap (track), allTo (9));
}

TEST_F (ExternalMidiTest, ChannelFailsWithoutThePatchBayAndChangesNothing)
{
    auto created = external->createMidiTrack ("MIDI 1");
    ASSERT_TRUE (created) << nq::test::messageOf (created);
    auto& track = **created;
    ASSERT_TRUE (external->setProgram (track, 5, -1));
    ASSERT_TRUE (external->setChannel (track, 4));
    // Empties the output of the messages from the two setters, so the failed call can be shown to
    // send nothing.
    output->take();

    // Removes the patch bay behind the service's back, while the stored settings still say channel
    // 4.
    auto& list = track.getPluginList();
    list.removePlugin (list.getPluginState (list.indexOfType (nq::te::MidiPatchBayPlugin::xmlTypeName)));
    ASSERT_FALSE (patchBayMap (track));
    const auto steps = undoNames();

    // The failure has to come before anything is written: the channel stays 4, no undo step
    // appears and no program is sent on channel 7.
    auto result = external->setChannel (track, 7);
    ASSERT_FALSE (result);
    EXPECT_EQ (result.error().code, nq::core::ErrorCode::failed);
    EXPECT_EQ (nq::test::messageOf (result), "The MIDI track no longer has a channel assignment.");
    EXPECT_EQ (external->getSettings (track)->channel, 4);
    EXPECT_EQ (undoNames(), steps);
    EXPECT_TRUE (output->take().isEmpty());

    // argument errors come before the missing assignment
    EXPECT_EQ (nq::test::messageOf (external->setChannel (track, 0)), "The MIDI channel must be between 1 and 16.");
    // The program goes out on the stored channel 4, so it depends on the settings and not on the
    // patch bay.
    ASSERT_TRUE (external->setProgram (track, 6, -1)) << "the program needs no patch bay";
    EXPECT_EQ (output->take(), (juce::StringArray { "program 6 ch4" }));
}

TEST_F (ExternalMidiTest, TheChannelAssignmentIsSavedWithTheProject)
{
    auto created = external->createMidiTrack ("Synth");
    ASSERT_TRUE (created) << nq::test::messageOf (created);
    ASSERT_TRUE (external->setChannel (**created, 5));
    ASSERT_TRUE (projectService->saveProject());
    // Taken while the project is open, since the path is needed after closing it.
    const auto editFile = projectService->getEditFile();
    closeProject();
    ASSERT_TRUE (projectService->openProject (editFile));

    // The track returned earlier belonged to the closed project, so the reopened one is looked up
    // by name.
    nq::te::AudioTrack* track = nullptr;
    for (auto* t : tracks->getAudioTracks())
        if (t->getName() == "Synth")
            track = t;
    ASSERT_NE (track, nullptr);
    EXPECT_EQ (external->getSettings (*track)->channel, 5);
    EXPECT_EQ (patchBayMap (*track), allTo (5));
    // Both the setting and the map came back from the file, and the patch bay can still be
    // changed. The call after << runs only if the first one fails.
    ASSERT_TRUE (external->setChannel (*track, 6)) << nq::test::messageOf (external->setChannel (*track, 6));
    EXPECT_EQ (patchBayMap (*track), allTo (6));
}
