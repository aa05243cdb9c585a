/*
 * Checks a clip's view through the values it reports and the pixels it paints. A test fills a
 * ClipInfo, builds a ClipView from it with the fixture's waveform service and a fixed track
 * colour, and paints it over a known background. Expected colours are blended in the same layers
 * as the picture: background, translucent body, then note, veil or waveform. Labels, fade handles
 * and drawn texts are compared directly as well. A waveform appears some time after its view is
 * built, so the test that needs one writes a WAV file first and repaints until it shows.
 */
#include "nq/plugins/ui/Theme.h"
#include "nq/services/clips/WaveformService.h"
#include "nq/ui/lanes/ClipView.h"

#include "DrawnTexts.h"
#include "MouseGestures.h"
#include "ServicesFixture.h"
#include "nq/test/Snapshots.h"

#include "nq/test/WaitUntil.h"

namespace
{
namespace theme = nq::plugins::ui::theme;
using nq::services::ClipInfo;

const juce::Colour clipTrackColour (0xff30c56a);

class ClipViewTest : public nq::test::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // The service is built from projectService, so the base class has to set up first.
        // TearDown goes the opposite way and drops the service before the base class cleans up.
        waveforms = std::make_unique<nq::services::WaveformService> (*projectService);
    }

    void TearDown() override
    {
        waveforms.reset();
        ServicesTest::TearDown();
    }

    // By default the clip covers 10 s to 12 s. Notes are given on the same timeline, so a note at
    // 10.0 begins at the clip's left edge, not ten seconds into it.
    static ClipInfo midiInfo (double length = 2.0)
    {
        ClipInfo info;
        info.id = "1";
        info.name = "Loop";
        info.isMidi = true;
        info.start = 10.0;
        info.length = length;
        return info;
    }

    // Names sine.wav but does not write it. Tests that compare plain body pixels depend on this,
    // since a loaded waveform would cover the spots they sample.
    ClipInfo audioInfo (double length = 2.0)
    {
        auto info = midiInfo (length);
        info.isMidi = false;
        info.file = folder / "sine.wav";
        return info;
    }

    /** The view, 200 x 66 (a content area of 198 x 48 from y 17), painted over the lane's background. */
    juce::Image paint (const ClipInfo& info, bool selected = false)
    {
        nq::ui::ClipView view (*waveforms, info, clipTrackColour);
        view.setBounds (0, 0, 200, 66);
        view.setSelected (selected);
        return paintView (view);
    }

    static juce::Image paintView (nq::ui::ClipView& view)
    {
        // The clip's body is translucent, so the backdrop shows in its pixels. It has to be the
        // same backgroundInput from which the expected colours are blended.
        auto image = nq::test::makeBackdrop (view.getWidth(), view.getHeight(), theme::backgroundInput);
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        return image;
    }

    std::unique_ptr<nq::services::WaveformService> waveforms;
};

TEST_F (ClipViewTest, TheLabelShowsMuteTakeTempoLengthAndPitch)
{
    struct Case
    {
        std::function<void (ClipInfo&)> change;
        const char* label;
    };
    // In the table the space after \xb7 also ends the escape: a hex escape takes in every hex
    // digit that follows, so a digit right behind it would change the character.
    const juce::String dot = juce::String::fromUTF8 (" \xc2\xb7 ");
    // Takes count from 0 inside and from 1 in the label, so currentTake 1 of 3 reads "Take 2/3",
    // and a single take is not mentioned. Length is the inverse of speed: ratio 0.5 gives 1 / 0.5
    // = 200 %. With autoTempo the rounded tempo (99.6 becomes 100) replaces the length, even at
    // ratio 0.8. Deviations as small as 1.0005 in speed or 0.005 in pitch add nothing. The last
    // case fixes the order: mute, name, take, length, pitch.
    const Case cases[] = {
        { [] (ClipInfo&) {}, "Loop" },
        { [] (ClipInfo& c) { c.muted = true; }, "[muted] Loop" },
        { [] (ClipInfo& c) { c.numTakes = 3, c.currentTake = 1; }, "Loop\xc2\xb7 Take 2/3" },
        { [] (ClipInfo& c) { c.numTakes = 1; }, "Loop" },
        { [] (ClipInfo& c) { c.autoTempo = true, c.bpm = 99.6, c.speedRatio = 0.8; }, "Loop\xc2\xb7 Tempo 100 BPM" },
        { [] (ClipInfo& c) { c.speedRatio = 0.5; }, "Loop\xc2\xb7 200 % length" },
        { [] (ClipInfo& c) { c.speedRatio = 1.0005; }, "Loop" },
        { [] (ClipInfo& c) { c.pitchChange = -2.0f; }, "Loop\xc2\xb7 -2.0 st" },
        { [] (ClipInfo& c) { c.pitchChange = 1.5f; }, "Loop\xc2\xb7 +1.5 st" },
        { [] (ClipInfo& c) { c.pitchChange = 0.005f; }, "Loop" },
        { [] (ClipInfo& c) { c.muted = true, c.numTakes = 2, c.speedRatio = 2.0, c.pitchChange = 12.0f; },
          "[muted] Loop\xc2\xb7 Take 1/2\xc2\xb7 50 % length\xc2\xb7 +12.0 st" },
    };

    // Every case painted, one under the other, for a look.
    auto gallery = nq::test::makeBackdrop (320, 40 * (int)std::size (cases), theme::backgroundInput);
    juce::Graphics g (gallery);
    int row = 0;

    for (const auto& c : cases)
    {
        auto info = midiInfo();
        c.change (info);
        // Pitch and start shift with the row so that the gallery's clips differ: row 10 has pitch
        // 70 from 11.0 to 11.4, still inside the clip.
        info.notes.add ({ 60 + row, 10.0 + 0.1 * row, 0.4, 100 });
        nq::ui::ClipView view (*waveforms, info, clipTrackColour);
        // "\xc2\xb7 " in the table stands for the separator with its leading space.
        const auto expected = juce::String::fromUTF8 (c.label).replace (juce::String::fromUTF8 ("\xc2\xb7 "), dot);
        EXPECT_EQ (view.labelText(), expected);

        view.setBounds (0, 0, 320, 36);
        // setOrigin adds to the current origin. Without restoring the state after each case, row 2
        // would land at 40 + 80 = 120 instead of 80.
        juce::Graphics::ScopedSaveState state (g);
        // The row advances here, after the note above has used it. Clips are 36 px high at a
        // spacing of 40, which leaves a 4 px gap between them.
        g.setOrigin (0, 40 * row++);
        view.paintEntireComponent (g, false);
    }
    EXPECT_TRUE (nq::test::saveSnapshot (gallery, "ClipView_labels"));
    // Each label is written on the clip's top band at its own length: the longest reaches far right,
    // the plain name does not.
    const auto bandEnd = [&gallery] (int caseRow)
    { return juce::Rectangle<int> (200, 40 * caseRow, 110, 16).getIntersection (gallery.getBounds()); };
    // With eleven cases the last band starts at y 400. The sampled part, x 200 to 309, lies well
    // to the right of a bare "Loop", so text colour there must come from the longer label.
    EXPECT_TRUE (nq::test::hasColourNear (gallery, bandEnd ((int)std::size (cases) - 1), theme::textPrimary, 40));
    EXPECT_FALSE (nq::test::hasColourNear (gallery, bandEnd (0), theme::textPrimary, 40));
    EXPECT_TRUE (nq::test::hasColourNear (gallery, { 4, 0, 40, 16 }, theme::textPrimary, 40)) << "Loop";
}

TEST_F (ClipViewTest, MutedClipsUseTheDisabledTextColourAndOthersTheTrackColour)
{
    for (bool muted : { false, true })
    {
        SCOPED_TRACE (muted);
        auto info = midiInfo();
        info.muted = muted;
        const auto image = paint (info);
        const auto base = muted ? theme::textDisabled : clipTrackColour;
        // Muting changes both the base colour and its opacity, from 0.7 to 0.35, so the two states
        // need separate blends. The outline below keeps the track colour in both.
        const auto body = theme::backgroundInput.overlaidWith (base.withAlpha (muted ? 0.35f : 0.7f));

        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (100, 40), body))
            << image.getPixelAt (100, 40).toDisplayString (true);
        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (190, 3), base.darker (0.4f))) << "the name bar";
        EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (0, 40), clipTrackColour.brighter (0.2f))) << "the outline";
    }

    const auto selected = paint (midiInfo(), true);
    // Column 1 already belongs to the content area, so the selection colour has to reach further
    // in than the outline checked at column 0.
    EXPECT_TRUE (nq::test::nearlySame (selected.getPixelAt (1, 40), theme::textPrimary));
}

TEST_F (ClipViewTest, NotesUseAtLeastTwelveRowsAndStayVisibleWhenTiny)
{
    // A content area of 198 x 48: twelve rows of 4 px, the lowest from y 61 to 64.
    auto info = midiInfo();
    // Pitches 60 and 63 alone would need four rows; the minimum of twelve gives 48 / 12 = 4 px
    // each. A note fills three of them, so y 64 stays free. Times scale to 198 px for 2 s: 11.0 is
    // at 1 + 99 = 100, and 0.001 s would be 0.1 px without the minimum width of 2 px.
    info.notes.add ({ 60, 10.0, 0.5, 100 }); // x 1 to 50, lowest row
    info.notes.add ({ 63, 11.0, 0.001, 100 }); // x 100, 2 px wide, fourth row from the bottom
    const auto image = paint (info);
    const auto body = theme::backgroundInput.overlaidWith (clipTrackColour.withAlpha (0.7f));
    const auto note = body.overlaidWith (theme::textPrimary.withAlpha (0.85f));

    auto isNote = [&] (int x, int y) { return nq::test::nearlySame (image.getPixelAt (x, y), note); };
    EXPECT_TRUE (isNote (10, 61) && isNote (10, 63) && isNote (49, 62));
    EXPECT_FALSE (isNote (10, 60) || isNote (10, 64) || isNote (52, 62));
    EXPECT_TRUE (isNote (100, 49) && isNote (101, 51));
    EXPECT_FALSE (isNote (102, 50) || isNote (100, 53));

    // Eighty semitones in 48 px: rows under a pixel high are drawn one pixel high.
    info.notes.clear();
    info.notes.add ({ 20, 10.0, 0.5, 100 });
    info.notes.add ({ 100, 10.5, 0.5, 100 });
    const auto dense = paint (info);
    // A row is now about 0.6 px high, so the lowest note covers just a part of the pixel row at y
    // 64. Its blend is not exactly the note colour, hence the check that it is no longer plain
    // body.
    EXPECT_FALSE (nq::test::nearlySame (dense.getPixelAt (10, 64), body)) << "drawn, if in part of a pixel";
    EXPECT_TRUE (nq::test::nearlySame (dense.getPixelAt (10, 62), body));
}

TEST_F (ClipViewTest, FadeHandlesSitOnTheFadeEndsAndAudioClipsOnlyDrawThemAndTheGain)
{
    struct Case
    {
        double length, fadeIn, fadeOut;
        int inX, outX;
    };
    // Handles are 8 px wide and centred on the fade's end. For 2 s in 200 px, a fade-in of 0.5 s
    // ends at x 50, so its handle starts at 46; a fade-out of 1 s begins at 100 and gives 96. A
    // clip of length 0 has no scale to divide by, and both handles go to the left edge.
    const Case cases[] = {
        { 2.0, 0.0, 0.0, -4, 196 },
        { 2.0, 0.5, 1.0, 46, 96 },
        { 0.0, 0.5, 0.5, -4, -4 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        auto info = audioInfo (c.length);
        info.fadeIn = c.fadeIn;
        info.fadeOut = c.fadeOut;
        nq::ui::ClipView view (*waveforms, info, clipTrackColour);
        view.setBounds (0, 0, 200, 66);
        EXPECT_EQ (view.getFadeInHandle(), juce::Rectangle<int> (c.inX, 0, 8, 8));
        EXPECT_EQ (view.getFadeOutHandle(), juce::Rectangle<int> (c.outX, 0, 8, 8));
    }

    nq::ui::ClipView midi (*waveforms, midiInfo(), clipTrackColour);
    EXPECT_TRUE (midi.getFadeInHandle().isEmpty() && midi.getFadeOutHandle().isEmpty());

    auto info = audioInfo();
    info.fadeIn = 1.0; // the veil reaches from (0, 0) and (100, 0) down to (0, 66)
    auto image = paint (info);
    const auto body = theme::backgroundInput.overlaidWith (clipTrackColour.withAlpha (0.7f));
    // A point is under the veil when x / 100 + y / 66 is below 1. For (20, 30) that is 0.20 + 0.45
    // = 0.65; for (120, 30) it is over 1, which leaves plain body.
    EXPECT_TRUE (
        nq::test::nearlySame (image.getPixelAt (20, 30), body.overlaidWith (theme::backgroundBase.withAlpha (0.45f))));
    EXPECT_TRUE (nq::test::nearlySame (image.getPixelAt (120, 30), body));
    EXPECT_EQ (image.getPixelAt (98, 2), theme::textPrimary) << "the fade-in handle";
    EXPECT_EQ (image.getPixelAt (197, 6), theme::textPrimary) << "the fade-out handle";

    // The gain at the right of the name bar: "+3.0 dB" shows, 0.04 dB and MIDI clips do not.
    auto inkAtTheRight = [] (const juce::Image& painted)
    {
        // Counts pixels unlike the one at (149, 13), which serves as the bar's plain colour. The
        // range stops at x 189, before the fade-out handle that starts at 196, or the handle would
        // count as ink.
        int ink = 0;
        for (int y = 2; y < 14; ++y)
            for (int x = 150; x < 190; ++x)
                ink += painted.getPixelAt (x, y) != painted.getPixelAt (149, 13) ? 1 : 0;
        return ink;
    };
    for (auto [gain, midiClip, shows] :
         { std::tuple { 3.0f, false, true }, { -3.0f, false, true }, { 0.04f, false, false }, { 3.0f, true, false } })
    {
        SCOPED_TRACE (juce::String (gain) + (midiClip ? " MIDI" : ""));
        auto clip = midiClip ? midiInfo() : audioInfo();
        clip.gainDb = gain;
        EXPECT_EQ (inkAtTheRight (paint (clip)) > 20, shows);
    }
}

TEST_F (ClipViewTest, AudioClipsDrawTheirWaveformOnceItHasLoaded)
{
    // The tone repeats about every 12.6 samples while a pixel of the 400 px view covers 240, so
    // each column spans many full swings and the wave crosses the middle row without gaps.
    nq::test::writeWav (folder / "sine.wav", 2.0, 48000.0, 1,
                        [] (int, int i) { return 0.9f * std::sin ((float)i * 0.5f); });
    auto info = audioInfo();
    info.fadeIn = 0.3;
    info.fadeOut = 0.5;
    info.gainDb = 3.0f;
    nq::ui::ClipView view (*waveforms, info, clipTrackColour);
    view.setBounds (0, 0, 400, 80);
    ASSERT_TRUE (view.hasThumbnail());

    const auto body = theme::backgroundInput.overlaidWith (clipTrackColour.withAlpha (0.7f));
    const auto wave = body.overlaidWith (theme::backgroundBase.withAlpha (0.85f));
    auto waveformPixels = [&]
    {
        const auto image = paintView (view);
        // Row 48 is the middle of the content area at this height. Columns 150 to 249 avoid both
        // fades, which take up x 0 to 60 and 300 to 400, so no veil tints the wave colour.
        int count = 0;
        for (int x = 150; x < 250; ++x)
            count += nq::test::nearlySame (image.getPixelAt (x, 48), wave) ? 1 : 0;
        return count;
    };
    ASSERT_TRUE (nq::test::waitUntil ([&] { return waveformPixels() > 50; }));

    // Changes that keep the file keep the waveform; a MIDI clip has none.
    info.gainDb = 0.0f;
    view.setClipInfo (info);
    EXPECT_TRUE (view.hasThumbnail());
    // There is no waiting here: with the file unchanged the waveform must still be there in the
    // next paint. After the switch to MIDI and back, loading gets time again.
    EXPECT_GT (waveformPixels(), 50);
    view.setClipInfo (midiInfo());
    EXPECT_FALSE (view.hasThumbnail());
    view.setClipInfo (info);
    ASSERT_TRUE (nq::test::waitUntil ([&] { return waveformPixels() > 50; }));

    // Stretched to twice its length, the clip shows its two seconds of source across its width.
    info.length = 4.0;
    info.speedRatio = 0.5;
    view.setClipInfo (info);
    const auto stretched = paintView (view);
    // 4 s at speed 0.5 use up 2 s of source. Without the speed in the calculation the file would
    // end at x 200, and x 330 would be empty. The fade-out starts at 350, so it does not tint this
    // pixel.
    EXPECT_TRUE (nq::test::nearlySame (stretched.getPixelAt (330, 48), wave));
    EXPECT_TRUE (nq::test::nearlySame (stretched.getPixelAt (20, 48), wave));

    info.gainDb = 3.0f;
    view.setClipInfo (info);
    auto snapshot = paintView (view);
    EXPECT_TRUE (nq::test::saveSnapshot (snapshot.rescaled (800, 160), "ClipView_audio"));
    // The two pictures differ in gain alone. The compared area ends at y 15, above the waveform,
    // so a change in the wave's height cannot pass for the written gain.
    EXPECT_GT (nq::test::countChangedPixels (stretched, snapshot, { view.getWidth() - 70, 0, 66, 16 }), 10)
        << "the gain is written at the band's right";
    EXPECT_TRUE (nq::test::nearlySame (snapshot.getPixelAt (20, 48), wave)) << "over the waveform";
}

TEST_F (ClipViewTest, PreviewsChangeOnlyTheViewsCopy)
{
    auto info = audioInfo();
    nq::ui::ClipView view (*waveforms, info, clipTrackColour);
    // The arguments are start, length and offset. All the preview values are exact in binary,
    // which is why they can be compared without a tolerance.
    view.setPreviewPosition (11.0, 1.0, 0.5);
    view.setPreviewFades (0.25, 0.125);
    const auto& held = view.getClipInfo();
    EXPECT_EQ (held.start, 11.0);
    EXPECT_EQ (held.length, 1.0);
    EXPECT_EQ (held.offset, 0.5);
    EXPECT_EQ (held.fadeIn, 0.25);
    EXPECT_EQ (held.fadeOut, 0.125);
    EXPECT_EQ (info.start, 10.0);
}
TEST_F (ClipViewTest, AnAudioClipWhoseFileIsMissingSaysItIsOffline)
{
    auto info = audioInfo();
    info.file = folder / "gone.wav";
    info.offline = true;
    nq::ui::ClipView view (*waveforms, info, clipTrackColour);
    view.setBounds (0, 0, 200, 66);
    EXPECT_TRUE (nq::test::textsDrawnBy (view).contains ("Offline: audio file missing"));
    const auto offline = paintView (view);
    EXPECT_TRUE (nq::test::saveSnapshot (offline, "clip-offline"));
    EXPECT_TRUE (nq::test::hasColourNear (offline, { 0, 17, 200, 49 }, theme::record, 40))
        << "the notice is written in the clip's body";

    // The file is still gone.wav, which does not exist. The notice must vanish all the same,
    // because the view goes by the offline flag and not by a look at the disk.
    info.offline = false;
    nq::ui::ClipView present (*waveforms, info, clipTrackColour);
    present.setBounds (0, 0, 200, 66);
    EXPECT_FALSE (nq::test::textsDrawnBy (present).contains ("Offline: audio file missing"));
}
} // namespace
