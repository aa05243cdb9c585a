/*
 * Checks the playing of recorded hits, from a single voice up to a whole kit. MeasuredVoice turns
 * a hit into decaying modes and band noise that follows the measured envelopes; MeasuredInstrument
 * picks a hit by note and level; DrumKit chooses between the recording and the model. The helpers
 * build hits with flat band levels, so that the expected loudness and decay can be worked out by
 * hand. A voice or instrument is prepared first, then played, then rendered, and hits are compared
 * by address, so the data must stay in place meanwhile.
 */
#include "SampleFixtures.h"

#include "nq/drums/engine/DrumKit.h"
#include "nq/drums/model/MeasuredInstrument.h"
#include "nq/drums/model/MeasuredVoice.h"

#include "nq/test/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace
{
using namespace nq::drums;

/** A signal with constant band levels in dB over the given seconds, 50 time points. */
MeasuredSignal bandSignal (std::vector<float> centres, float db, float seconds)
{
    MeasuredSignal signal;
    signal.bandCentres = std::move (centres);
    // Dividing by 49 puts the last of the 50 points exactly at the given seconds.
    for (int t = 0; t < 50; ++t)
        signal.times.push_back (seconds * static_cast<float> (t) / 49.0f);
    // One row per centre, each as long as the times; with no centres there are no rows either, and
    // the signal is silent.
    signal.bands.assign (signal.bandCentres.size(), std::vector<float> (50, db));
    return signal;
}

// Leaves the modes empty, so whatever sounds is band noise alone.
MeasuredHit noiseHit (std::vector<float> centres, float db, float seconds = 1.0f)
{
    MeasuredHit hit;
    hit.velocity = 1.0f;
    hit.close = bandSignal (std::move (centres), db, seconds);
    return hit;
}

// Covers the samples from up to but not including to. The range must not be empty, or the division
// is by zero.
double rms (const std::vector<float>& x, std::size_t from, std::size_t to)
{
    double sum = 0.0;
    for (std::size_t k = from; k < to; ++k)
        sum += static_cast<double> (x[k]) * x[k];
    return std::sqrt (sum / static_cast<double> (to - from));
}

// The pitch factor 1.5 moves the centres 10, 1000 and 25000 Hz to 15, 1500 and 37500 Hz. The
// reported centre stays unlimited, while the frequency used for the filter is held between 20 Hz
// and 21600 Hz, which is 0.45 of the sample rate.
TEST (MeasuredVoice, DesignsItsBandsFromTheCloseSignal)
{
    MeasuredVoice voice;
    voice.prepare (48000.0);
    voice.setShaping ({ 1.5f, 1.0f, 0.0f });
    const auto hit = noiseHit ({ 10.0f, 1000.0f, 25000.0f }, -20.0f);
    voice.play (hit, 1.0f, 1.0f);
    ASSERT_EQ (voice.getBandCount(), 3);
    EXPECT_FLOAT_EQ (voice.getBandCentre (0), 15.0f);
    EXPECT_FLOAT_EQ (voice.getDesignFrequency (0), 20.0f);
    EXPECT_FLOAT_EQ (voice.getDesignFrequency (1), 1500.0f);
    EXPECT_FLOAT_EQ (voice.getBandCentre (2), 37500.0f);
    EXPECT_FLOAT_EQ (voice.getDesignFrequency (2), 21600.0f);

    // The band count follows the latest hit, so a hit without bands brings it from 3 down to 0.
    const auto silent = noiseHit ({}, -20.0f);
    voice.play (silent, 1.0f, 1.0f);
    EXPECT_EQ (voice.getBandCount(), 0);
}

// With a stretch of 2, a time after 0.015 s is read at 0.015 + (time - 0.015) / 2. So 0.415 s
// reads the point at 0.215 s, -30 dB, and 1.2 s reads 0.6075 s, halfway between -30 and -90 dB.
// The time 0.005 s is not stretched and lies halfway between -10 and -20 dB. At 2.0 s the lookup
// lands at 1.0075 s, past the last point, and gives the floor of -120 dB.
TEST (MeasuredVoice, ReadsEnvelopesStretchedAfterTheFirstFifteenMilliseconds)
{
    MeasuredVoice voice;
    voice.prepare (48000.0);
    MeasuredSignal signal;
    signal.times = { 0.0f, 0.01f, 0.215f, 1.0f };
    signal.bands = { { -10.0f, -20.0f, -30.0f, -90.0f } };
    signal.bandCentres = { 1000.0f };
    voice.setShaping ({ 1.0f, 2.0f, 0.0f });
    struct Case
    {
        double time;
        float db;
    };
    for (const Case c : { Case { 0.0, -10.0f }, Case { 0.005, -15.0f }, Case { 0.415, -30.0f }, Case { 1.2, -60.0f },
                          Case { 2.0, -120.0f } })
        EXPECT_NEAR (voice.envelopeDb (signal, 0, c.time), c.db, 1.0e-3f) << c.time;
    EXPECT_EQ (voice.envelopeDb (signal, 1, 0.1), -120.0f) << "a band without a row";
}

TEST (MeasuredVoice, BandNoiseFollowsTheMeasuredLevelAndFadesWithDamping)
{
    MeasuredVoice voice;
    voice.prepare (48000.0);
    const auto hit = noiseHit ({ 1000.0f }, -20.0f, 2.0f);
    voice.play (hit, 1.0f, 0.5f);
    std::vector<float> close (48000), far (48000);
    voice.render (close.data(), nullptr, far.data(), 24000);
    // A band level of -20 dB is an RMS of 0.1. The window starts 0.1 s after the onset, and the
    // tolerance allows for the randomness of noise.
    EXPECT_NEAR (rms (close, 4800, 24000), 0.1, 0.015);
    EXPECT_LT (rms (far, 4800, 24000), 1.0e-5) << "the far signal has no band rows of its own";

    // Thirty per second fade the noise of every slot from the next envelope update on.
    voice.setExtraDamping (30.0f);
    // Goes on in the same buffer where the first render stopped, so sample indices keep counting
    // from the start of the hit.
    voice.render (close.data() + 24000, nullptr, nullptr, 24000);
    // Two windows of 2400 samples, 0.2 s apart, so a damping of 30 per second should bring the
    // level down by exp (-6), about 0.0025. Both skip 480 samples, which gives the first envelope
    // update time to come. The factor of two either way allows for noise.
    const double early = rms (close, 24000 + 480, 24000 + 2880),
                 late = rms (close, 24000 + 9600 + 480, 24000 + 9600 + 2880);
    EXPECT_GT (late / early, 0.5 * std::exp (-30.0 * 0.2));
    EXPECT_LT (late / early, 2.0 * std::exp (-30.0 * 0.2));

    voice.setExtraDamping (-5.0f);
    voice.reset();
    EXPECT_FALSE (voice.isActive());
    // The fill value shows that an idle voice neither clears the buffer nor writes into it, and
    // that a render of no samples is allowed.
    std::vector<float> untouched (64, 0.25f);
    voice.render (untouched.data(), nullptr, nullptr, 0);
    voice.render (untouched.data(), nullptr, nullptr, 64);
    EXPECT_EQ (untouched, std::vector<float> (64, 0.25f));
}

// The pitch factor 2 lifts the 300 Hz mode to 600 Hz, and the level 0.5 takes its amplitude from
// 0.8 to 0.4.
TEST (MeasuredVoice, ModesRingAtTheirPitchAndDecayAndOverlapFourHits)
{
    MeasuredVoice voice;
    voice.prepare (48000.0);
    voice.setShaping ({ 2.0f, 1.0f, 0.0f });
    MeasuredHit hit;
    hit.close.modes = { { 300.0f, 0.5f, 0.8f } };
    hit.close.times = { 0.0f, 0.5f };
    voice.play (hit, 0.5f, 1.0f);
    EXPECT_TRUE (voice.isActive());

    std::vector<float> close (24000);
    voice.render (close.data(), nullptr, nullptr, 24000);
    // 600 Hz: a quarter period is 20 samples; the amplitude 0.4 falls by 60 dB in 0.5 s.
    EXPECT_NEAR (close[20], 0.4f, 0.01f);
    // The last 80 samples are one full period of 600 Hz, so the peak of the decayed tone must lie
    // among them.
    float tail = 0.0f;
    for (std::size_t k = 24000 - 80; k < 24000; ++k)
        tail = std::max (tail, std::abs (close[k]));
    EXPECT_NEAR (tail, 0.4f * 0.001f, 0.4f * 0.0002f);

    // Five hits: the fifth takes over the slot after the last one started; reset keeps that turn.
    voice.reset();
    std::array<MeasuredHit, 5> hits;
    for (auto& h : hits)
        h = noiseHit ({ 500.0f }, -30.0f);
    // The loop takes references because the checks below compare addresses; copies would have
    // others.
    for (auto& h : hits)
        voice.play (h, 1.0f, 1.0f);
    // The hits 0 to 3 go to slots 1, 2, 3 and 0. The fifth hit comes round to slot 1 and replaces
    // hits[0], the oldest, which is why slotOf (0) is expected to hold hits[4].
    const auto slotOf = [] (int k) { return (1 + k) % 4; }; // the first hit above took slot 0
    EXPECT_EQ (voice.getSlotHit (slotOf (0)), &hits[4]);
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ (voice.getSlotHit (slotOf (k)), &hits[static_cast<std::size_t> (k)]);
}

TEST (MeasuredVoice, VectorAndBaselineBandLoopsAgreeWithinRounding)
{
    using nq::dsp::modal::KernelPath;
    if (!nq::dsp::modal::detail::isAvailable (KernelPath::avx2Fma))
        GTEST_SKIP() << "this processor has no AVX2 with FMA";

    std::vector<float> centres;
    // Third-octave steps from 62.5 Hz to 16000 Hz. 25 bands are not a multiple of the eight floats
    // in an AVX2 register, so the remainder of the vector loop is exercised as well.
    for (int b = 0; b < 25; ++b)
        centres.push_back (62.5f * std::pow (2.0f, static_cast<float> (b) / 3.0f));
    auto hit = noiseHit (centres, -25.0f, 0.6f);
    hit.close.modes = { { 180.0f, 0.4f, 0.3f }, { 410.0f, 0.2f, 0.2f } };
    std::array<std::vector<float>, 2> outputs;
    for (const auto path : { KernelPath::baseline, KernelPath::avx2Fma })
    {
        // A new voice for each path starts both from the same state. Comparing sample by sample
        // works only if both play the same noise.
        MeasuredVoice voice;
        voice.prepare (48000.0);
        voice.setKernelPath (path);
        voice.play (hit, 0.8f, 1.0f);
        auto& out = outputs[path == KernelPath::baseline ? 0 : 1];
        out.assign (24000, 0.0f);
        voice.render (out.data(), nullptr, nullptr, 24000);
    }
    float peak = 0.0f, difference = 0.0f;
    for (std::size_t k = 0; k < outputs[0].size(); ++k)
    {
        peak = std::max (peak, std::abs (outputs[0][k]));
        difference = std::max (difference, std::abs (outputs[0][k] - outputs[1][k]));
    }
    // Keeps two silent outputs from passing as agreement.
    ASSERT_GT (peak, 0.01f);
    // Fused multiply-adds round differently: the two agree to 1e-4 of the peak.
    EXPECT_LT (difference, 1.0e-4f * peak);
}

// Makes one zone, on note 46 for the hi-hat and 38 for other pieces. The parser is bypassed and
// nothing is sorted here, so the callers give the velocities in ascending order, as parsed files
// have them.
MeasuredPiece pieceWith (std::vector<float> velocities, Piece piece = Piece::snare)
{
    MeasuredPiece data;
    MeasuredZone zone;
    zone.note = piece == Piece::hihat ? 46 : 38;
    for (float v : velocities)
    {
        auto hit = noiseHit ({ 1000.0f }, -20.0f, 0.5f);
        hit.velocity = v;
        // The peak grows with the velocity, so a list that ends at 1 has a loudest peak of 1; the
        // gain scale of 0.5 expected below goes with that.
        hit.close.peak = v;
        zone.hits.push_back (hit);
    }
    data.zones.push_back (zone);
    data.source = "Fixture";
    return data;
}

Strike stroke (int note, float level)
{
    Strike s;
    s.note = note;
    s.level = level;
    return s;
}

TEST (MeasuredInstrument, PicksNearHitsWithoutRepeatingThem)
{
    std::vector<float> velocities;
    // Hits are compared by the square root of their velocity, so squares give evenly spaced keys:
    // k = 10 has velocity 0.25 and key 0.5.
    for (int k = 1; k <= 20; ++k)
        velocities.push_back (static_cast<float> (k * k) / 400.0f); // keys 0.05 to 1 in steps of 0.05
    const auto data = pieceWith (velocities);
    MeasuredInstrument instrument (Piece::snare, data);
    EXPECT_FLOAT_EQ (instrument.getGainScale(), 0.5f);
    instrument.prepare (48000.0);
    instrument.configure ({});

    instrument.strike (stroke (40, 0.5f));
    EXPECT_EQ (instrument.getLastHit(), nullptr) << "a note without a zone changes nothing";
    EXPECT_FALSE (instrument.isActive());

    std::vector<const MeasuredHit*> played;
    for (int k = 0; k < 200; ++k)
    {
        // A level of 0.5 has the keys 0.45, 0.5 and 0.55 nearest to it, so just those three hits
        // should turn up.
        instrument.strike (stroke (38, 0.5f));
        const auto* hit = instrument.getLastHit();
        ASSERT_NE (hit, nullptr);
        EXPECT_NEAR (std::sqrt (hit->velocity), 0.5f, 0.05f + 1.0e-5f);
        played.push_back (hit);
    }
    // The three nearest take turns; one of the last two plays again only when four draws miss.
    int repeats = 0;
    std::map<const MeasuredHit*, int> uses;
    for (std::size_t k = 0; k < played.size(); ++k)
    {
        ++uses[played[k]];
        if (k >= 2)
            repeats += played[k] == played[k - 1] || played[k] == played[k - 2];
    }
    EXPECT_EQ (uses.size(), 3u);
    // 200 strokes shared by three hits make about 67 each, so 40 leaves room for chance. If the
    // last two hits differ, a draw misses with chance 2/3 and four in a row with about 0.2, which
    // makes some 40 repeats, below the limit of 60.
    for (const auto& [hit, count] : uses)
        EXPECT_GT (count, 40);
    EXPECT_LT (repeats, 60);
    EXPECT_TRUE (instrument.isActive());

    // A zone of one hit plays it every time.
    const auto single = pieceWith ({ 0.3f });
    MeasuredInstrument one (Piece::snare, single);
    one.prepare (48000.0);
    for (int k = 0; k < 3; ++k)
    {
        one.strike (stroke (38, 0.9f));
        EXPECT_EQ (one.getLastHit(), &single.zones[0].hits[0]);
    }
}

TEST (MeasuredInstrument, PlaysWithoutAllocatingAndStaysFinite)
{
    const auto data = pieceWith ({ 0.1f, 0.4f, 1.0f }, Piece::hihat);
    MeasuredInstrument hihat (Piece::hihat, data);
    hihat.prepare (48000.0);
    std::vector<float> close (256), far (256);
    // Starts counting after the buffers exist and the instrument is prepared, so only the work of
    // the playing loop is counted.
    nq::test::AllocationCounter counter;
    for (int k = 0; k < 100; ++k)
    {
        PieceSettings settings;
        settings.muffling = k % 2 == 0 ? -1.0f : 1.5f;
        settings.tune = static_cast<float> (k % 24) - 12.0f;
        hihat.configure (settings);
        // The levels run from 0 to 1 in tenths, so strokes of no strength are included.
        auto s = stroke (46, static_cast<float> (k % 11) / 10.0f);
        s.openness = 1.0f;
        hihat.strike (s);
        hihat.setPedal (static_cast<float> (k % 3) / 2.0f);
        if (k % 7 == 0)
            hihat.choke();
        hihat.render ({ close.data(), nullptr, far.data(), nullptr, nullptr, nullptr }, 256);
    }
    // Read straight after the loop, before anything else in the test can allocate.
    EXPECT_EQ (counter.count(), 0u);
    for (float x : close)
        ASSERT_TRUE (std::isfinite (x));
}

TEST (MeasuredInstrument, AKitPlaysARecordingForTheNotesItHas)
{
    nq::test::ScratchFolder content;
    const auto text = R"({"source": "Fixture snare", "zones": [{"note": 38, "hits": [{"velocity": 1,
        "close": {"peak": 0.5, "modes": [{"frequency": 200, "t60": 0.3, "amplitude": 0.5}], "times": [0, 0.3]}}]}]})";
    ASSERT_TRUE (content.get().getChildFile ("measured_snare.json").replaceWithText (text));
    // The folder and the variable must be ready before the kit is built: the kit is asked for its
    // recordings right after construction, before prepare.
    nq::drums::test::ScopedEnvironment variable ("KETTAVO_CONTENT", content.get().getFullPathName().toStdString());

    DrumKit kit;
    EXPECT_TRUE (kit.hasMeasurement (Piece::snare));
    EXPECT_FALSE (kit.hasMeasurement (Piece::kick));
    EXPECT_EQ (kit.measurementSource (Piece::snare), "Fixture snare");
    kit.prepare (48000.0, 256);

    KitSettings settings;
    // With the references equal to the pieces, no setting departs from its reference.
    settings.references = settings.pieces;
    kit.setSettings (settings);
    ASSERT_NE (dynamic_cast<MeasuredInstrument*> (&kit.getInstrument (Piece::snare)), nullptr);
    kit.noteOn (38, 1.0f);
    EXPECT_TRUE (kit.getInstrument (Piece::snare).isActive());
    std::vector<float> left (256), right (256);
    kit.render (left.data(), right.data(), 256);
    float peak = 0.0f;
    // Looks at the snare's own buffer instead of the mix. One period of 200 Hz is 240 samples, so
    // the 256 samples hold a full swing of the mode.
    for (int k = 0; k < 256; ++k)
        peak = std::max (peak, std::abs (kit.pieceBuffer (Piece::snare, 0)[k]));
    EXPECT_GT (peak, 0.1f);

    // The user's choice of the model wins over the recording.
    settings.pieces[static_cast<std::size_t> (Piece::snare)].preferMeasured = false;
    kit.setSettings (settings);
    EXPECT_EQ (dynamic_cast<MeasuredInstrument*> (&kit.getInstrument (Piece::snare)), nullptr);
}
} // namespace
