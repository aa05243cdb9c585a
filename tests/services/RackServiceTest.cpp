#include "ServicesFixture.h"

#include <nq/services/RackService.h>
#include <nq/services/TrackService.h>

using nq::services::RackService;

class RackServiceTest : public nq::test::ServicesTest
{
};

TEST_F (RackServiceTest, RackRolesAreReadFromTrackProperties)
{
    nq::services::TrackService tracks (*projectService);
    RackService racks (*projectService, tracks);

    auto& plain = addTrack ("Plain");
    auto& midi = addTrack ("Rack channel 2");
    auto& out = addTrack ("Rack 3+4");
    auto& odd = addTrack ("Odd role");
    midi.state.setProperty ("nqRack", "77", nullptr);
    midi.state.setProperty ("nqRackRole", "midi", nullptr);
    midi.state.setProperty ("nqRackChannel", 2, nullptr);
    out.state.setProperty ("nqRack", "77", nullptr);
    out.state.setProperty ("nqRackRole", "output", nullptr);
    out.state.setProperty ("nqRackOutput", 1, nullptr);
    odd.state.setProperty ("nqRack", "77", nullptr);
    odd.state.setProperty ("nqRackRole", "whatever", nullptr); // reads as an output on pair 0

    EXPECT_FALSE (racks.getRole (plain).has_value());
    const auto midiRole = racks.getRole (midi);
    ASSERT_TRUE (midiRole);
    EXPECT_TRUE (midiRole->midi);
    EXPECT_EQ (midiRole->channel, 2);
    EXPECT_EQ (midiRole->rackId, "77");
    EXPECT_FALSE (racks.getRole (odd)->midi);

    EXPECT_EQ (racks.findOutputTrack ("77", 1), &out);
    EXPECT_EQ (racks.findOutputTrack ("77", 0), &odd);
    EXPECT_EQ (racks.findOutputTrack ("78", 1), nullptr);
    EXPECT_EQ (racks.findOutputTrack ("77", 2), nullptr);

    EXPECT_EQ (RackService::pairName (0), "1+2");
    EXPECT_EQ (RackService::pairName (2), "5+6");
}
