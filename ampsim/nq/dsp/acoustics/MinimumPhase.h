#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <vector>

namespace nq::dsp::acoustics
{
/** A magnitude response: linear gain at a frequency in Hz. */
using Magnitude = std::function<double (double)>;

/** The full spectrum (fftSize bins, conjugate symmetric) of the minimum-phase filter with that
    magnitude, by the folded real cepstrum. The magnitude is sampled on a logarithmic grid and
    interpolated in between, so comb notches finer than a twelfth of an octave are smoothed. */
std::vector<std::complex<double>> minimumPhaseSpectrum (const Magnitude& magnitude, double sampleRate,
                                                        std::size_t fftSize);

/** Exactly `length` samples of that filter delayed by a fractional number of samples, faded out
    over its last tenth; non-finite values become 0. */
std::vector<float> minimumPhaseResponse (const Magnitude& magnitude, double sampleRate, double delaySamples,
                                         std::size_t length);

/** The smallest power of two not below n (at least 2). */
std::size_t fftSizeFor (std::size_t n);

/** A half-cosine fade over the last tenth of the samples. */
void fadeOutTail (std::vector<float>& samples);
} // namespace nq::dsp::acoustics
