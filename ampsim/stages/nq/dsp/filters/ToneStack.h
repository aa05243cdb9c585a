#pragma once

#include <span>

namespace nq::dsp::filters
{
/** The seven parts of a three-knob tone stack; the amp records use these names. */
struct ToneStackComponents
{
    double r1 = 250e3; // treble pot, full resistance
    double r2 = 1e6; // bass pot
    double r3 = 25e3; // middle pot
    double r4 = 56e3; // slope resistor
    double c1 = 250e-12; // treble capacitor
    double c2 = 20e-9; // bass capacitor
    double c3 = 20e-9; // middle capacitor

    static ToneStackComponents tweed() noexcept { return { 250e3, 1e6, 25e3, 56e3, 250e-12, 20e-9, 20e-9 }; }
    static ToneStackComponents british() noexcept { return { 220e3, 1e6, 22e3, 33e3, 470e-12, 22e-9, 22e-9 }; }
    static ToneStackComponents classA() noexcept { return { 1e6, 1e6, 10e3, 100e3, 50e-12, 22e-9, 22e-9 }; }
    static ToneStackComponents boutique() noexcept { return { 250e3, 1e6, 10e3, 100e3, 250e-12, 100e-9, 47e-9 }; }

    bool operator== (const ToneStackComponents&) const = default;
};

/** H(s) = (b0 + b1 s + b2 s^2 + b3 s^3) / (a0 + a1 s + a2 s^2 + a3 s^3); b0 is 0 and a0 is 1. */
struct ToneStackAnalog
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
    double a0 = 1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
};

/**
    The passive treble, middle and bass stack as a third-order filter: the closed-form analogue
    response of the parts and pot positions, discretised by the bilinear transform (not prewarped).
    Controls are pot fractions from 0 to 1; a caller modelling an audio-taper pot maps its knob first.
*/
class ToneStack
{
public:
    static ToneStackAnalog makeAnalog (const ToneStackComponents& c, double bass, double middle,
                                       double treble) noexcept;

    /** The analogue magnitude in dB; -120 where the response vanishes (0 Hz). */
    static double analogMagnitudeDb (const ToneStackAnalog& h, double hz) noexcept;

    /** Stores rate and parts, recomputes the coefficients from the stored controls and resets. */
    void prepare (double sampleRate, const ToneStackComponents& components) noexcept;

    /** Clamps each to [0, 1] (not a number counts as 0) and recomputes; the filter state is kept. */
    void setControls (float bass, float middle, float treble) noexcept;

    void updateCoefficients() noexcept;

    void reset() noexcept { s1 = s2 = s3 = 0.0; }

    float processSample (float input) noexcept
    {
        const double x = input;
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y + s3;
        s3 = b3 * x - a3 * y;
        return static_cast<float> (y);
    }

    void process (std::span<float> samples) noexcept;

    /** The digital filter's magnitude in dB at a frequency. */
    double magnitudeDb (double hz) const noexcept;

    double getBass() const noexcept { return bass; }
    double getMiddle() const noexcept { return middle; }
    double getTreble() const noexcept { return treble; }

private:
    ToneStackComponents components = ToneStackComponents::tweed();
    double sampleRate = 44100.0;
    double bass = 0.5, middle = 0.5, treble = 0.5;
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0; // a0 is 1
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
};
} // namespace nq::dsp::filters
