#pragma once

#include "nq/dsp/delay/FractionalDelayLine.h"
#include "nq/dsp/filters/BandSplitter.h"
#include "nq/dsp/nonlinear/TubeStage.h"

#include <span>

namespace nq::dsp::modulation
{
/** Two-rotor rotating speaker: tube drive, an 800 Hz split into drum and horn,
    Doppler and level modulation heard by two microphones, and rotor speeds
    that ramp with the inertia of each rotor (0.8 s horn, 3.5 s drum). */
class RotarySpeaker
{
public:
    enum class Speed
    {
        Stop = 0,
        Slow = 1,
        Fast = 2
    };

    /** Allocates the two short rotor lines. */
    void prepare (double sampleRate);
    /** Clears the state; the rotors jump to their target speeds. */
    void reset() noexcept;
    void setSpeed (Speed speed) noexcept;
    void setDriveDb (float db) noexcept;
    void setDepth (float value) noexcept;
    void setBalance (float value) noexcept; // 0 drum only .. 0.5 both .. 1 horn only
    void setWidth (float value) noexcept; // microphone spread, 1 = a quarter turn
    void setMix (float value) noexcept;
    float getHornRateHz() const noexcept { return static_cast<float> (hornRate); }
    float getDrumRateHz() const noexcept { return static_cast<float> (drumRate); }
    void process (std::span<float> left, std::span<float> right) noexcept;

private:
    double sampleRate = 48000.0;
    filters::BandSplitter splitter;
    nonlinear::TubeStage tube;
    delay::FractionalDelayLine hornLine;
    double hornPhase = 0.0, hornRate = 0.0, hornTarget = 0.0, hornCoefficient = 1.0;
    delay::FractionalDelayLine drumLine;
    double drumPhase = 0.0, drumRate = 0.0, drumTarget = 0.0, drumCoefficient = 1.0;
    float driveGain = 1.0f;
    float depth = 0.7f;
    float balance = 0.5f;
    float width = 1.0f;
    float mix = 1.0f;
};
} // namespace nq::dsp::modulation
