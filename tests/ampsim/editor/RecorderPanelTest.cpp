/*
 * Checks a tape recorder's strip by working its panel and feeding sample blocks to the recorder by
 * hand, with no audio device. A fixture joins the panel to a prepared processor's recorder and
 * metronome and replaces its dialogs with lists of texts. Tests start takes through the panel,
 * push samples through play(), then read the recorder's state or call refresh() so that the panel
 * catches up. At 48 kHz and 120 bpm in 4/4 a bar lasts 2 s, or 96000 samples, and the loop and
 * count-in numbers build on that.
 */
#include "EditorTestSupport.h"

#include "nq/ampsim/editor/RecorderPanel.h"
#include "nq/test/ScratchFolder.h"

#include "nq/test/Snapshots.h"

#include <gtest/gtest.h>

namespace recorderpaneltest
{
using namespace nq::ampsim;
using editortest::mouseAt;

/** The processor's recorder and metronome at 48 kHz, 120 bpm in 4/4, under an open strip. */
struct Strip : editortest::PreparedRig
{
    Strip()
    {
        panel.setSize (900, RecorderPanel::openHeight);
        panel.setOpen (true);
        panel.dialogs.tell = [this] (const juce::String& text) { told.add (text); };
        // The answer is given inside the call, so a save that asks is finished or dropped by the
        // time saveChosenFile() returns. Set `replace` before that call.
        panel.dialogs.ask = [this] (const juce::String& question, std::function<void (bool)> answer)
        {
            asked.add (question);
            answer (replace);
        };
    }

    TapeRecorder& recorder() { return processor.getRecorder(); }

    /** Runs the recorder over `samples` of a steady signal. */
    void play (int samples, float level = 0.5f)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        // Splits the signal into blocks of 256, the size the processor was prepared with, and a
        // shorter last one: 600 samples run as 256, 256 and 88. setSize() keeps no content, so
        // each block is filled again.
        for (int done = 0; done < samples; done += 256)
        {
            const int n = std::min (256, samples - done);
            buffer.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, n);
            recorder().process (buffer);
        }
    }

    /** A take of `seconds` on the tape, recorded through the strip without a count-in. */
    void take (int tape, double seconds)
    {
        // With a count-in the first 192000 samples would not be recorded, and a short take would
        // leave the tape empty.
        panel.setCountIn (false);
        panel.startRecording (tape);
        play (juce::roundToInt (seconds * 48000.0));
        // Stopping goes straight to the recorder, so tests call refresh() before they look at what
        // the panel made of the take.
        recorder().stop();
    }

    // Bars count from 0 and may be fractional: 4.5 is the middle of the fifth bar. The result
    // holds only while the strip's width and the seconds in view stay the same.
    int xOfBar (double bar)
    {
        const auto strip = panel.loopStripBounds();
        return strip.getX() + juce::roundToInt (bar * panel.barSeconds() / panel.viewSeconds() * strip.getWidth());
    }

    // Both references come from the base class's processor, which is built before this member and
    // destroyed after it.
    RecorderPanel panel { processor.getRecorder(), processor.getMetronome() };
    juce::StringArray told, asked;
    bool replace = false;
};

TEST (RecorderPanel, CountsInTwoBarsBeforeRecordingAndPunchesOutOnItsOwnButton)
{
    Strip s;
    s.panel.startRecording (0);
    EXPECT_EQ (s.recorder().getState(), TapeRecorder::countingIn);
    EXPECT_EQ (s.panel.getTimeLabel().getText(), "Count-in");
    // Ends one block short of the count-in, and the 512 samples after it cross the boundary: 2
    // bars × 4 beats × 24000 samples are 192000.
    s.play (192000 - 256);
    EXPECT_EQ (s.recorder().getState(), TapeRecorder::countingIn) << "two bars at 120 bpm are 192000 samples";
    s.play (512);
    EXPECT_EQ (s.recorder().getState(), TapeRecorder::recording);
    EXPECT_TRUE (s.panel.getTrack (0).recordButton.getToggleState());

    // Tape A's button ends the take; tape B's starts a new one on B.
    s.panel.pressKey (0);
    EXPECT_EQ (s.recorder().getState(), TapeRecorder::playing);
    s.panel.setCountIn (false);
    s.panel.pressKey (1);
    s.play (256);
    EXPECT_EQ (s.recorder().getState(), TapeRecorder::recording);
    EXPECT_EQ (s.recorder().getRecordTrack(), 1);
}

TEST (RecorderPanel, DragsAndClearsTheLoopInWholeBars)
{
    Strip s;
    // Turned off first, so that the drag itself is shown to switch the loop on.
    s.recorder().setLoopEnabled (false);
    const int y = s.panel.loopStripBounds().getCentreY();
    // From the bar labelled 5 (index 4) to the one labelled 2 (index 1).
    s.panel.mouseDown (mouseAt (s.panel, { (float)s.xOfBar (4.5), (float)y }));
    s.panel.mouseDrag (mouseAt (s.panel, { (float)s.xOfBar (1.5), (float)y }));
    // The drag runs backwards, yet start stays below end and both touched bars belong to the
    // region: index 1 begins at 96000 and index 4 ends at 480000.
    EXPECT_EQ (s.recorder().getLoopStart(), 1 * 96000);
    EXPECT_EQ (s.recorder().getLoopEnd(), 5 * 96000);
    EXPECT_TRUE (s.recorder().isLoopEnabled());

    auto image = editortest::paintImage (s.panel);
    nq::test::saveSnapshot (image, "recorder-strip-loop");
    const auto inLoop = image.getPixelAt (s.xOfBar (3.5), y);
    const auto outside = image.getPixelAt (s.xOfBar (6.5), y);
    EXPECT_GT (inLoop.getBlue(), outside.getBlue() + 40);

    s.panel.mouseDoubleClick (mouseAt (s.panel, { (float)s.xOfBar (2.5), (float)y }));
    EXPECT_EQ (s.recorder().getLoopEnd(), 0);
    EXPECT_TRUE (s.recorder().isLoopEnabled()) << "only the region goes";

    // Outside the strip's hit area a press changes nothing.
    s.panel.mouseDown (mouseAt (s.panel, { (float)s.xOfBar (2.5), (float)(y + 20) }));
    EXPECT_EQ (s.recorder().getLoopEnd(), 0);
}

TEST (RecorderPanel, AFreshTakeWithLoopOnAndNoRegionLoopsItsWholeBars)
{
    struct Case
    {
        double seconds;
        bool regionBefore;
        int loopEnd;
    };
    // 5 s are 2.5 bars of 2 s: ties go to the even count; a short take still loops one bar.
    const Case cases[] = {
        { 5.0, false, 2 * 96000 }, { 7.2, false, 4 * 96000 }, { 0.3, false, 96000 }, { 5.0, true, 3 * 96000 }
    };
    // 7.2 s are 3.6 bars and give 4; 0.3 s round to 0 bars and are raised to 1. In the last case
    // the 3 bars set beforehand stay, although the take alone would give 2.
    for (const auto& c : cases)
    {
        Strip s;
        if (c.regionBefore)
            s.panel.setLoopBars (0, 3);
        s.take (0, c.seconds);
        s.panel.refresh();
        EXPECT_EQ (s.recorder().getLoopStart(), 0) << c.seconds;
        EXPECT_EQ (s.recorder().getLoopEnd(), c.loopEnd) << c.seconds;
    }
}

TEST (RecorderPanel, ShowsTheHostsTempoAndSignatureWhileTheDawLeads)
{
    Strip s;
    auto& metronome = s.processor.getMetronome();
    metronome.hostTimeInUse.store (true);
    // The host's values are written straight into the metronome's atomics. The slider shows 97.6
    // as 98, and 3/4 is the entry with ID 2 in the signature box.
    metronome.currentTempo.store (97.6);
    metronome.currentBeatsPerBar.store (3);
    metronome.currentBeatUnit.store (4);
    s.panel.refresh();
    EXPECT_EQ (s.panel.getTempoSlider().getValue(), 98.0);
    EXPECT_EQ (s.panel.getSignatureBox().getSelectedId(), 2);
    EXPECT_FALSE (s.panel.getTempoSlider().isEnabled());
    EXPECT_FALSE (s.panel.getSignatureBox().isEnabled());
    EXPECT_TRUE (s.panel.getDawLabel().isVisible());
    EXPECT_EQ (s.panel.getDawLabel().getText(), "DAW");

    metronome.hostTimeInUse.store (false);
    s.panel.refresh();
    // The slider goes back to `tempo`, a separate value, while `currentTempo` still holds 97.6.
    EXPECT_EQ (s.panel.getTempoSlider().getValue(), metronome.tempo.load());
    EXPECT_TRUE (s.panel.getTempoSlider().isEnabled());
    EXPECT_FALSE (s.panel.getDawLabel().isVisible());
}

TEST (RecorderPanel, WritesTimesAndTapeNames)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    // Seconds are cut, not rounded, so 9.99 gives 0:09 and 65.7 gives 1:05. Negative times count
    // as 0.
    for (const auto& c :
         { Case { 65.7, "1:05" }, Case { -3.0, "0:00" }, Case { 600.0, "10:00" }, Case { 9.99, "0:09" } })
        EXPECT_EQ (RecorderPanel::timeText (c.seconds), c.text);
    EXPECT_EQ (RecorderPanel::tapeFileName (0), "Brasko Tape A.wav");
    EXPECT_EQ (RecorderPanel::tapeFileName (1), "Brasko Tape B.wav");
}

TEST (RecorderPanel, SavingReportsAFailedWriteAndAsksBeforeReplacingARenamedFile)
{
    Strip s;
    s.take (1, 1.0);
    nq::test::ScratchFolder folder ("tapes");

    // A target whose folder is a regular file cannot be written: the user is told, the tape stays.
    const auto blocker = folder / "not-a-folder";
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    s.panel.saveChosenFile (1, blocker.getChildFile ("take.wav"));
    ASSERT_EQ (s.told.size(), 1);
    EXPECT_EQ (s.told[0], "The tape could not be saved: " + blocker.getChildFile ("take.wav").getFullPathName());
    EXPECT_TRUE (s.recorder().hasAudio (1));

    // Cancelling does nothing.
    s.panel.saveChosenFile (1, {});
    EXPECT_EQ (s.told.size(), 1);
    EXPECT_TRUE (s.asked.isEmpty());

    // "take.aiff" becomes "take.wav", which exists: asked first, kept on no, replaced on yes.
    const auto existing = folder / "take.wav";
    ASSERT_TRUE (existing.replaceWithText ("keep me"));
    s.panel.saveChosenFile (1, folder / "take.aiff");
    EXPECT_EQ (s.asked.size(), 1);
    EXPECT_EQ (existing.loadFileAsString(), "keep me");
    s.replace = true;
    s.panel.saveChosenFile (1, folder / "take.aiff");
    EXPECT_EQ (s.asked.size(), 2);
    // One second of 24-bit stereo is 48000 × 2 × 3 = 288000 bytes of samples, so a size above
    // 48000 cannot be the old 7-byte text.
    EXPECT_GT (existing.getSize(), 48000);

    // A name without extension that hits nothing is written without a question, as 24-bit stereo.
    s.panel.saveChosenFile (1, folder / "second");
    EXPECT_EQ (s.asked.size(), 2);
    EXPECT_EQ (s.told.size(), 1);
    juce::ChildProcess soxi;
    // Reads the file's format with SoX's soxi, which must be installed where the test runs: -b
    // prints the bits per sample, -c the channels.
    ASSERT_TRUE (soxi.start (juce::StringArray { "soxi", "-b", (folder / "second.wav").getFullPathName() }));
    EXPECT_EQ (soxi.readAllProcessOutput().trim(), "24");
    ASSERT_TRUE (soxi.start (juce::StringArray { "soxi", "-c", (folder / "second.wav").getFullPathName() }));
    EXPECT_EQ (soxi.readAllProcessOutput().trim(), "2");
}

TEST (RecorderPanel, OpenStripShowsBothTapesWithTheirWaveforms)
{
    Strip s;
    s.take (0, 6.0);
    s.panel.refresh();
    for (int i = 0; i < 8; ++i)
        s.panel.refresh();
    const auto image = editortest::paintImage (s.panel);
    nq::test::saveSnapshot (image, "recorder-strip");
    const auto a = s.panel.overviewBounds (0);
    // Tape A's waveform in blue over its first seconds; tape B is empty.
    const auto wave = image.getPixelAt (a.getX() + 4, a.getCentreY());
    // The signal is steady, so one column near the start can stand for the whole waveform.
    EXPECT_GT (wave.getBlue(), 150);
    const auto b = s.panel.overviewBounds (1);
    EXPECT_LT (image.getPixelAt (b.getRight() - 4, b.getCentreY()).getBlue(), 60);
    s.panel.setOpen (false);
    EXPECT_FALSE (s.panel.getTrack (0).saveButton.isVisible());
}
} // namespace recorderpaneltest
