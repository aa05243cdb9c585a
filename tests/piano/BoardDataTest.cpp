/*
 * Checks the lookups a board answers: level compensation, zone weights, calibration factors and
 * partial levels, and that its string points lie inside the case. Most expected values are worked
 * out beside the query from the calibration numbers, so a change to those numbers has to be
 * repeated here. Boards come ready made from calibratedBoard and boardData, while hand-filled
 * BoardData objects reach the neutral results that a complete board would not show.
 */
#include "nq/piano/board/BoardData.h"
#include "nq/piano/board/BoardFile.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

using namespace nq::piano;

TEST (BoardData, FarLevelCompensationFollowsTheZoneDistances)
{
    const struct
    {
        ModelKind model;
        double compensation;
        bool lid;
    } cases[] { { ModelKind::SmallGrand, 3.314, true },
                { ModelKind::Upright, 3.632, false },
                { ModelKind::ConcertGrand, 3.198, true } };
    for (const auto& c : cases)
    {
        const auto board = calibratedBoard (c.model);
        EXPECT_NEAR (board.farLevelCompensation(), c.compensation, 0.0005) << (int)c.model;
        EXPECT_EQ (board.zones[1].paths[0][0].lidDistance > 0.0f, c.lid);
        EXPECT_EQ (board.zones[1].paths[0][0].lidReflection, c.lid ? 0.85f : 0.0f);
    }

    // With both close distances at zero in each zone there is no ratio to form, so the result must
    // be exactly the neutral 1.0.
    BoardData silentClose;
    for (auto& zone : silentClose.zones)
        zone.paths[0][0].distance = zone.paths[0][1].distance = 0.0f;
    EXPECT_EQ (silentClose.farLevelCompensation(), 1.0);
}

TEST (BoardData, ZoneWeightsBlendBetweenNeighbouringCentres)
{
    const auto board = calibratedBoard (ModelKind::SmallGrand);
    const struct
    {
        int key;
        std::array<float, 4> weights;
    } cases[] { { 0, { 1, 0, 0, 0 } },  { 11, { 1, 0, 0, 0 } },       { 22, { 0.5f, 0.5f, 0, 0 } },
                { 55, { 0, 0, 1, 0 } }, { 66, { 0, 0, 0.5f, 0.5f } }, { 87, { 0, 0, 0, 1 } } };
    // Keys count from 0 here, with centres at 11, 33, 55 and 77. Key 22 lies 11 of 22 steps past
    // the first centre and gets 0.5 from each neighbour; keys 0 and 87 lie outside the centres and
    // take the end zone whole.
    for (const auto& c : cases)
        EXPECT_EQ (board.zoneWeights (c.key), c.weights) << c.key;
}

TEST (BoardData, CalibrationQueries)
{
    const auto board = calibratedBoard (ModelKind::ConcertGrand);
    for (int note : { 21, 40, 60, 88, 108 })
        EXPECT_NEAR (board.dynamicsSpeedFactor (note, 90.0 / 127.0), 1.0, 1e-12) << note;
    // Velocity 1 is held at the last column (velocity 120); note 21 there is -2.1 dB over 24.
    EXPECT_NEAR (board.dynamicsSpeedFactor (21, 1.0), std::pow (10.0, -2.1 / 24.0), 1e-12);
    // Between rows and columns: note 30 at velocity 25 mixes four corners.
    const double t = (30.0 - 21.0) / 19.0;
    // Velocity 25 is midway between two columns, so each row gives a plain mean: -4.15 dB and
    // -6.05 dB. Note 30 is 9/19 of the way from row 21 to row 40, which makes about -5.05 dB and a
    // factor near 0.616.
    const double low = (-8.5 + 0.2) / 2.0, high = (-10.4 - 1.7) / 2.0;
    EXPECT_NEAR (board.dynamicsSpeedFactor (30, 25.0 / 127.0), std::pow (10.0, (low + t * (high - low)) / 24.0), 1e-9);

    EXPECT_EQ (board.radiationCorrectionDb (1000.0), board.radiationDb[15]);
    EXPECT_EQ (board.radiationCorrectionDb (0.5), board.radiationDb[0]);
    EXPECT_EQ (board.radiationCorrectionDb (10.0), board.radiationDb[0]);
    EXPECT_EQ (board.radiationCorrectionDb (20000.0), board.radiationDb[27]);
    // Half a third-octave above 1000 Hz must land midway between entries 15 and 16, so the
    // interpolation runs over the logarithm of the frequency.
    EXPECT_NEAR (board.radiationCorrectionDb (1000.0 * std::pow (2.0, 0.5 / 3.0)),
                 (board.radiationDb[15] + board.radiationDb[16]) / 2.0, 1e-12);

    const auto [soft, wood] = board.knockShares (48);
    EXPECT_NEAR (soft, 0.25 + (0.16 - 0.25) * 12.0 / 24.0, 1e-12);
    EXPECT_NEAR (wood, 0.02 + (0.08 - 0.02) * 12.0 / 24.0, 1e-12);

    // Coupling: partial 20 carries the note's factor alone, the fundamental also its own factor.
    EXPECT_NEAR (board.couplingCalibration (69, 20), 1.1, 1e-12);
    EXPECT_NEAR (board.couplingCalibration (69, 1), 1.1 * 2.2, 1e-12);
}

TEST (BoardData, PartialLevelsAboveFortyEightUseTheMeanOfTheLastEight)
{
    BoardData board;
    EXPECT_EQ (board.partialLevel (60, 5), 1.0); // no table: neutral
    board.partialNotes = { 40, 80 };
    std::array<float, 48> low {}, high {};
    for (std::size_t k = 0; k < 48; ++k)
    {
        low[k] = -(float)k * 0.25f;
        high[k] = -6.0f;
    }
    board.partialDb = { low, high };
    EXPECT_EQ (board.partialLevel (60, 0), 1.0);
    EXPECT_EQ (board.partialLevel (60, 49), board.partialLevel (60, 128));
    const double meanLow = -(40 + 41 + 42 + 43 + 44 + 45 + 46 + 47) * 0.25 / 8.0;
    EXPECT_NEAR (board.partialLevel (40, 100), std::pow (10.0, meanLow / 20.0), 1e-6);
    // Partial n reads entry n - 1: partial 3 has -0.5 dB in the low row and -6 dB in the high row,
    // and note 60 halfway between 40 and 80 gets -3.25 dB.
    EXPECT_NEAR (board.partialLevel (60, 3), std::pow (10.0, (-0.5 + 0.5 * (-6.0 + 0.5)) / 20.0), 1e-6);
    EXPECT_NEAR (board.partialLevel (100, 3), std::pow (10.0, -6.0 / 20.0), 1e-6);
}

TEST (BoardData, EveryStringLiesInsideTheCaseOutline)
{
    // The drawing and the 3D case are built on the outline: a string outside it shows through the lid.
    for (auto model : { ModelKind::SmallGrand, ModelKind::Upright, ModelKind::ConcertGrand })
    {
        const auto& board = boardData (model);
        juce::Path outline;
        outline.startNewSubPath (board.outline.front().x, board.outline.front().y);
        for (const auto& p : board.outline)
            outline.lineTo (p.x, p.y);
        outline.closeSubPath();
        // The same index serves both arrays, so keyStart needs at least as many entries as
        // keyPosition.
        for (std::size_t k = 0; k < board.keyPosition.size(); ++k)
            for (const auto& point : { board.keyStart[k], board.keyPosition[k] })
                EXPECT_TRUE (outline.contains (point.x, point.y))
                    << (int)model << " key " << k << " (" << point.x << ", " << point.y << ")";
    }
}
