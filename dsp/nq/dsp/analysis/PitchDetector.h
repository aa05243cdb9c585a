#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace nq::dsp::analysis
{
/** A detected pitch as a note and its deviation. */
struct Pitch
{
    float frequencyHz = 0.0f;
    int note = 0; // MIDI note number, 69 = A4 = 440 Hz
    float cents = 0.0f; // −50..+50 from the note

    static Pitch fromFrequency (float hz) noexcept;
};

/** Tuner pitch finder by the YIN method (cumulative mean normalised
    difference) over half a window of lags. */
class PitchDetector
{
public:
    /** Allocates the difference buffer; call off the audio thread. */
    void prepare (double sampleRate, std::size_t windowSize, double lowestHz, double highestHz);
    void setThreshold (float t) noexcept { threshold = t; }
    void setMinimumRms (float level) noexcept { minimumRms = level; }

    /** The pitch of the first window of the span, or nothing when it is too
        quiet, has no clear period, or holds less than one window. */
    std::optional<Pitch> detect (std::span<const float> samples) noexcept;

    std::size_t getShortestLag() const noexcept { return shortestLag; }
    std::size_t getLongestLag() const noexcept { return longestLag; }

private:
    double sampleRate = 48000.0;
    std::size_t windowSize = 0;
    std::size_t shortestLag = 2;
    std::size_t longestLag = 0;
    float threshold = 0.15f;
    float minimumRms = 0.002f;
    std::vector<float> difference;
};
} // namespace nq::dsp::analysis
