/*
 * Exercises the sample editor's Warp mode by sending mouse gestures and button clicks to a real
 * editor and reading the outcome back from two sides: probe() tells what the editor holds and
 * shows, stored() what the audio edit service has. Markers set directly through the service reach
 * the editor only with pending messages, so those are delivered before a position is read. Undo
 * names are counted alongside, because a gesture must leave either one step or none. The two limit
 * tests at the top need no editor and check the arithmetic alone.
 */
#include "nq/plugins/ui/Theme.h"

#include "MouseGestures.h"
#include "SampleEditorFixture.h"
#include "nq/test/Snapshots.h"

#include "nq/test/WaitUntil.h"

namespace
{
using nq::dsp::warp::WarpMarker;
using nq::test::EditorPress;
using nq::ui::SampleEditor;
using nq::ui::SampleWarpMode;
namespace fixtures = nq::test::sampleFixtures;
namespace theme = nq::plugins::ui::theme;

/** The editor in Warp mode on a 2 s click track (attacks every half second from 0.25 s):
    1000 px for 2 s, 2 ms a pixel, from x 4. */
class SampleEditorWarpTest : public nq::test::SampleEditorTest
{
protected:
    // The base fixture goes first, since the import uses its services and the remaining calls its
    // editor. The clip is 2 s long, so x = 4 + 500 * seconds throughout: 0.5 s lies at 254 and 1.0
    // s at 504.
    void SetUp() override
    {
        SampleEditorTest::SetUp();
        clipId = importClip ("Clicks.wav", 2.0, fixtures::click);
        editor->setMode (SampleEditor::Mode::Warp);
        show (clipId);
    }

    // Reads the markers from the service, not from the editor, so a drag in progress does not show
    // here. An unsuccessful read comes back as an empty list: assert the size before indexing.
    std::vector<WarpMarker> stored() const
    {
        auto read = services->audioEdit.getWarpMarkers (clipId);
        return read ? *read : std::vector<WarpMarker> {};
    }

    juce::String clipId;
};

TEST (SampleEditorWarpLimits, BothNeighbouringSectionsKeepTheirStretchLimits)
{
    // Each neighbouring section holds 1 s of source and may shrink to 1/3.996 s, about 0.25 s. The
    // marker therefore stays between 0.25 s after the left neighbour and 0.25 s before the right
    // one.
    const auto limits = SampleWarpMode::warpDragLimits ({ 0.0, 0.0 }, 1.0, { 2.0, 2.0 });
    EXPECT_DOUBLE_EQ (limits.lo, 1.0 / 3.996);
    EXPECT_DOUBLE_EQ (limits.hi, 2.0 - 1.0 / 3.996);
    // The right section has only 0.1 s of source but ends at 8.0 s. A marker late enough for it
    // overstretches the 1 s on the left: even at 4.0 s the left plays 4 times as long and the
    // right 40 times. Crossed limits are how the result says that no position fits.
    const auto squeezed = SampleWarpMode::warpDragLimits ({ 0.0, 0.0 }, 1.0, { 1.1, 8.0 });
    EXPECT_GT (squeezed.lo, squeezed.hi) << "no warped time keeps both sections playable";
}

TEST (SampleEditorWarpLimits, GridOffsetFallsOnTheProjectsBeats)
{
    EXPECT_NEAR (SampleWarpMode::quantizeGridOffset (0.3, 1.0, 4.0, 0.125), 0.05,
                 1e-12); // -3.7 modulo 0.125, plus 0.125
    // The third argument is in beats and the second in seconds per beat: 0.1 * 2.0 is 0.2 s, and
    // -0.2 modulo 0.5 is 0.3, never negative.
    EXPECT_NEAR (SampleWarpMode::quantizeGridOffset (0.0, 2.0, 0.1, 0.5), 0.3, 1e-12);
    // 0.25 is exactly two steps of 0.125, so the offset wraps to 0 and not to a full step.
    EXPECT_NEAR (SampleWarpMode::quantizeGridOffset (0.25, 1.0, 0.0, 0.125), 0.0, 1e-12);
    const double beats[] { 1.0, 0.5, 0.25, 0.125, 1.0 / 3.0, 1.0 / 6.0, 1.0 / 6.0 };
    for (int i = 0; i < 7; ++i)
        EXPECT_DOUBLE_EQ (SampleWarpMode::gridBeats (i), beats[i]) << i;
}

TEST_F (SampleEditorWarpTest, DoubleClickTakesAnAttackNearerThanSevenPixels)
{
    probe().warp().getFindAttacksButton().triggerClick();
    // triggerClick only posts a message, so the loop has to run before the button's work can be
    // seen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_GE (probe().warp().getOnsets().size(), 3u);
    EXPECT_TRUE (probe().getInfoLabel().getText().contains ("Attacks found: " +
                                                            juce::String ((int)probe().warp().getOnsets().size())));
    const double attack = probe().warp().getOnsets()[1];
    const int x = editor->xForSeconds (editor->clipTimeOfSource (attack));

    // Five pixels are 10 ms here, close enough for the marker to take the attack's exact time
    // instead of the clicked one.
    EditorPress::doubleClick (*editor, { x + 5, 200 });
    ASSERT_EQ (stored().size(), 1u);
    EXPECT_DOUBLE_EQ (stored()[0].sourceSeconds, attack);
    EXPECT_DOUBLE_EQ (stored()[0].warpedSeconds, attack) << "the clip sounds the same until the marker moves";
    EXPECT_EQ (undoNames().strings.getLast(), "Warp audio");

    const double second = probe().warp().getOnsets()[2];
    const int x2 = editor->xForSeconds (editor->clipTimeOfSource (second));
    // Worked out before the click, because the new marker becomes part of the mapping between clip
    // and source time.
    const double clicked = editor->sourceOfClipTime (editor->secondsAtX (x2 - 7));
    // Seven pixels is the first distance that no longer snaps, so the marker keeps the clicked
    // time.
    EditorPress::doubleClick (*editor, { x2 - 7, 200 });
    ASSERT_EQ (stored().size(), 2u);
    EXPECT_NEAR (stored()[1].sourceSeconds, clicked, 1e-9);
    EXPECT_NE (stored()[1].sourceSeconds, second);

    // A double-click on a marker removes it.
    EditorPress::doubleClick (*editor, { x + 2, 200 });
    ASSERT_EQ (stored().size(), 1u);
    EXPECT_NEAR (stored()[0].sourceSeconds, clicked, 1e-9);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (SampleEditorWarpTest, APressTakesTheNearerMarkerAndTheEarlierOfTwoEquallyNear)
{
    // 8 ms apart makes 4 px, so the two grab areas overlap and the distance has to decide.
    ASSERT_TRUE (services->audioEdit.setWarpMarkers (clipId, { { 0.5, 0.5 }, { 0.508, 0.508 }, { 2.0, 2.0 } }));
    nq::test::deliverPendingMessages();
    ASSERT_EQ (probe().warp().markerX (0), 254);
    ASSERT_EQ (probe().warp().markerX (1), 258);
    EXPECT_EQ (probe().warp().markerAt (255), 0);
    // 256 is 2 px from both markers, and the tie goes to the lower index.
    EXPECT_EQ (probe().warp().markerAt (256), 0);
    EXPECT_EQ (probe().warp().markerAt (257), 1);
    EXPECT_EQ (probe().warp().markerAt (263), 1);
    EXPECT_EQ (probe().warp().markerAt (264), -1) << "6 px away is too far";
    // The pair at 2.0 s closes the clip and is no marker of its own, so index 2 is past the end
    // and gives -1.
    EXPECT_EQ (probe().warp().markerX (2), -1);
}

TEST_F (SampleEditorWarpTest, DraggedMarkerStopsAtTheStretchLimitsAndIsWrittenOnRelease)
{
    ASSERT_TRUE (services->audioEdit.setWarpMarkers (clipId, { { 1.0, 1.0 }, { 2.0, 2.0 } }));
    nq::test::deliverPendingMessages();
    ASSERT_EQ (probe().warp().getMarkers().size(), 1u);
    const int x = probe().warp().markerX (0);
    EXPECT_EQ (x, 504);

    struct Case
    {
        int toX;
        double warped;
    };
    // The first two targets are the clip's ends, 2.0 s and 0.0 s, and are held at about 1.75 s and
    // 0.25 s. The third lies within the limits: (754 - 4) / 500 is 1.5 s.
    const Case cases[] { { 1004, 2.0 - 1.0 / 3.996 }, { 4, 1.0 / 3.996 }, { 754, 1.5 } };
    double from = 1.0;
    for (const auto& c : cases)
    {
        const auto steps = undoNames().size();
        // The press is 2 px off the marker, yet the last case expects 1.5 s exactly: the marker
        // goes to the pointer and does not keep that offset.
        EditorPress press (*editor, { probe().warp().markerX (0) + 2, 200 });
        press.dragTo ({ c.toX, 200 });
        EXPECT_DOUBLE_EQ (stored()[0].warpedSeconds, from) << "nothing is written during the drag";
        press.release();
        ASSERT_EQ (stored().size(), 1u);
        EXPECT_NEAR (stored()[0].warpedSeconds, c.warped, 1e-9) << c.toX;
        EXPECT_DOUBLE_EQ (stored()[0].sourceSeconds, 1.0);
        EXPECT_EQ (undoNames().size(), steps + 1);
        // The next drag starts where this one ended, so its unchanged value during the drag is
        // this result.
        from = stored()[0].warpedSeconds;
    }

    // A press without movement writes nothing.
    const auto steps = undoNames().size();
    EditorPress (*editor, { probe().warp().markerX (0), 200 }).release();
    EXPECT_EQ (undoNames().size(), steps);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (SampleEditorWarpTest, RightClickRemovesAMarkerAndRemoveWarpIsOneStep)
{
    ASSERT_TRUE (services->audioEdit.setWarpMarkers (clipId, { { 0.5, 0.6 }, { 1.0, 1.1 }, { 2.0, 2.0 } }));
    nq::test::deliverPendingMessages();
    ASSERT_EQ (probe().warp().getMarkers().size(), 2u);
    EXPECT_TRUE (probe().warp().getRemoveWarpButton().isEnabled());

    auto steps = undoNames().size();
    // x 200 is about 0.39 s, far from the markers at 0.6 s and 1.1 s. The last argument makes it a
    // right-click.
    EditorPress (*editor, { 200, 200 }, {}, true).release();
    EXPECT_EQ (undoNames().size(), steps) << "beside all markers a right-click does nothing";
    EditorPress (*editor, { probe().warp().markerX (0) + 3, 200 }, {}, true).release();
    ASSERT_EQ (stored().size(), 1u);
    EXPECT_DOUBLE_EQ (stored()[0].sourceSeconds, 1.0);
    EXPECT_EQ (undoNames().size(), steps + 1);

    ASSERT_TRUE (services->audioEdit.setWarpMarkers (clipId, { { 0.5, 0.6 }, { 1.0, 1.1 }, { 2.0, 2.0 } }));
    nq::test::deliverPendingMessages();
    // Counted again after the markers are put back, so that only the button's own step is
    // measured.
    steps = undoNames().size();
    probe().warp().getRemoveWarpButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (undoNames().size(), steps + 1);
    EXPECT_EQ (undoNames().strings.getLast(), "Remove warp");
    EXPECT_TRUE (stored().empty());
    EXPECT_TRUE (probe().getInfoLabel().getText().contains ("Warp markers: 0"));
    EXPECT_FALSE (probe().warp().getRemoveWarpButton().isEnabled());
}

TEST_F (SampleEditorWarpTest, QuantizeWritesMarkersAndShowsTheAttacks)
{
    // At 120 BPM a beat lasts 0.5 s, and grid index 1 is half a beat. Tempo and grid must be set
    // before the click that quantizes.
    services->timeline.setTempoBpm (120.0);
    probe().warp().getGridBox().setSelectedItemIndex (1, juce::dontSendNotification); // eighths: 0.25 s
    probe().warp().getQuantizeButton().triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (undoNames().strings.getLast(), "Warp audio");
    // Without this check the loop below would pass on an empty list.
    EXPECT_FALSE (probe().warp().getMarkers().empty());
    EXPECT_FALSE (probe().warp().getOnsets().empty());
    // A marker at 0.75 s is 3 steps and passes; one at 0.76 s rounds to the same 3 steps, is 0.01
    // s off and fails.
    for (const auto& marker : probe().warp().getMarkers())
        EXPECT_NEAR (marker.warpedSeconds, std::round (marker.warpedSeconds / 0.25) * 0.25, 1e-6)
            << marker.sourceSeconds << " pulled onto the grid";
}

TEST_F (SampleEditorWarpTest, StretchLabelsOnlyOnWideSectionsColouredByStretch)
{
    // Sections: 0..1 s unstretched (500 px), 1..1.02 s squeezed (narrow), 1.02..2 s stretched.
    ASSERT_TRUE (services->audioEdit.setWarpMarkers (clipId, { { 1.0, 1.0 }, { 1.02, 1.01 }, { 2.0, 2.0 } }));
    nq::test::deliverPendingMessages();
    ASSERT_EQ (probe().warp().getMarkers().size(), 2u);
    const auto area = editor->waveformArea();
    juce::Image image;
    // The thumbnail loads in the background: wait until the first click (0.25 s, x 129) is drawn.
    ASSERT_TRUE (nq::test::waitUntil (
        [&]
        {
            // Kept outside the lambda: the last painting, the one with the waveform in it, is what
            // the pixel checks below read.
            image = nq::test::paintComponent (*editor);
            return nq::test::hasColourNear (image, { area.getX() + 110, area.getCentreY() - 30, 30, 20 },
                                            theme::accent);
        }));
    EXPECT_TRUE (nq::test::saveSnapshot (image, "SampleEditorWarp"));

    // The most orange pixel of a label band between two x positions.
    auto orangeIn = [&] (int x1, int x2)
    {
        // Red minus blue is near 0 for grey text and large for orange, so it tells the label
        // colours apart whatever their brightness.
        float most = 0.0f;
        for (int x = x1; x < x2; ++x)
            for (int y = area.getY() + 12; y < area.getY() + 24; ++y)
            {
                const auto c = image.getPixelAt (x, y);
                most = std::max (most, c.getFloatRed() - c.getFloatBlue());
            }
        return most;
    };
    auto anyTextIn = [&] (int x1, int x2)
    {
        for (int x = x1; x < x2; ++x)
            for (int y = area.getY() + 12; y < area.getY() + 24; ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                    return true;
        return false;
    };
    // The labels are looked for around the middle of their sections: 0 to 500 px has its middle at
    // 250, and 505 to 1000 px at about 752. The last section turns 0.98 s into 0.99 s, so even 1 %
    // of stretch must change the colour.
    EXPECT_TRUE (anyTextIn (area.getX() + 200, area.getX() + 300)) << "100 % over the first section";
    EXPECT_LT (orangeIn (area.getX() + 200, area.getX() + 300), 0.1f) << "unstretched: textSecondary";
    EXPECT_GT (orangeIn (area.getX() + 700, area.getX() + 800), 0.4f) << "stretched: solo";
}
} // namespace
