/*
 * Turns a time in seconds into the transport's text and names the display forms. formatTime first
 * replaces unusable times by 0, then counts whole frames, samples or milliseconds and splits that
 * count with integer arithmetic, so no field can round up to 60.
 */
#include "nq/services/timeline/TimeDisplay.h"

#include <cmath>

namespace nq::services
{
namespace
{
/** Rounds halves away from zero, and keeps a huge or broken time from overflowing. */
long long roundedCount (double value)
{
    if (!std::isfinite (value))
        return 0;
    // The limit lies below 2^53, where a double still holds every whole number, and fits a long
    // long.
    return (long long)std::llround (juce::jlimit (0.0, 9.0e15, value));
}

juce::String groupedDigits (long long n)
{
    const auto digits = juce::String (n);
    juce::String grouped;
    const int length = digits.length();
    for (int i = 0; i < length; ++i)
    {
        // Counts from the right: for 48000 the space goes in at i = 2, with three digits left.
        if (i > 0 && (length - i) % 3 == 0)
            grouped << juce::String::charToString ((juce::juce_wchar)0x202f);
        grouped << digits[i];
    }
    return grouped;
}
} // namespace

juce::String formatTime (double seconds, TimeDisplay display, double sampleRate, int framesPerSecond)
{
    const double t = seconds > 0.0 && std::isfinite (seconds) ? seconds : 0.0;
    switch (display)
    {
        case TimeDisplay::timecode:
        {
            const long long rate = framesPerSecond > 0 ? framesPerSecond : 1;
            // The small addition makes up for rounding: 0.29 s at 100 frames gives
            // 28.999999999999996 but must show frame 29.
            const auto frames = (long long)std::floor (juce::jmin (9.0e15, t * (double)rate + 1e-9));
            const long long whole = frames / rate;
            return juce::String::formatted ("%02lld:%02lld:%02lld:%02lld", whole / 3600,
                                            (whole / 60) - 60 * (whole / 3600), whole % 60, frames % rate);
        }
        case TimeDisplay::samples: return groupedDigits (roundedCount (t * sampleRate));
        case TimeDisplay::minSec: break;
    }
    // Rounded before splitting, so 59.9996 s becomes 60000 ms and shows 1:00.000.
    const long long ms = roundedCount (t * 1000.0);
    return juce::String::formatted ("%lld:%02lld.%03lld", ms / 60000, (ms / 1000) - 60 * (ms / 60000), ms % 1000);
}

juce::String getTimeDisplayName (TimeDisplay display)
{
    switch (display)
    {
        case TimeDisplay::timecode: return TRANS ("Timecode");
        case TimeDisplay::samples: return TRANS ("Samples");
        case TimeDisplay::minSec: break;
    }
    return TRANS ("Time (min:sec)");
}
} // namespace nq::services
