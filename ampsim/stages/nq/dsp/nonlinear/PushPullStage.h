#pragma once

#include "nq/dsp/nonlinear/PhaseInverter.h"
#include "nq/dsp/nonlinear/PowerStageDesign.h"
#include "nq/dsp/nonlinear/PowerTubeTransfer.h"

#include "nq/dsp/dynamics/EnvelopeFollower.h"
#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/filters/OnePole.h"

#include <array>
#include <span>
#include <vector>

namespace nq::dsp::nonlinear
{
/**
    The legacy power amplifier: input scaling, presence and resonance shelves, one of four output
    models (closed loop through the phase inverter, tube transfer with feedback, feedback saturator,
    plain saturator), supply sag, bias shift and the output transformer's band limits. The output is
    normalised: +-1 is the tubes' full current swing at the nominal supply. prepare allocates.
*/
class PushPullStage
{
public:
    void prepare (double sampleRate, const PushPullDesign& design);
    void reset() noexcept;

    /** Control positions 0..1 (clamped); the filter states are kept. */
    void setPresence (float position) noexcept;
    void setResonance (float position) noexcept;

    float processSample (float x) noexcept;
    void process (std::span<float> samples) noexcept;

    /** How hard an input level drives the tubes, normalised. */
    float driveFor (float level) const noexcept;

    float getBiasShift() const noexcept { return biasShift; }
    float getSagAmount() const noexcept { return sagAmount * sagValue; }
    float getFeedbackAmount() const noexcept { return feedback; }
    const PowerTubeTransfer& getTransfer() const noexcept { return transfer; }

private:
    struct SliceBlend
    {
        std::size_t lower = 0;
        float fraction = 0.0f;
    };

    void buildClosedLoop();
    SliceBlend sliceFor (float shift) const noexcept;
    double closedValue (std::size_t slice, double x) const noexcept;
    double closedAntiderivative (std::size_t slice, double x) const noexcept;
    float closedLoopOutput (float x, float t) noexcept;
    float tubeOutput (float x, float t) noexcept;
    float saturateWithFeedback (float x, float t) noexcept;
    float crossover (float x) const noexcept;
    void updateBiasShift (float p) noexcept;
    float invert (float x, float& slope) const noexcept;

    PushPullDesign design;
    double sampleRate = 48000.0;
    float inputScale = 1.0f, fullSwing = 40.0f, crossoverWidth = 0.0f, sagAmount = 0.0f, sagValue = 0.0f;
    float feedback = 0.0f, previousOutput = 0.0f;
    PowerTubeTransfer transfer;
    PhaseInverter inverter;
    bool inverterPresent = false;
    float inverterGain = 1.0f;
    std::vector<float> closedOutput; // L: 8 slices of 8192
    std::vector<float> closedInverter; // P
    std::vector<double> closedIntegral; // antiderivative of L
    double closedRange = 1.0, closedStep = 1.0, closedInverseStep = 1.0;
    float closedShiftStep = 1.0f;
    double previousClosedInput = 0.0;
    static constexpr std::size_t noSlice = ~std::size_t { 0 };
    std::size_t previousIntegralSlice = noSlice; // the slice pair previousIntegrals were taken on
    std::array<double, 2> previousIntegrals {}; // both slices' antiderivatives at previousClosedInput
    bool tubeModel = false;
    float biasVolts = 1.0f, biasShift = 0.0f, cathodeScale = 0.0f;
    bool cathodeBias = false;
    dynamics::EnvelopeFollower gridBiasEnvelope;
    filters::OnePole cathodeBiasFilter;
    filters::Biquad<float> presence, resonance;
    filters::OnePole transformerHighPass, transformerLowPass;
    dynamics::EnvelopeFollower sagEnvelope;
};
} // namespace nq::dsp::nonlinear
