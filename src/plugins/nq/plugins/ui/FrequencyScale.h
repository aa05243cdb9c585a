#pragma once

#include <juce_graphics/juce_graphics.h>

namespace nq::plugins::ui
{

/**
    Maps frequency (logarithmic) and gain (linear dB) to a plot area, so that spectra, response curves
    and band handles drawn over each other line up.
*/
struct FrequencyScale
{
    juce::Rectangle<float> area;
    float minHz = 20.0f;
    float maxHz = 20000.0f;
    float minDb = -24.0f;
    float maxDb = 24.0f;

    float xForFrequency (float hz) const noexcept;

    /** The frequency at an x position, limited to the range. */
    float frequencyForX (float x) const noexcept;

    float yForDb (float db) const noexcept;

    /** The gain at a y position, limited to the range. */
    float dbForY (float y) const noexcept;

    bool isEmpty() const noexcept { return area.getWidth() <= 0.0f || area.getHeight() <= 0.0f; }
};

} // namespace nq::plugins::ui
