#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/test/WaitUntil.h"
#include "nq/ui/mixer/MixConsole.h"

#include "ConsoleTestSupport.h"
#include "JackServicesTest.h"
#include "MapsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
/** The console on the desktop while the transport plays on a running JACK device. */
class MixConsoleJackTest : public nq::test::MixerViewsTest<nq::test::JackServicesTest>
{
};

TEST_F (MixConsoleJackTest, MetersAndGainReductionMoveWhileThePlaybackRuns)
{
    auto& track = addTrack ("Drums");
    const auto clip = folder / "loud.wav";
    nq::test::writeWav (clip, 4.0, 48000.0, 1, [] (int, int i) { return 0.5f * (float)std::sin (i * 0.05); });
    track.insertWaveClip ("loud", clip, nq::te::ClipPosition { { 0.0, 4.0 }, 0.0 }, false);
    insert (track, builtIn ("NQ Compressor")); // its default threshold lies below the clip's level
    nq::test::deliverPendingMessages();

    nq::ui::MixConsole console (*projectService, *tracks, *mixer, *plugins, *sends);
    console.setSize (400, 420);
    nq::test::MapsWindow window (console); // showing, so that the strips' own timers poll
    ASSERT_EQ (console.getNumStrips(), 1);
    EXPECT_EQ (console.getStrip (0).getLevelMeter().getChannel (0).level, -100.0f);
    // any later notification may rebuild the strips: each look takes the strip afresh
    const auto strip = [&console]() -> nq::ui::ChannelStrip& { return console.getStrip (0); };

    transport->play();
    ASSERT_TRUE (transport->isPlaying());
    EXPECT_TRUE (nq::test::waitUntil ([&] { return strip().getLevelMeter().getChannel (0).level > -100.0f; }));
    EXPECT_TRUE (nq::test::waitUntil ([&] { return console.getMasterMeter().getChannel (1).level > -100.0f; }));
    EXPECT_TRUE (nq::test::waitUntil (
        [&]
        {
            const auto reduction = strip().getInsertSlot (0).getMeterDb();
            return reduction.has_value() && *reduction < -0.5f;
        }))
        << "reduction " << strip().getInsertSlot (0).getMeterDb().value_or (99.0f);
    transport->stop();
}
} // namespace
