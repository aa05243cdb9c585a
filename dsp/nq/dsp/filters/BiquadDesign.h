#pragma once

#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/filters/FilterType.h"

namespace nq::dsp::filters
{
/** Cookbook coefficients in double for a section of the given type at
    frequencyHz, with alpha = sin(w0) / (2 q) and, for peaks and shelves,
    A = 10^(gainDb / 40). The frequency is used as given: callers clamp it. */
BiquadCoefficients<double> designBiquad (FilterType type, double sampleRate, double frequencyHz, double q,
                                         double gainDb = 0.0);

/** The double design rounded to the float coefficients the sections run with. */
BiquadCoefficients<float> toFloat (const BiquadCoefficients<double>& c);

/** Response of one section in dB at frequencyHz, 10 log10(|B|^2 / |A|^2);
    -120 dB where either squared magnitude is not above 0. For curve displays. */
double magnitudeDb (const BiquadCoefficients<double>& c, double frequencyHz, double sampleRate);
double magnitudeDb (const BiquadCoefficients<float>& c, double frequencyHz, double sampleRate);
} // namespace nq::dsp::filters
