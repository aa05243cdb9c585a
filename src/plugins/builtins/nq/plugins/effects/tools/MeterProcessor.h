#pragma once

#include "nq/plugins/InternalPlugin.h"
#include "nq/plugins/analysis/SpectrumAnalyser.h"

#include "nq/dsp/analysis/LoudnessMeter.h"

namespace nq::plugins
{

/** "NQ Meter": loudness (momentary, short-term, integrated), true peak, correlation and a spectrum; the audio passes
    untouched. */
class MeterProcessor : public InternalPlugin
{
public:
    static Info info();

    MeterProcessor();

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    ui::PanelDescription describePanel() override;

    float getMomentaryLufs() const noexcept { return momentaryLufs.load(); }
    float getShortTermLufs() const noexcept { return shortTermLufs.load(); }
    float getIntegratedLufs() const noexcept { return integratedLufs.load(); }
    float getTruePeakDb() const noexcept { return truePeakDb.load(); }
    float getCorrelation() const noexcept { return correlation.load(); }

    /** Starts the loudness and true-peak measurement again at the next block; the correlation goes on. */
    void resetMeasurement() noexcept { resetRequested.exchange (true); }

    /** "M -9.5 LUFS"; the en dash for -99.5 and below. */
    static juce::String loudnessText (const juce::String& label, float lufs);
    /** "TP -0.3 dBTP"; the en dash for -99 and below. */
    static juce::String truePeakText (float dB);
    /** "Correlation +1.00", the word translated. */
    static juce::String correlationText (float value);

    analysis::SpectrumAnalyser& getAnalyser() noexcept { return analyser; }

private:
    dsp::analysis::LoudnessMeter loudness;
    analysis::SpectrumAnalyser analyser;

    std::atomic<bool> resetRequested { false };

    std::atomic<float> momentaryLufs { -100.0f };
    std::atomic<float> shortTermLufs { -100.0f };
    std::atomic<float> integratedLufs { -100.0f };
    std::atomic<float> truePeakDb { -100.0f };
    std::atomic<float> correlation { 0.0f };

    // Audio thread only: 300 ms averages of L x R, L squared and R squared.
    float averaging = 0.0f;
    float cross = 0.0f;
    float powerLeft = 0.0f;
    float powerRight = 0.0f;
    bool prepared = false;
};

} // namespace nq::plugins
