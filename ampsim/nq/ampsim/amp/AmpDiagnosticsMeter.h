#pragma once

#include "nq/ampsim/amp/AmpDiagnostics.h"
#include "nq/core/SnapshotSwap.h"

#include <array>
#include <atomic>

namespace nq::ampsim
{
/**
    Measures how hard the playing amp's stages work: switched on and read on the message thread,
    measured and merged on the audio thread, which alone touches the accumulators and publishes a
    whole reading after each measured block.
*/
class AmpDiagnosticsMeter
{
public:
    /** Message thread: switches measuring and asks for a fresh start. */
    void setEnabled (bool enabled) noexcept
    {
        resetRequested.store (true);
        measuring.store (enabled);
    }
    /** Any thread: the next measured block starts from the reset values. */
    void requestReset() noexcept { resetRequested.store (true); }
    /** Whether a reset waits, so nothing was measured since it was asked for. */
    bool isResetPending() const noexcept { return resetRequested.load(); }
    /** Audio thread. */
    bool isEnabled() const noexcept { return measuring.load (std::memory_order_relaxed); }

    /** Audio thread: the cleared measurement a block fills. */
    AmpBlockMeasurement& beginBlock() noexcept
    {
        block.clear();
        return block;
    }
    /** Audio thread: adds the block's measurement at the gain pot position it ran with and publishes. */
    void endBlock (float gainPot) noexcept;

    /** Message thread: the readings since the last reset, as of the end of a block. */
    AmpDiagnostics read() const noexcept { return published.read(); }

private:
    void publish() noexcept;

    std::atomic<bool> measuring { false };
    std::atomic<bool> resetRequested { true };
    AmpBlockMeasurement block;
    struct Accumulators
    {
        std::array<float, AmpDiagnostics::maxStages> maxGrid {}, minGrid {}, peakOutput {}, quiescentCathode {},
            cutoffGrid {};
        std::array<double, AmpDiagnostics::maxStages> sumSquares {};
        std::array<int, AmpDiagnostics::maxStages> conduction {}, cutoff {};
        float toneInputPeak = 0.0f, powerInputPeak = 0.0f, powerOutputPeak = 0.0f, sagPeak = 0.0f, gainPot = 0.0f;
        int samples = 0;
        int stageCount = 0;
    } accumulators;
    mutable core::SnapshotSwap<AmpDiagnostics> published;
};
} // namespace nq::ampsim
