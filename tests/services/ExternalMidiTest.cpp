#include "ServicesFixture.h"

#include <nq/services/ExternalMidiService.h>
#include <nq/services/TrackProperties.h>
#include <nq/services/TrackService.h>
#include <nq/services/TransportService.h>

using nq::services::ExternalMidiService;
using nq::services::ExternalMidiSettings;

namespace
{
juce::StringArray describe (const std::vector<juce::MidiMessage>& messages)
{
    juce::StringArray lines;
    for (auto& m : messages)
        lines.add (m.isController() ? "cc " + juce::String (m.getControllerNumber()) + "=" + juce::String (m.getControllerValue()) + " ch" + juce::String (m.getChannel())
                                    : "program " + juce::String (m.getProgramChangeNumber()) + " ch" + juce::String (m.getChannel()));
    return lines;
}
} // namespace

class ExternalMidiTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        tracks = std::make_unique<nq::services::TrackService> (*projectService);
        transport = std::make_unique<nq::services::TransportService> (*projectService);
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
};

TEST_F (ExternalMidiTest, ProgramSelectionMessages)
{
    struct Case
    {
        ExternalMidiSettings settings;
        juce::StringArray expected;
    };
    const Case cases[] {
        { { 3, 5, -1 }, { "program 5 ch3" } },
        { { 1, 0, 130 }, { "cc 0=1 ch1", "cc 32=2 ch1", "program 0 ch1" } },
        { { 16, 127, 16383 }, { "cc 0=127 ch16", "cc 32=127 ch16", "program 127 ch16" } },
        { { 1, -1, 130 }, {} },
    };
    for (auto& c : cases)
        EXPECT_EQ (describe (ExternalMidiService::programMessages (c.settings)), c.expected) << c.settings.program << "/" << c.settings.bank;
}

TEST_F (ExternalMidiTest, TracksAreCreatedAndTheirProgramAndChannelChecked)
{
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
    ASSERT_TRUE (settings);
    EXPECT_EQ (settings->channel, 1);
    EXPECT_EQ (settings->program, -1);
    EXPECT_EQ (settings->bank, -1);

    const auto steps = undoNames();
    for (auto [program, bank] : { std::pair { 128, -1 }, std::pair { 0, 16384 }, std::pair { -2, 0 } })
        EXPECT_EQ (nq::test::messageOf (external->setProgram (track, program, bank)), "Program 1-128, bank 0-16383.");
    for (int channel : { 0, 17 })
        EXPECT_EQ (nq::test::messageOf (external->setChannel (track, channel)), "The MIDI channel must be between 1 and 16.");
    EXPECT_EQ (undoNames(), steps);

    ASSERT_TRUE (external->setProgram (track, 5, 130));
    ASSERT_TRUE (external->setChannel (track, 16));
    settings = external->getSettings (track);
    EXPECT_EQ (settings->channel, 16);
    EXPECT_EQ (settings->program, 5);
    EXPECT_EQ (settings->bank, 130);
    EXPECT_EQ (undoNames()[undoNames().size() - 2], "Program change");
    EXPECT_EQ (undoNames()[undoNames().size() - 1], "MIDI channel");

    ASSERT_TRUE (external->setProgram (track, -1, -1)) << "clearing the selection";
    EXPECT_EQ (external->getSettings (track)->program, -1);

    closeProject();
    EXPECT_EQ (nq::test::messageOf (external->createMidiTrack ("x")), "No project is open.");
}
