#pragma once

#include "nq/dsp/filters/Biquad.h"
#include "nq/dsp/filters/FilterType.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nq::dsp::filters
{
/** Stereo parametric equaliser: a low cut and a high cut of 12, 24 or 48 dB
    per octave and eight bands (bell, shelves, notch), each on both channels,
    the mid or the side signal. setSettings recomputes only what changed. */
class ParametricEq
{
public:
    static constexpr std::size_t numBands = 8;

    struct Cut
    {
        bool enabled = false;
        float frequencyHz = 80.0f;
        std::int32_t slope = 12; ///< dB per octave: 12, 24 or 48

        bool operator== (const Cut&) const = default;
    };

    struct Band
    {
        enum Type : std::int32_t
        {
            bell = 0,
            lowShelf = 1,
            highShelf = 2,
            notch = 3
        };
        enum ChannelMode : std::int32_t
        {
            both = 0,
            mid = 1,
            side = 2
        };

        bool enabled = true;
        std::int32_t type = bell;
        std::int32_t channelMode = both;
        float frequencyHz = 1000.0f;
        float gainDb = 0.0f;
        float q = 0.707f;

        bool operator== (const Band&) const = default;
    };

    struct Settings
    {
        Cut lowCut { false, 80.0f, 12 };
        Cut highCut { false, 18000.0f, 12 };
        std::array<Band, numBands> bands {};

        bool operator== (const Settings&) const = default;
    };

    /** Stores the rate, designs the cuts and bands from the stored settings, resets. */
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void setSettings (const Settings& newSettings) noexcept;
    const Settings& getSettings() const noexcept { return settings; }

    /** In place: low cut, the active bands in order, high cut. */
    void process (std::span<float> left, std::span<float> right) noexcept;

    /** The response in dB of `s` at hz and the given rate, for curve displays. */
    static double magnitudeDb (const Settings& s, double hz, double sampleRate);

private:
    struct Section
    {
        Biquad<float> left;
        Biquad<float> right;
    };

    struct CutFilter
    {
        std::array<Section, 4> sections;
        std::size_t activeSections = 0;
    };

    struct BandFilter
    {
        Section section;
        bool active = false;
    };

    void updateCut (CutFilter& filter, const Cut& cut, FilterType type) noexcept;
    void updateBand (std::size_t index) noexcept;
    static void processCut (CutFilter& filter, std::span<float> left, std::span<float> right) noexcept;

    double sampleRate = 48000.0;
    Settings settings;
    CutFilter lowCutFilter;
    CutFilter highCutFilter;
    std::array<BandFilter, numBands> bandFilters;
};
} // namespace nq::dsp::filters
