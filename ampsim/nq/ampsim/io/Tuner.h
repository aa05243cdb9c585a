#pragma once

#include "nq/dsp/analysis/PitchDetector.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace nq::ampsim
{
/** The input's tuner: the audio thread pushes samples into a lock-free FIFO, the tuner display
    drains it on the message thread, where the pitch is found over the latest 4096 samples every
    2048 samples. A reading lasts 600 ms after its last confirmation. */
class Tuner
{
public:
    static constexpr int fifoCapacity = 16384; // at most one less waits
    static constexpr std::size_t windowSize = 4096;
    static constexpr std::uint32_t holdMs = 600;

    /** Allocates the FIFO and the window; never done again. */
    Tuner();

    /** Prepares the detector for the rate (allocates), empties the FIFO and the window, clears the
        reading. Only while the audio thread does not push. */
    void prepare (double sampleRate);

    /** Audio thread: queues what fits and drops the rest; never waits, never allocates. */
    void push (const float* samples, int count) noexcept;

    /** Message thread: analyses what has arrived and returns the latest reading, if any. */
    std::optional<dsp::analysis::Pitch> update();

    /** The same, with the millisecond counter given (the one above reads the system's). */
    std::optional<dsp::analysis::Pitch> update (std::uint32_t nowMs);

    /** Samples waiting in the FIFO. */
    int getNumWaiting() const noexcept { return fifo.getNumReady(); }

private:
    void analyseSample (float sample, std::uint32_t nowMs) noexcept;

    juce::AbstractFifo fifo { fifoCapacity };
    std::vector<float> queue;
    std::vector<float> window;
    std::size_t windowPosition = 0;
    dsp::analysis::PitchDetector detector;
    std::optional<dsp::analysis::Pitch> latest;
    std::uint32_t latestMs = 0;
};
} // namespace nq::ampsim
