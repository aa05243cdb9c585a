/*
 * Checks the simulated cabinet and microphone by comparing renders rather than stored reference
 * data. Helpers turn bundled speakers, cabs, rooms and microphones into inputs, and bandEnergy and
 * onset reduce a rendered response to one number, so most expectations are ratios or differences
 * between two renders. The last test works from literal speaker values instead and checks the
 * derived electrical load. Tests share nothing but the bundled lists, which are loaded on first
 * use and not changed afterwards.
 */
#include "nq/dsp/acoustics/CabinetAcoustics.h"
#include "nq/ampsim/cab/CabRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

using namespace nq::dsp::acoustics;
using nq::ampsim::MicModel;
using nq::ampsim::RoomModel;
using nq::ampsim::SpeakerModel;
using nq::ampsim::CabModel;

namespace
{
const MicModel& micNamed (const char* id)
{
    // The returned reference points into this list, so it has to be static; a local list would
    // leave it dangling.
    static const auto mics = MicModel::loadBundled();
    for (const auto& m : mics)
        if (m.id == id)
            return m;
    throw std::runtime_error ("no such microphone");
}

// The speaker and cab are picked by position, so reordering the bundled lists changes what these
// tests measure.
CabinetAcoustics standardCab (int room = 0)
{
    static const auto speakers = SpeakerModel::loadBundled();
    static const auto cabs = CabModel::loadBundled();
    return { nq::ampsim::toSpec (speakers[0]), nq::ampsim::toSpec (cabs[1]), RoomModel::all()[(size_t)room].room };
}

RenderSettings settingsAt (double rate, int quality = 1)
{
    // Seconds, indexed by quality 0 to 3. At 48 kHz they give 1008, 2064, 4080 and 8160 samples,
    // the sizes the first test expects.
    const double lengths[] { 0.021, 0.043, 0.085, 0.17 };
    RenderSettings s;
    s.sampleRate = rate;
    s.closeLength = lengths[quality];
    return s;
}

/** Energy of the response between two frequencies, from a plain DFT on a log grid. */
double bandEnergy (const std::vector<float>& ir, double rate, double low, double high)
{
    double energy = 0.0;
    // Points are 5% apart and summed without weighting by bandwidth, so results mean something
    // only relative to one another. From 4 to 12 kHz the sum has 23 points.
    for (double f = low; f < high; f *= 1.05)
    {
        std::complex<double> sum;
        for (size_t i = 0; i < ir.size(); ++i)
            sum += (double)ir[i] * std::polar (1.0, -2.0 * std::numbers::pi * f * (double)i / rate);
        energy += std::norm (sum);
    }
    return energy;
}

// The threshold is a fifth of the response's own peak, so a quieter, more distant microphone is
// judged alike. A silent response returns its size.
size_t onset (const std::vector<float>& ir)
{
    float peak = 0.0f;
    for (auto v : ir)
        peak = std::max (peak, std::abs (v));
    for (size_t i = 0; i < ir.size(); ++i)
        if (std::abs (ir[i]) > 0.2f * peak)
            return i;
    return ir.size();
}

MicPlacement at (double axis, double distanceCm, double angle = 0.0)
{
    // Lengths go in as metres: at (0.2, 3) gives an offset of 0.025 and a distance of 0.03.
    return { 0, axis * 0.125, distanceCm * 0.01, angle };
}
} // namespace

TEST (CabinetAcoustics, CloseResponsesHaveTheirLengthAndRepeatExactly)
{
    const auto cab = standardCab();
    const auto mic = nq::ampsim::toSpec (micNamed ("dynamic"));
    const size_t expected[] { 1008, 2064, 4080, 8160 };
    for (int quality = 0; quality < 4; ++quality)
    {
        const auto ir = cab.renderCloseMic (mic, at (0.2, 3), settingsAt (48000.0, quality));
        ASSERT_EQ (ir.size(), expected[quality]);
        for (auto v : ir)
            ASSERT_TRUE (std::isfinite (v));
        // Exact equality of every sample, so a render may not depend on state left by the one
        // before it.
        EXPECT_EQ (ir, cab.renderCloseMic (mic, at (0.2, 3), settingsAt (48000.0, quality)));
    }
    EXPECT_EQ (cab.renderCloseMic (mic, at (0, 3), settingsAt (44100.0, 1)).size(), 1896u); // round(0.043 · 44100)
}

TEST (CabinetAcoustics, OffAxisAndTurnedMicrophonesHearFewerHighs)
{
    const auto cab = standardCab();
    const auto mic = nq::ampsim::toSpec (micNamed ("dynamic"));
    const auto settings = settingsAt (48000.0);
    const auto highs = [&] (MicPlacement p)
    { return bandEnergy (cab.renderCloseMic (mic, p, settings), 48000.0, 4000.0, 12000.0); };
    EXPECT_GT (highs (at (0, 3)), 1.5 * highs (at (1, 3)));
    EXPECT_GT (highs (at (0, 3, 0)), 1.5 * highs (at (0, 3, 60)));
}

TEST (CabinetAcoustics, ProximityRaisesTheBassOfDirectionalMicrophonesOnly)
{
    const auto cab = standardCab();
    // The 85 ms response holds 3.4 periods of the 40 Hz band edge; the default 43 ms would hold
    // 1.7.
    const auto settings = settingsAt (48000.0, 2);
    const auto bassShare = [&] (const char* id, double cm)
    {
        const auto ir = cab.renderCloseMic (nq::ampsim::toSpec (micNamed (id)), at (0.2, cm), settings);
        const double low = bandEnergy (ir, 48000.0, 40.0, 200.0);
        // A share of the total cancels the overall level, which also changes with distance; only
        // the balance between bass and the rest is left.
        return low / (low + bandEnergy (ir, 48000.0, 200.0, 8000.0));
    };
    EXPECT_GT (bassShare ("dynamic", 1), 1.5 * bassShare ("dynamic", 30));
    // An omnidirectional microphone has no proximity effect: its share barely moves.
    EXPECT_NEAR (bassShare ("measurement", 1) / bassShare ("measurement", 30), 1.0, 0.12);
}

TEST (CabinetAcoustics, OnsetMovesByTheTimeOfFlight)
{
    const auto cab = standardCab();
    const auto mic = nq::ampsim::toSpec (micNamed ("condenser"));
    // At 96 kHz one sample is about 3.6 mm of travel, so the tolerance of 6 samples is about 2 cm
    // in a 50 cm move.
    const auto settings = settingsAt (96000.0, 2);
    const auto near = onset (cab.renderCloseMic (mic, at (0, 1), settings));
    const auto far = onset (cab.renderCloseMic (mic, at (0, 51), settings));
    const double expected = 0.5 / 343.0 * 96000.0; // 140 samples
    // Subtracting the onsets removes any delay common to both renders. The casts come first
    // because unsigned subtraction would wrap if far came out earlier than near.
    EXPECT_NEAR ((double)far - (double)near, expected, 6.0);
}

TEST (CabinetAcoustics, SourceImpedanceRaisesTheBassPeak)
{
    const auto cab = standardCab();
    const auto mic = nq::ampsim::toSpec (micNamed ("measurement"));
    const auto peak = [&] (double ratio)
    {
        auto settings = settingsAt (48000.0);
        settings.sourceImpedanceRatio = ratio;
        double highest = 0.0;
        // Dividing by the level at 800 Hz makes this the height of the bass peak above the
        // midrange, so a plain gain change from the impedance ratio cannot pass the test.
        for (double f = 30.0; f < 300.0; f *= 1.02)
            highest = std::max (highest, cab.closeMagnitude (mic, at (0, 10), settings, f) /
                                             cab.closeMagnitude (mic, at (0, 10), settings, 800.0));
        return highest;
    };
    EXPECT_GT (peak (3.0), peak (0.0) * 1.3);
}

TEST (CabinetAcoustics, RoomPairsDifferAndBiggerRoomsRingLonger)
{
    const auto mic = nq::ampsim::toSpec (micNamed ("condenser"));
    const auto settings = settingsAt (48000.0);
    const auto decayTime = [] (const std::vector<float>& ir)
    {
        // The time at which the remaining energy falls 30 dB below the total.
        double total = 0.0;
        for (auto v : ir)
            total += (double)v * v;
        double remaining = total;
        for (size_t i = 0; i < ir.size(); ++i)
        {
            remaining -= (double)ir[i] * ir[i];
            // 1e-3 of the energy is -30 dB. A silent response never gets below 0 and so falls
            // through to its full length.
            if (remaining < total * 1e-3)
                return (double)i / 48000.0;
        }
        return (double)ir.size() / 48000.0;
    };
    const auto booth = standardCab (1).renderRoomPair (mic, 2.0, 0.6, settings);
    const auto hall = standardCab (4).renderRoomPair (mic, 2.0, 0.6, settings);
    for (const auto* pair : { &booth, &hall })
    {
        // 0.35 s is about 16800 samples, far past the 2064 of closeLength, so the room response
        // must have a length of its own.
        EXPECT_GE (pair->first.size(), (size_t)(0.35 * 48000));
        EXPECT_EQ (pair->first.size(), pair->second.size());
        EXPECT_NE (pair->first, pair->second);
        for (auto v : pair->first)
            ASSERT_TRUE (std::isfinite (v));
    }
    EXPECT_GT (decayTime (hall.first), 3.0 * decayTime (booth.first));
    // Rendered by a newly built cabinet, so equality covers construction as well as rendering, for
    // both channels.
    EXPECT_EQ (hall, standardCab (4).renderRoomPair (mic, 2.0, 0.6, settings));
}

TEST (CabinetAcoustics, ElectricalLoadOfTheSpeaker)
{
    SpeakerSpec speaker;
    speaker.reOhms = 7.3;
    speaker.leHenry = 0.0005;
    speaker.resonanceHz = 75.0;
    speaker.totalQ = 0.5;
    speaker.mechanicalQ = 5.0;
    RoomSpec room;
    room.rearWallToFront = 0.1;
    const CabinetAcoustics cab (speaker, {}, room);
    const auto load = cab.electricalLoad();
    EXPECT_EQ (load.reOhms, 7.3);
    EXPECT_EQ (load.leHenry, 0.0005);
    EXPECT_EQ (load.resonanceHz, 75.0);
    EXPECT_EQ (load.mechanicalQ, 5.0);
    // The electrical Q follows from 1/Qes = 1/Qts - 1/Qms: 1/0.5 - 1/5 = 1.8, so Qes is about
    // 0.556.
    EXPECT_NEAR (load.electricalQ, 1.0 / (2.0 - 0.2), 1e-12);
    EXPECT_EQ (load.nominalOhms, 8.0);
    // The 0.1 asked for above is too close for the default cabinet and is raised to 0.33.
    EXPECT_NEAR (cab.getRoom().rearWallToFront, 0.28 + 0.05, 1e-12);

    speaker.reOhms = 3.15;
    speaker.totalQ = 0.04; // 1/Qes = 25 − 0.2: Qes would be below its floor
    EXPECT_EQ (CabinetAcoustics (speaker, {}, {}).electricalLoad().nominalOhms, 4.0);
    EXPECT_EQ (CabinetAcoustics (speaker, {}, {}).electricalLoad().electricalQ, 0.05);
}
