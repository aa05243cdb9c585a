#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <vector>

namespace nq::drums
{
/** The closed range a number of a content file must lie in to be played safely. */
struct ContentRange
{
    double lowest, highest;
};

/** Ranges and counts shared by the body, measured-piece and sample-set readers. Generous for any
    real recording; a file outside them is damaged or hostile and is refused whole. */
constexpr ContentRange sampleRate { 8000.0, 384000.0 }; ///< Hz
constexpr ContentRange frequency { 0.0, 100000.0 }; ///< Hz
constexpr ContentRange decayRate { 0.0, 100000.0 }; ///< amplitude decay per second
constexpr ContentRange seconds { 0.0, 600.0 }; ///< times, T60s
constexpr ContentRange amplitude { -10.0, 10.0 }; ///< linear, full scale 1
constexpr ContentRange peak { 0.0, 16.0 }; ///< linear, full scale 1
constexpr ContentRange power { -1.0e12, 1.0e12 }; ///< only ever compared with other hits' powers
constexpr ContentRange velocity { 0.0, 1.0 };
constexpr ContentRange levelDb { -1000.0, 40.0 };
constexpr ContentRange phase { -10000.0, 10000.0 }; ///< radians
constexpr ContentRange riseSeconds { -1000.0, 1000.0 }; ///< zero or less: no rise
constexpr ContentRange nonlinearity { 0.0, 1.0 }; ///< a body's glide and wander depths
constexpr ContentRange semitones { -48.0, 48.0 };
constexpr ContentRange note { 0.0, 127.0 };

constexpr std::size_t maxModes = 4096;
constexpr std::size_t maxZones = 128;
constexpr std::size_t maxHits = 1024; ///< per zone
constexpr std::size_t maxNotes = 128; ///< per zone
constexpr std::size_t maxBands = 256;
constexpr std::size_t maxTimes = 100000;
constexpr std::int64_t maxTextBytes = 64 << 20; ///< a description's JSON text

/** Checks the numbers of one content file and keeps the first that is out of range, worded
    for the log. A reader stops trusting the file as soon as one check fails. */
class RangeCheck
{
public:
    /** True when the value lies in the range (a NaN never does). */
    bool accept (const char* key, double value, ContentRange range);
    /** True when every value of the list lies in the range. */
    bool acceptAll (const char* key, const std::vector<float>& values, ContentRange range);
    /** True when a list holds at most the given number of entries. */
    bool acceptCount (const char* key, std::size_t count, std::size_t most);

    bool failed() const noexcept { return problem.isNotEmpty(); }
    /** What was out of range, empty while nothing was. */
    const juce::String& getProblem() const noexcept { return problem; }

private:
    juce::String problem;
};

/** Writes the log line of a content file refused for a number out of range. */
void logRefusedContent (const juce::String& file, const juce::String& problem);
} // namespace nq::drums
