#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <span>
#include <vector>

namespace nq::plugins::analysis
{

/** Carries a processor's audio to its panel and turns it into 1024 bin levels in dB.

    The audio thread only writes the channel mean of each block into a lock-free FIFO
    (push). Windowing, the 2048-point FFT, the dB conversion and the 2 dB-per-frame
    fall all run on the message thread in update, driven by the view that shows it.
    One producer, one consumer; prepare must not overlap push or update (the owner
    calls it from prepareToPlay).
*/
class SpectrumAnalyser
{
public:
    static constexpr int fifoSize = 8192;
    static constexpr int fftOrder = 11;
    static constexpr int frameSize = 1 << fftOrder;
    static constexpr int numBins = frameSize / 2;
    static constexpr float floorDb = -100.0f;
    static constexpr float fallDbPerFrame = 2.0f;

    SpectrumAnalyser();

    /** Stores the rate, empties the FIFO and the collected samples, and puts every bin back to -100 dB. */
    void prepare (double sampleRate);

    /** Audio thread: queues the block's channel mean; what finds no room is dropped. Allocates nothing. */
    void push (const juce::AudioBuffer<float>& block) noexcept;

    /** Message thread: drains the FIFO and analyses the newest 2048 samples once that many are collected.
        Returns true when the magnitudes were recomputed.
    */
    bool update();

    /** Message thread: the 1024 bin levels in dB, valid while the analyser lives. */
    std::span<const float> getMagnitudesDb() const noexcept { return magnitudesDb; }

    /** Centre frequency of a bin in Hz. */
    float getFrequencyForBin (int bin) const noexcept;

    double getSampleRate() const noexcept { return sampleRate.load(); }

    /** Samples waiting in the FIFO (what the audio thread has queued and update has not yet drained). */
    int getNumQueued() const noexcept { return fifo.getNumReady(); }

    /** Samples drained but not yet analysed. */
    int getNumCollected() const noexcept { return (int)collected.size(); }

private:
    juce::AbstractFifo fifo { fifoSize };
    std::vector<float> fifoBuffer = std::vector<float> (fifoSize, 0.0f);
    std::vector<float> collected;
    std::vector<float> frame = std::vector<float> (2 * frameSize, 0.0f);
    std::array<float, numBins> magnitudesDb;
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t)frameSize, juce::dsp::WindowingFunction<float>::hann, true,
                                                 0.0f };
    std::atomic<double> sampleRate { 44100.0 };
};

} // namespace nq::plugins::analysis
