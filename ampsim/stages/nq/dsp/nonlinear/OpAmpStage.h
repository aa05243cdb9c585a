#pragma once

#include "nq/dsp/nonlinear/DiodeClipper.h"

namespace nq::dsp::nonlinear
{
/**
    A non-inverting op-amp gain stage: the gain above unity is band-limited by the gain-bandwidth,
    feedback diodes can clip it, and the rails limit the output softly.
*/
class OpAmpStage
{
public:
    struct Design
    {
        double gainDb = 0.0; // closed-loop gain
        double gainBandwidthHz = 1000000.0;
        double railVolts = 4.5;
        bool clip = false; // feedback diodes in circuit
        DiodeClipper::Design diodes;
    };

    /** Builds the clipper when the design clips, applies the gain and resets. */
    void prepare (double sampleRate, const Design& design) noexcept;

    void setGainDb (double gainDb) noexcept;

    void reset() noexcept { state = 0.0f; }

    float processSample (float x) noexcept;

private:
    double sampleRate = 44100.0;
    double gainBandwidthHz = 1000000.0;
    float gain = 1.0f;
    float rail = 4.5f;
    bool clip = false;
    DiodeClipper clipper;
    float g = 0.0f;
    float state = 0.0f;
};
} // namespace nq::dsp::nonlinear
