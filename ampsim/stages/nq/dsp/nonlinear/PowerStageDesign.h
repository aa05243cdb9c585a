#pragma once

#include "nq/dsp/nonlinear/PentodeParameters.h"
#include "nq/dsp/nonlinear/TriodeDesign.h"

#include <vector>

namespace nq::dsp::nonlinear
{
/** The output tubes of a power stage on their output transformer. */
struct PowerStageDesign
{
    PentodeParameters tube { 8.7, 1.35, 1460.0, 4500.0, 48.0, 12.0 };
    int topology = 0; // 0 push-pull, 1 single-ended
    int tubesPerSide = 2; // below 1 counts as 1
    double plateVolts = 450.0;
    double screenVolts = 440.0;
    double biasVolts = 45.0; // the grid sits at -biasVolts
    double idleAmps = 0.0; // per tube, plate + screen; > 0 solves the bias
    bool cathodeBias = false; // cathode bias rather than fixed bias
    double plateLoadOhms = 4000.0; // plate to plate (push-pull) or plate load; raised to at least 100
    double gridLimitVolts = 3.0; // scale of the soft limit of positive grid voltage
    std::vector<TubeDeviation> tubes; // side A first, then side B; missing entries are ideal

    bool operator== (const PowerStageDesign&) const = default;
};

/** The legacy push-pull power amplifier: drive, shelves, output model, sag and transformer. */
struct PushPullDesign
{
    double driverGain = 20.0;
    double supplyVolts = 450.0;
    double fullSwingVolts = 40.0; // drive for full output of the plain saturator
    double crossoverVolts = 1.0; // 0 = no dead zone
    double sagAmount = 0.25; // 0..1 at full output
    double sagAttackMs = 5.0;
    double sagReleaseMs = 150.0;
    double presenceHz = 3000.0;
    double presenceMaxDb = 8.0;
    double resonanceHz = 90.0;
    double resonanceMaxDb = 6.0;
    double transformerLowHz = 40.0;
    double transformerHighHz = 9000.0;
    double feedbackDb = 0.0; // below 0 counts as 0
    bool tubeModel = false;
    PowerStageDesign powerStage;
    double biasReleaseMs = 60.0;
    double cathodeBiasMs = 250.0;
    bool hasPhaseInverter = false;
    LongTailedPairDesign phaseInverter { 300.0, 100000.0, 0.0, 1000.0, 47000.0, 220000.0 };
    TriodeParameters inverterTube { 100.0, 1.4, 1060.0, 600.0, 300.0, 1.6e-12, 1.7e-12, false, 0.0 };

    bool operator== (const PushPullDesign&) const = default;
};
} // namespace nq::dsp::nonlinear
