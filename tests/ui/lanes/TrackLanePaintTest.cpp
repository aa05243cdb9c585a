/*
 * Checks a track lane by painting it into an image and reading single pixels, and by counting the
 * repaints it asks for. A test adds a track and its clips, puts the lane on it with showLane, then
 * drives the lane with setters, mouse gestures or service calls and looks at the result. The lane
 * runs at 100 px per second, so 1.0 s lies at x 100. Expected colours are blended from theme
 * colours in the test itself, which ties the checks to the opacities used in painting.
 */
#include "TrackLaneFixture.h"

#include "nq/plugins/ui/Theme.h"
#include "nq/services/tracks/TrackProperties.h"
#include "nq/te/model/TrackFreeze.h"

#include "MouseGestures.h"
#include "nq/test/Snapshots.h"

#include "nq/test/WaitUntil.h"

namespace
{
namespace theme = nq::plugins::ui::theme;

/** Counts the repaints asked of the component it is attached to. */
class LaneRepaintCounter : public juce::CachedComponentImage
{
public:
    int count = 0;

    void paint (juce::Graphics&) override {}
    // Returning true lets JUCE pass the repaint on as usual, so counting does not hold it up. The
    // comma expression counts first and then yields true.
    bool invalidateAll() override { return ++count, true; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, true; }
    void releaseResources() override {}
};

class TrackLanePaintTest : public nq::test::TrackLaneTest
{
protected:
    juce::Image paintLane() { return nq::test::paintComponent (*lane); }
};

TEST_F (TrackLanePaintTest, TheSameRecordingSpanTwiceRepaintsOnce)
{
    auto& track = addTrack ("A");
    showLane (track);
    // The lane owns the counter once it is attached, so this raw pointer is good only until
    // setCachedComponentImage (nullptr) deletes it at the end of the test.
    auto* counter = new LaneRepaintCounter();
    lane->setCachedComponentImage (counter);
    counter->count = 0; // attaching it repaints

    const std::pair<double, double> span { 1.0, 2.5 };
    // Going from no preview to a span counts 1, and the equal span after it must add nothing.
    lane->setRecordingPreview (span);
    lane->setRecordingPreview (span);
    EXPECT_EQ (counter->count, 1);
    // While a recording runs it is the end that moves, so a new end with the same start has to
    // count as a change.
    lane->setRecordingPreview (std::pair { 1.0, 2.6 });
    EXPECT_EQ (counter->count, 2);
    lane->setRecordingPreview (std::nullopt);
    lane->setRecordingPreview (std::nullopt);
    EXPECT_EQ (counter->count, 3);
    lane->setCachedComponentImage (nullptr);
}

TEST_F (TrackLanePaintTest, TheRecordingSpanIsFilledFromItsStartToItsEnd)
{
    auto& track = addTrack ("A");
    showLane (track);
    // Taken before there is a preview, so the fill found later at x 175 can only come from the
    // span.
    EXPECT_EQ (paintLane().getPixelAt (175, 40), theme::backgroundInput);

    lane->setRecordingPreview (std::pair { 1.0, 3.0 }); // x 100 to 300
    const auto image = paintLane();
    // overlaidWith gives the colour that results from laying the record colour at 35 % over the
    // lane background. nearlySame leaves room for rounding in that blend.
    const auto fill = theme::backgroundInput.overlaidWith (theme::record.withAlpha (0.35f));
    for (int x : { 110, 175, 290 })
        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (x, 60), fill))
            << x << " " << image.getPixelAt (x, 60).toDisplayString (true);
    // Five pixels outside either end, at 0.95 s and 3.05 s, the background must be untouched.
    EXPECT_EQ (image.getPixelAt (95, 60), theme::backgroundInput);
    EXPECT_EQ (image.getPixelAt (305, 60), theme::backgroundInput);
    EXPECT_EQ (image.getPixelAt (175, 78), theme::backgroundInput) << "4 px free at the bottom";
}

TEST_F (TrackLanePaintTest, ABakedTrackIsVeiledAndStillTakesPresses)
{
    auto& track = addTrack ("A");
    importWav (track, 1.0, 1.0);
    nq::te::setFrozen (track, true, nq::te::FreezeType::individualFreeze, nullptr);
    showLane (track);
    int presses = 0;
    lane->onPressed = [&] { ++presses; };

    const auto image = paintLane();
    // The clip covers x 100 to 200, so x 475 shows that the veil lies over the empty part of the
    // lane too.
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (475, 30),
                                       theme::backgroundInput.overlaidWith (theme::backgroundBase.withAlpha (0.45f))));
    // x 150 is inside the clip, so the press has to get through both the veil and the clip to be
    // counted.
    mouse.click ({ 150, 40 });
    EXPECT_EQ (presses, 1);
    EXPECT_TRUE (nq::test::saveSnapshot (image, "TrackLane_baked"));
}

TEST_F (TrackLanePaintTest, TakeRowsTheCompSpanAndThePencilBandArePaintedWhileDragging)
{
    auto& track = addTrack ("Vocals");
    track.state.setProperty (nq::services::trackProperties::externalMidi, true, nullptr);
    const auto id = importWav (track, 1.0, 2.0, "take1.wav"); // x 100 to 300
    const auto other = folder / "outside/take2.wav";
    nq::test::writeWav (other, 2.0);
    ASSERT_TRUE (clips->addTakeFromFile (id, other));
    ASSERT_TRUE (clips->setShowingTakes (id, true));
    showLane (track);
    // Has to be the colour the lane paints this track with, as the row and band colours below are
    // blended from it.
    const juce::Colour colour (0xff4f8cff);
    ASSERT_EQ (infoOf (track, id).currentTake, 0) << "a take from a file leaves the former audio current";

    // Rows at y 80 and 98: the current one in the track colour, the other in the panel colour.
    auto image = paintLane();
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (280, 88),
                                       theme::backgroundInput.overlaidWith (colour.withAlpha (0.35f))));
    EXPECT_EQ (image.getPixelAt (280, 106), theme::backgroundPanel);

    // Comping on the second row from 1.2 s to 1.7 s.
    mouse.press ({ 120, 105 });
    mouse.dragTo ({ 170, 105 });
    image = paintLane();
    const auto comp = theme::backgroundPanel.overlaidWith (theme::accent.withAlpha (0.6f));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (160, 112), comp));
    EXPECT_EQ (image.getPixelAt (180, 112), theme::backgroundPanel);
    // In the current take's row, a pixel under the dragged span must equal one outside it at x
    // 280.
    EXPECT_EQ (image.getPixelAt (160, 88), paintLane().getPixelAt (280, 88)) << "only on the dragged take";
    mouse.release ({ 170, 105 });

    setTool (nq::ui::Tool::draw);
    // The drag runs leftwards, so the band must cover 600 to 700 although its start is the larger
    // x: 625 is inside, 705 outside.
    mouse.press ({ 700, 40 });
    mouse.dragTo ({ 600, 40 });
    image = paintLane();
    const auto band = theme::backgroundInput.overlaidWith (colour.withAlpha (0.45f));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (625, 40), band))
        << image.getPixelAt (625, 40).toDisplayString (true);
    EXPECT_EQ (image.getPixelAt (705, 40), theme::backgroundInput);
    mouse.release ({ 600, 40 });
}

TEST_F (TrackLanePaintTest, RefreshKeepsTheViewsOfClipsThatStayAndDropsTheOthers)
{
    auto& track = addTrack ("A");
    const auto kept = importWav (track, 1.0, 1.0, "kept.wav");
    const auto dropped = importWav (track, 3.0, 1.0, "dropped.wav");
    showLane (track);
    // Kept to compare addresses after the refresh: the same pointer means the view was reused and
    // not rebuilt, which is also how its selection survives.
    auto* keptView = viewOf (kept);
    lane->setSelectedClips ({ kept });

    ASSERT_TRUE (clips->deleteClip (dropped));
    ASSERT_TRUE (clips->moveClip (kept, 5.0));
    refreshLane();
    EXPECT_EQ (viewOf (kept), keptView);
    EXPECT_TRUE (keptView->isSelected());
    // The reused view must still follow its clip: 5.0 s at 100 px per second is x 500.
    EXPECT_EQ (keptView->getX(), 500);
    EXPECT_EQ (viewOf (dropped), nullptr);
    EXPECT_EQ (lane->getNumChildComponents(), 1);
}

TEST_F (TrackLanePaintTest, SnapshotOfALaneWithItsKindsOfClips)
{
    auto& track = addTrack ("A");
    // Fixes the length of a beat at 0.5 s, so the last note, at beat 2.5, starts after 1.25 s.
    timeline->setTempoBpm (120.0);
    const auto notes = midiClip (track, 0.2, 1.6);
    for (auto [pitch, beat] :
         { std::pair { 60, 0.0 }, { 64, 0.5 }, { 67, 1.0 }, { 72, 1.5 }, { 62, 2.0 }, { 65, 2.5 } })
        ASSERT_TRUE (midiClips->addNote (notes, pitch, beat, 0.5, 100));
    const auto muted = midiClip (track, 2.0, 1.0);
    ASSERT_TRUE (clips->setClipsMuted ({ muted }, true));
    const auto wave = importWav (track, 3.2, 2.5, "one.wav", true);
    const auto take = folder / "outside/two.wav";
    nq::test::writeWav (take, 2.5);
    // The same file added twice gives three takes with the original. Take indices start at 0, so
    // current take 1 reads as "Take 2/3" in the label checked below.
    ASSERT_TRUE (clips->addTakeFromFile (wave, take));
    ASSERT_TRUE (clips->addTakeFromFile (wave, take));
    ASSERT_TRUE (clips->setCurrentTake (wave, 1));
    ASSERT_TRUE (clips->setShowingTakes (wave, true));
    ASSERT_TRUE (clips->setFades (wave, 0.4, 0.6));
    ASSERT_TRUE (clips->setGainDb (wave, 3.0f));
    const auto pitched = importWav (track, 6.0, 2.0, "three.wav", true);
    ASSERT_TRUE (clips->setPitch ({ pitched }, -2.0f));
    ASSERT_TRUE (clips->stretchClip (pitched, 3.0));
    showLane (track);
    lane->setSelectedClips ({ notes });
    lane->setRecordingPreview (std::pair { 9.2, 9.9 });

    // The sine waves load in the background; the lane is painted once they show.
    ASSERT_TRUE (nq::test::waitUntil (
        [&]
        {
            // Each poll paints afresh, as an image already taken would never change. x 700 is one
            // second into the clip that starts at 6.0 s; its two heights look alike until a
            // waveform is drawn there.
            const auto image = paintLane();
            return image.getPixelAt (700, 55) != image.getPixelAt (700, 22);
        }));
    const auto image = paintLane();
    EXPECT_TRUE (viewOf (wave)->labelText().contains (juce::String::fromUTF8 ("\xc2\xb7 Take 2/3")));
    EXPECT_TRUE (nq::test::saveSnapshot (image, "TrackLane_clips"));
}
} // namespace
