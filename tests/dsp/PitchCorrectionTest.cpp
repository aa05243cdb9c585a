/*
 * Follows a pitch edit from analysis to resynthesis: audio becomes a curve of one frequency per
 * frame, the curve is cut into notes, edits on the notes become correction ratios per frame, and
 * these drive the overlap-add shift of the audio. The frame index ties the steps together, so
 * notes and correction arrays refer to positions in the same curve. A frequency of 0 marks an
 * unvoiced frame throughout. Most tests build curves by hand so that each step can be checked
 * alone, without errors from the analysis.
 */
#include "nq/dsp/pitch/CorrectionCurve.h"
#include "nq/dsp/pitch/NoteSegmentation.h"
#include "nq/dsp/pitch/PitchCurve.h"
#include "nq/dsp/pitch/Psola.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace nq::dsp::pitch;

namespace
{
// Semitones follow MIDI numbering: 69 is 440 Hz, and 57, an octave lower, is 220 Hz.
float hzOf (float semitones) { return 440.0f * std::pow (2.0f, (semitones - 69.0f) / 12.0f); }

// Builds a curve with a 5 ms hop directly from semitones. Zero or a negative entry becomes an
// unvoiced frame, so 0 cannot be used as a pitch in these tests.
PitchCurve curveOf (const std::vector<float>& semitones)
{
    PitchCurve c;
    c.hopSeconds = 0.005;
    for (const float s : semitones)
        c.frequencies.push_back (s > 0.0f ? hzOf (s) : 0.0f);
    return c;
}

std::vector<float> tone (double hz, double rate, double seconds)
{
    std::vector<float> x (static_cast<std::size_t> (rate * seconds));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * static_cast<double> (i) / rate));
    return x;
}
} // namespace

TEST (AnalysePitch, SteadyToneGivesItsSemitoneOnEveryAnalysedFrame)
{
    const auto x = tone (220.0, 48000.0, 1.0);
    // The frame count shows that analysis runs at half the input rate: one second leaves 24000
    // samples, and a 5 ms hop is 120 of them.
    const auto curve = analysePitch (x, 48000.0, PitchAnalysisOptions {});
    EXPECT_EQ (curve.hopSeconds, 0.005);
    ASSERT_EQ (curve.frequencies.size(), 200u); // 24000 / 120
    std::size_t voiced = 0;
    for (std::size_t k = 0; k < curve.frequencies.size(); ++k)
        if (curve.frequencies[k] > 0.0f)
        {
            ++voiced;
            EXPECT_NEAR (curve.semitones (k), 57.0f, 0.05f) << k;
        }
    // Up to 19 of the 200 frames may stay unvoiced, but the voiced ones must all be right, and
    // together they must still form a single note.
    EXPECT_GT (voiced, 180u);
    const auto notes = segmentNotes (curve, SegmentationOptions {});
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_NEAR (notes[0].medianPitch, 57.0f, 0.05f);
}

TEST (AnalysePitch, EmptyShortOrRateless)
{
    const PitchAnalysisOptions options;
    EXPECT_TRUE (analysePitch ({}, 48000.0, options).frequencies.empty());
    const auto x = tone (220.0, 48000.0, 0.1);
    // A sample rate of zero gives an empty curve, the same result as no audio.
    EXPECT_TRUE (analysePitch (x, 0.0, options).frequencies.empty());
    // 30 ms is about 1440 samples, or 720 at the halved rate. Unlike empty input this still yields
    // frames, but each is unvoiced, and so no note comes out.
    const auto shortTone = tone (220.0, 48000.0, 0.03); // shorter than the 1000-sample window
    const auto curve = analysePitch (shortTone, 48000.0, options);
    EXPECT_FALSE (curve.frequencies.empty());
    for (const float f : curve.frequencies)
        EXPECT_EQ (f, 0.0f);
    EXPECT_TRUE (segmentNotes (curve, SegmentationOptions {}).empty());
}

TEST (PitchCurve, SemitonesOfFramesAndMedian)
{
    const auto curve = curveOf ({ 60.0f, 61.0f, 0.0f, 63.0f, 62.0f });
    EXPECT_NEAR (curve.semitones (0), 60.0f, 1.0e-4f);
    // An unvoiced frame and an index past the end both return 0, so a caller cannot tell them
    // apart by this value.
    EXPECT_EQ (curve.semitones (2), 0.0f);
    EXPECT_EQ (curve.semitones (99), 0.0f);
    const auto voiced = curveOf ({ 60.0f, 61.0f, 62.0f, 63.0f });
    // For an even count the upper of the two middle values is taken: 62 out of 60, 61, 62, 63, not
    // the average 61.5. The end frame is exclusive, so the range from 2 to 2 is empty and gives 0.
    EXPECT_NEAR (medianSemitones (voiced, 0, 4), 62.0f, 1.0e-4f);
    EXPECT_EQ (medianSemitones (voiced, 2, 2), 0.0f);
}

TEST (SegmentNotes, GlideCutsAfterSevenDepartingFrames)
{
    struct Case
    {
        std::size_t departing;
        std::size_t notes;
        std::size_t cut;
    };
    // Seven departing frames last 35 ms at the 5 ms hop. The cut is set back to frame 20, where
    // the departure began, not to the frame that confirmed it. Six frames that return to 60 leave
    // one note, and the cut of that case is not compared.
    for (const auto c : { Case { 7, 2, 20 }, Case { 6, 1, 0 } })
    {
        std::vector<float> s (40, 60.0f);
        for (std::size_t i = 20; i < 20 + c.departing; ++i)
            s[i] = 62.0f;
        // Holding 62 to the end makes the second note 20 frames long, above the 12 frames that a
        // run needs to count as a note.
        if (c.departing == 7)
            for (std::size_t i = 27; i < 40; ++i)
                s[i] = 62.0f;
        const auto notes = segmentNotes (curveOf (s), SegmentationOptions {});
        ASSERT_EQ (notes.size(), c.notes) << c.departing;
        if (c.notes == 2)
        {
            EXPECT_EQ (notes[0].endFrame, c.cut);
            EXPECT_EQ (notes[1].startFrame, c.cut);
            EXPECT_NEAR (notes[1].medianPitch, 62.0f, 1.0e-4f);
        }
    }
}

TEST (SegmentNotes, ShortRunsVanishAndShortNotesMerge)
{
    // The limit lies between 11 and 12 frames, which is 60 ms at the 5 ms hop.
    EXPECT_TRUE (segmentNotes (curveOf (std::vector<float> (11, 60.0f)), SegmentationOptions {}).empty());
    EXPECT_EQ (segmentNotes (curveOf (std::vector<float> (12, 60.0f)), SegmentationOptions {}).size(), 1u);
    // 8 frames at 64 then 30 at 60: the short first note joins the next one.
    std::vector<float> s (8, 64.0f);
    // Eight frames are too few to stand alone, yet they are not lost: the merged note covers all 8
    // + 30 frames, and its exclusive end is 38.
    s.insert (s.end(), 30, 60.0f);
    const auto notes = segmentNotes (curveOf (s), SegmentationOptions {});
    ASSERT_EQ (notes.size(), 1u);
    EXPECT_EQ (notes[0].startFrame, 0u);
    EXPECT_EQ (notes[0].endFrame, 38u);
}

TEST (ComputeCorrection, NoNotesChangesNothing)
{
    const auto curve = curveOf ({ 60.0f, 60.2f, 0.0f, 61.0f });
    // The last argument is the smoothing time in seconds. Without notes each ratio is 1, the
    // neutral value, and the arrays still have one entry for each frame of the curve.
    const auto correction = computeCorrection (curve, {}, {}, 0.03);
    for (std::size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (correction.pitchRatio[k], 1.0f);
        EXPECT_EQ (correction.formantRatio[k], 1.0f);
        EXPECT_EQ (correction.gainFactor[k], 1.0f);
    }
    const auto corrected = correctedSemitones (curve, correction);
    EXPECT_NEAR (corrected[1], curve.semitones (1), 1.0e-5f);
    EXPECT_EQ (corrected[2], 0.0f);
    const auto empty = computeCorrection (PitchCurve {}, {}, {}, 0.03);
    EXPECT_TRUE (empty.pitchRatio.empty() && empty.formantRatio.empty() && empty.gainFactor.empty());
}

TEST (ComputeCorrection, ShiftQuantizeFormantAndGainOfOneNote)
{
    struct Case
    {
        float median, shift, quantize, expectedMove;
    };
    // Quantize moves the note's median towards the nearest whole semitone by the given share: 60.4
    // moves by -0.4 at 1 and by -0.2 at 0.5. The tie at 60.5 goes up to 61, a move of +0.5.
    for (const auto c : { Case { 60.0f, 2.0f, 0.0f, 2.0f }, Case { 60.4f, 0.0f, 1.0f, -0.4f },
                          Case { 60.4f, 0.0f, 0.5f, -0.2f }, Case { 60.5f, 0.0f, 1.0f, 0.5f } })
    {
        const auto curve = curveOf (std::vector<float> (20, c.median));
        const std::vector<Note> notes { { 0, 20, c.median } };
        NoteEdit edit;
        edit.shiftSemitones = c.shift;
        edit.quantize = c.quantize;
        // The formant ratio is 2^(24/12) = 4 whatever the pitch move is, and -6 dB gives the gain
        // 10^(-6/20) = 0.501187.
        edit.formantSemitones = 24.0f;
        edit.volumeDb = -6.0f;
        const std::vector<NoteEdit> edits { edit };
        const auto correction = computeCorrection (curve, notes, edits, 0.03);
        for (std::size_t k = 0; k < 20; ++k)
        {
            ASSERT_NEAR (correction.pitchRatio[k], std::pow (2.0f, c.expectedMove / 12.0f), 1.0e-4f) << c.median;
            ASSERT_NEAR (correction.formantRatio[k], 4.0f, 1.0e-5f);
            ASSERT_NEAR (correction.gainFactor[k], 0.501187f, 1.0e-5f);
        }
    }
}

TEST (ComputeCorrection, NoteBeyondTheCurveIsIgnoredAndUnvoicedFramesKeepTheirPitch)
{
    auto s = std::vector<float> (20, 60.0f);
    s[10] = 0.0f;
    const auto curve = curveOf (s);
    NoteEdit edit;
    edit.shiftSemitones = 2.0f;
    edit.volumeDb = 6.0f;
    const std::vector<NoteEdit> edits { edit, edit };
    // The note ends at 25 but the curve has only 20 frames. It is dropped as a whole, not
    // shortened, so even frame 6, which lies inside the curve, keeps gain 1.
    const std::vector<Note> beyond { { 5, 25, 60.0f } };
    const auto ignored = computeCorrection (curve, beyond, edits, 0.03);
    EXPECT_EQ (ignored.gainFactor[6], 1.0f);
    // Notes and edits are paired by index; the second edit has no note and does nothing.
    const std::vector<Note> inside { { 0, 20, 60.0f } };
    const auto corrected = computeCorrection (curve, inside, edits, 0.03);
    // Pitch correction skips the unvoiced frame, while the note's gain covers it as well, so the
    // level does not jump inside a note. Frame 9 beside it keeps the full two semitones: the
    // neutral ratio is not blended into its neighbour.
    EXPECT_EQ (corrected.pitchRatio[10], 1.0f);
    EXPECT_NEAR (corrected.gainFactor[10], 1.995262f, 1.0e-5f);
    EXPECT_NEAR (corrected.pitchRatio[9], std::pow (2.0f, 2.0f / 12.0f), 1.0e-5f);
}

TEST (ComputeCorrection, StraightenKeepStartAndTilt)
{
    // A 101-frame note with vibrato of ±0.5 semitones around 60.
    std::vector<float> s (101);
    for (std::size_t k = 0; k < s.size(); ++k)
        s[k] = 60.0f + 0.5f * std::sin (static_cast<float> (k) * 0.7f);
    const auto curve = curveOf (s);
    const std::vector<Note> notes { { 0, 101, medianSemitones (curve, 0, 101) } };
    NoteEdit edit;
    // Full straightening pulls each frame to the note's median. Keeping 0.2 of the start fades
    // this in over the first 0.2 * 100 = 20 frame steps, so it acts in full from frame 20.
    edit.straighten = 1.0f;
    edit.keepStart = 0.2f;
    const auto corrected =
        correctedSemitones (curve, computeCorrection (curve, notes, std::vector<NoteEdit> { edit }, 0.03));
    EXPECT_NEAR (corrected[0], curve.semitones (0), 1.0e-4f); // weight 0 at the first frame
    for (std::size_t k = 20; k < 101; ++k)
        ASSERT_NEAR (corrected[k], notes[0].medianPitch, 1.0e-4f) << k;
    // Frame 10 is still in the fade. Its vibrato is 0.5 * sin(7), about 0.33 semitones, and part
    // of that must survive.
    EXPECT_GT (std::abs (corrected[10] - notes[0].medianPitch), 1.0e-3f);

    const auto flat = curveOf (std::vector<float> (11, 60.0f));
    const std::vector<Note> flatNote { { 0, 11, 60.0f } };
    NoteEdit tilt;
    // The tilt runs in a straight line from +1 to -1 semitone across the note, so it crosses zero
    // at frame 5, the middle of 11. Smoothing time 0 leaves the end values exact.
    tilt.tiltStartCents = 100.0f;
    tilt.tiltEndCents = -100.0f;
    tilt.keepStart = 0.9f; // only up to half acts, and only with straightening
    const auto bent =
        correctedSemitones (flat, computeCorrection (flat, flatNote, std::vector<NoteEdit> { tilt }, 0.0));
    EXPECT_NEAR (bent[0], 61.0f, 1.0e-4f);
    EXPECT_NEAR (bent[5], 60.0f, 1.0e-4f);
    EXPECT_NEAR (bent[10], 59.0f, 1.0e-4f);
    // In a note of one frame the start and end coincide, and a position k / (length - 1) would be
    // 0 / 0. The expected result is no tilt at all.
    const auto single = curveOf ({ 60.0f });
    const auto one = correctedSemitones (
        single, computeCorrection (single, std::vector<Note> { { 0, 1, 60.0f } }, std::vector<NoteEdit> { tilt }, 0.0));
    EXPECT_NEAR (one[0], 60.0f, 1.0e-4f);
}

TEST (ComputeCorrection, BoundaryBetweenTwoShiftedNotesIsSmoothed)
{
    const auto curve = curveOf (std::vector<float> (40, 60.0f));
    const std::vector<Note> notes { { 0, 20, 60.0f }, { 20, 40, 60.0f } };
    NoteEdit up, down;
    up.shiftSemitones = 1.0f;
    down.shiftSemitones = -1.0f;
    // Only frames 17 to 22 around the border at 20 are smoothed. Each becomes the mean of seven
    // frames of the unsmoothed steps, in semitones: around 17 there are six at +1 and one at -1,
    // giving 5/7; around 19 there are four and three, giving 1/7.
    const auto c = computeCorrection (curve, notes, std::vector<NoteEdit> { up, down }, 0.03);
    const auto semis = [&] (std::size_t k) { return 12.0f * std::log2 (c.pitchRatio[k]); };
    EXPECT_NEAR (semis (16), 1.0f, 1.0e-5f); // outside the marked frames
    EXPECT_NEAR (semis (17), 5.0f / 7.0f, 1.0e-5f); // 7-frame mean: 14..20
    EXPECT_NEAR (semis (19), 1.0f / 7.0f, 1.0e-5f);
    EXPECT_NEAR (semis (22), -5.0f / 7.0f, 1.0e-5f);
    EXPECT_NEAR (semis (23), -1.0f, 1.0e-5f);
}

TEST (Psola, UnitCorrectionReproducesTheInput)
{
    const double rate = 48000.0;
    std::vector<float> left (24000), right (24000);
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        const double t = static_cast<double> (i) / rate;
        left[i] = static_cast<float> (0.4 * std::sin (2.0 * std::numbers::pi * 220.0 * t) +
                                      0.2 * std::sin (2.0 * std::numbers::pi * 660.0 * t));
        right[i] = 0.5f * left[i];
    }
    // The curve comes from the left channel alone, and one set of pitch marks serves both
    // channels, which keeps them aligned with each other.
    const auto curve = analysePitch (left, rate, PitchAnalysisOptions {});
    const CorrectionCurve unit { std::vector<float> (curve.frequencies.size(), 1.0f),
                                 std::vector<float> (curve.frequencies.size(), 1.0f),
                                 std::vector<float> (curve.frequencies.size(), 1.0f) };
    const std::vector<std::span<const float>> channels { left, right };
    const auto result = psolaShift (channels, rate, curve, unit);
    ASSERT_EQ (result.channels.size(), 2u);
    ASSERT_EQ (result.channels[0].size(), left.size());
    ASSERT_GT (result.pitchMarks.size(), 50u);
    // The comparison stops at the last mark, since after it no following grain completes the
    // overlap. The size check above also guards back() against an empty list.
    for (std::size_t i = 0; i < result.pitchMarks.back(); ++i)
    {
        ASSERT_NEAR (result.channels[0][i], left[i], 1.0e-4f) << i;
        ASSERT_NEAR (result.channels[1][i], right[i], 1.0e-4f) << i;
    }
    // Voiced marks sit one period (218 samples) apart.
    std::size_t periodic = 0;
    // 48000 / 220 is 218.18 samples, so rounded marks vary around 218. Unvoiced stretches are
    // spaced differently, hence only a majority is required.
    for (std::size_t k = 1; k < result.pitchMarks.size(); ++k)
        if (std::abs (static_cast<long> (result.pitchMarks[k] - result.pitchMarks[k - 1]) - 218) <= 2)
            ++periodic;
    EXPECT_GT (periodic, result.pitchMarks.size() / 2);
}

TEST (Psola, RatioTwoDoublesThePitchKeepingTheLength)
{
    // A voice-like signal: a decaying 1 kHz resonance struck every 5 ms. Each
    // grain then holds one pulse, as in speech and song.
    const double rate = 48000.0;
    std::vector<float> x (24000);
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // The time restarts every 240 samples, which makes a 200 Hz pulse train. At its end each
        // pulse has decayed to exp(-4.5), about 1 percent, so neighbouring pulses hardly overlap.
        const double t = static_cast<double> (i % 240) / rate;
        x[i] = static_cast<float> (0.5 * std::exp (-t * 900.0) * std::sin (2.0 * std::numbers::pi * 1000.0 * t));
    }
    const auto curve = analysePitch (x, rate, PitchAnalysisOptions {});
    const std::size_t frames = curve.frequencies.size();
    // The gain array is left empty, which is accepted; only the pitch ratio departs from 1.
    const CorrectionCurve up { std::vector<float> (frames, 2.0f), std::vector<float> (frames, 1.0f), {} };
    const std::vector<std::span<const float>> channels { x };
    const auto result = psolaShift (channels, rate, curve, up);
    ASSERT_EQ (result.channels[0].size(), x.size());
    const auto shifted = analysePitch (result.channels[0], rate, PitchAnalysisOptions {});
    std::size_t near400 = 0, voiced = 0;
    // Ten frames at each end are skipped. Writing k + 10 < size, not k < size - 10, avoids
    // unsigned wrap-around on a short curve.
    for (std::size_t k = 10; k + 10 < shifted.frequencies.size(); ++k)
        if (shifted.frequencies[k] > 0.0f)
        {
            ++voiced;
            if (std::abs (shifted.frequencies[k] - 400.0f) < 8.0f)
                ++near400;
        }
    EXPECT_GT (voiced, 40u);
    EXPECT_GT (near400, voiced * 9 / 10);
}

TEST (Psola, ShortUnvoicedAndEmptyInputs)
{
    const std::vector<float> shortSignal (200, 0.25f);
    PitchCurve unvoiced;
    unvoiced.frequencies.assign (2, 0.0f);
    const CorrectionCurve gainOnly { {}, {}, std::vector<float> (2, 0.5f) };
    const std::vector<std::span<const float>> one { shortSignal };
    const auto result = psolaShift (one, 48000.0, unvoiced, gainOnly);
    EXPECT_EQ (result.pitchMarks.size(), 1u);
    EXPECT_EQ (result.channels[0], shortSignal); // a single mark: no gain either
    EXPECT_TRUE (psolaShift ({}, 48000.0, unvoiced, gainOnly).channels.empty());

    // Longer unvoiced audio gets a mark every 240 samples and its gain.
    const std::vector<float> longer (2400, 0.25f);
    // The second channel is shorter than the first. The output still has 2400 samples in both,
    // with zeros where the short input has ended.
    const std::vector<float> shorter (1000, 0.5f);
    const std::vector<std::span<const float>> two { longer, shorter };
    const auto out = psolaShift (two, 48000.0, unvoiced, gainOnly);
    // Marks lie at 0, 240 and so on to 2160, which makes ten in 2400 samples.
    ASSERT_EQ (out.pitchMarks.size(), 10u);
    EXPECT_EQ (out.pitchMarks[1], 240u);
    ASSERT_EQ (out.channels[1].size(), 2400u);
    EXPECT_NEAR (out.channels[0][1200], 0.125f, 1.0e-5f);
    EXPECT_EQ (out.channels[1][2000], 0.0f);
}
