/*
 * Filters a whole response offline through one biquad; the copying form hands its copy to the
 * in-place form, so both give the same values.
 */
#include "nq/dsp/filters/ResponseFilter.h"

#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/filters/BiquadDesign.h"

namespace nq::dsp::filters
{
void filterResponse (std::span<double> samples, FilterType type, double sampleRate, double frequencyHz, double q)
{
    // The section lives for one call, so filtering a span twice cascades two independent sections.
    Biquad<double> section;
    section.setCoefficients (designBiquad (type, sampleRate, frequencyHz, q));
    section.process (samples);
}

std::vector<double> filteredResponse (std::span<const double> samples, FilterType type, double sampleRate,
                                      double frequencyHz, double q)
{
    std::vector<double> copy (samples.begin(), samples.end());
    filterResponse (copy, type, sampleRate, frequencyHz, q);
    return copy;
}
} // namespace nq::dsp::filters
