/*
 * Checks against a JACK device that its channels turn up as track inputs and as studio ports, and
 * that a pair found among the ports can be assigned to a track. The id found in the port list is
 * the one the track service takes and later reports back, so the tests go from listing to
 * assigning to reading.
 */
#include "JackServicesTest.h"

#include "nq/services/tracks/TrackService.h"
#include "nq/te/devices/InputDevice.h"

using nq::services::TrackService;

/** Inputs, outputs and studio ports of a real JACK device (the dummy backend's four and four). */
class TrackRoutingJackTest : public nq::test::JackServicesTest
{
protected:
    void SetUp() override
    {
        nq::test::JackServicesTest::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so it has to be asked for
        // here before building on the project.
        if (!HasFatalFailure())
            tracks = std::make_unique<TrackService> (*projectService);
    }
    void TearDown() override
    {
        tracks.reset();
        nq::test::JackServicesTest::TearDown();
    }

    // The auto parameter makes this a template that takes any list whose items have a name.
    static juce::StringArray names (const auto& infos)
    {
        juce::StringArray out;
        for (auto& i : infos)
            out.add (i.name);
        return out;
    }

    std::unique_ptr<TrackService> tracks;
};

TEST_F (TrackRoutingJackTest, TheDevicesChannelsAreOfferedAsInputsAndListedAsPorts)
{
    auto& stereo = **tracks->createAudioTrack ("Stereo", 2);
    auto& mono = **tracks->createAudioTrack ("Mono", 1);
    const auto stereoNames = names (tracks->getAvailableAudioInputs (stereo));
    EXPECT_TRUE (stereoNames.contains ("Input 1+2")) << stereoNames.joinIntoString (", ");
    EXPECT_TRUE (stereoNames.contains ("Input 3+4")) << stereoNames.joinIntoString (", ");
    for (auto& input : tracks->getAvailableAudioInputs (mono))
        EXPECT_EQ (input.channels, 1) << input.name;

    // The pair's id is looked up by its visible name, not assumed.
    juce::String pairId;
    int inputs = 0, outputs = 0;
    for (auto& port : tracks->getStudioPorts())
    {
        (port.isInput ? inputs : outputs) += 1;
        if (port.isInput && port.name == "Input 3+4")
            pairId = port.id;
    }
    EXPECT_GT (inputs, 0);
    EXPECT_GT (outputs, 0);
    ASSERT_TRUE (pairId.isNotEmpty());

    ASSERT_TRUE (tracks->setAudioInput (stereo, pairId)) << "a real device's pair feeds the track";
    EXPECT_EQ (tracks->getAudioInputId (stereo), pairId);
    EXPECT_EQ (tracks->getTrackInfo (stereo).inputId, pairId);
}
