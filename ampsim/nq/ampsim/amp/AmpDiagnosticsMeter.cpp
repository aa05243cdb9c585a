// The amp's stage readings: merged per block on the audio thread, published whole for the reader.
#include "nq/ampsim/amp/AmpDiagnosticsMeter.h"

#include <algorithm>
#include <cmath>

namespace nq::ampsim
{
void AmpDiagnosticsMeter::endBlock (float pot) noexcept
{
    auto& a = accumulators;
    // Reading and clearing the request in one step keeps a later request for the next block. The
    // reset comes before the merge, so the current block already counts towards the fresh
    // readings.
    if (resetRequested.exchange (false))
    {
        // The extremes start far outside the expected range, so the first block replaces them: the
        // maximum of -1e9 and -1.2 is -1.2.
        a.maxGrid.fill (-1.0e9f);
        a.minGrid.fill (1.0e9f);
        a.peakOutput.fill (0.0f);
        a.sumSquares.fill (0.0);
        a.conduction.fill (0);
        a.cutoff.fill (0);
        a.toneInputPeak = a.powerInputPeak = a.powerOutputPeak = a.sagPeak = 0.0f;
        a.samples = 0;
    }
    a.stageCount = block.stageCount;
    for (size_t k = 0; k < (size_t)block.stageCount; ++k)
    {
        // The operating points are not accumulated; the latest block's values replace the earlier
        // ones.
        a.quiescentCathode[k] = block.quiescentCathode[k];
        a.cutoffGrid[k] = block.cutoffGrid[k];
        a.maxGrid[k] = std::max (a.maxGrid[k], block.maxGrid[k]);
        a.minGrid[k] = std::min (a.minGrid[k], block.minGrid[k]);
        a.peakOutput[k] = std::max (a.peakOutput[k], block.peakOutput[k]);
        // Squares and counts are kept as plain sums and divided only in publish(), so blocks of
        // different lengths weigh by their samples.
        a.sumSquares[k] += block.sumSquares[k];
        a.conduction[k] += block.conduction[k];
        a.cutoff[k] += block.cutoff[k];
    }
    a.toneInputPeak = std::max (a.toneInputPeak, block.toneInputPeak);
    a.powerInputPeak = std::max (a.powerInputPeak, block.powerInputPeak);
    a.powerOutputPeak = std::max (a.powerOutputPeak, block.powerOutputPeak);
    a.sagPeak = std::max (a.sagPeak, block.sagPeak);
    a.gainPot = pot;
    a.samples += block.samples;
    publish();
}

void AmpDiagnosticsMeter::publish() noexcept
{
    const auto& a = accumulators;
    auto& d = published.slotToWrite();
    // At least 1, so an empty measurement does not divide by zero. As a double it also turns
    // counts into fractions: 120 of 480 samples gives 0.25.
    const double n = std::max (a.samples, 1);
    d.stageCount = a.stageCount;
    for (size_t k = 0; k < (size_t)d.stageCount; ++k)
    {
        auto& s = d.stages[k];
        s.quiescentCathodeVolts = a.quiescentCathode[k];
        s.cutoffGridVolts = a.cutoffGrid[k];
        s.maxGridVolts = a.maxGrid[k];
        s.minGridVolts = a.minGrid[k];
        s.peakOutput = a.peakOutput[k];
        // A sum of 12 over 48 samples is a mean of 0.25 and an RMS of 0.5.
        s.rmsOutput = (float)std::sqrt (a.sumSquares[k] / n);
        s.gridConductionShare = (float)(a.conduction[k] / n);
        s.cutoffShare = (float)(a.cutoff[k] / n);
    }
    // Clears the stages past the count, so an amp with fewer stages shows nothing left from a
    // longer one.
    std::fill (d.stages.begin() + d.stageCount, d.stages.end(), AmpDiagnostics::Stage {});
    d.gainPotPosition = a.gainPot;
    d.toneStackInputPeak = a.toneInputPeak;
    d.powerInputPeak = a.powerInputPeak;
    d.powerOutputPeak = a.powerOutputPeak;
    d.sagPeak = a.sagPeak;
    d.samples = a.samples;
    // Must come last, once every field of the slot is written, so that the reader gets a whole
    // reading.
    published.publish();
}
} // namespace nq::ampsim
