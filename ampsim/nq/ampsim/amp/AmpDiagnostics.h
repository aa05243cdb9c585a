#pragma once

#include <array>
#include <atomic>

namespace nq::ampsim
{
/** How hard each triode stage and the power stage of the playing amp work; read by the circuit views. */
struct AmpDiagnostics
{
    static constexpr int maxStages = 8;

    struct Stage
    {
        float quiescentCathodeVolts = 0.0f;
        float cutoffGridVolts = 0.0f;
        float maxGridVolts = 0.0f;
        float minGridVolts = 0.0f;
        float peakOutput = 0.0f;
        float rmsOutput = 0.0f;
        float gridConductionShare = 0.0f; // of samples with the grid above the quiescent cathode
        float cutoffShare = 0.0f; // of samples with the grid below cutoff
    };

    int stageCount = 0;
    std::array<Stage, maxStages> stages {};
    float gainPotPosition = 0.0f;
    float toneStackInputPeak = 0.0f;
    float powerInputPeak = 0.0f;
    float powerOutputPeak = 0.0f;
    float sagPeak = 0.0f;
    int samples = 0; // oversampled samples measured
};

/** The measurements of one rendered block, merged into the module's accumulators afterwards. */
struct AmpBlockMeasurement
{
    int stageCount = 0;
    std::array<float, AmpDiagnostics::maxStages> quiescentCathode {}, cutoffGrid {};
    std::array<float, AmpDiagnostics::maxStages> maxGrid {}, minGrid {}, peakOutput {};
    std::array<double, AmpDiagnostics::maxStages> sumSquares {};
    std::array<int, AmpDiagnostics::maxStages> conduction {}, cutoff {};
    float toneInputPeak = 0.0f, powerInputPeak = 0.0f, powerOutputPeak = 0.0f, sagPeak = 0.0f;
    int samples = 0;

    void clear() noexcept
    {
        maxGrid.fill (-1.0e9f);
        minGrid.fill (1.0e9f);
        peakOutput.fill (0.0f);
        sumSquares.fill (0.0);
        conduction.fill (0);
        cutoff.fill (0);
        toneInputPeak = powerInputPeak = powerOutputPeak = sagPeak = 0.0f;
        samples = 0;
    }
};
} // namespace nq::ampsim
