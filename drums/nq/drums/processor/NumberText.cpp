/*
 * Writes numbers as text through streams fixed to the classic locale, so the decimal separator
 * stays a point.
 */
#include "nq/drums/processor/NumberText.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace nq::drums
{
juce::String fixedText (double value, int decimals)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << std::fixed << std::setprecision (decimals) << value;
    return juce::String (stream.str());
}

juce::String generalText (double value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return juce::String (stream.str());
}

// The integer cast also drops the sign of a negative zero: -0.4 rounds to -0.0 and prints "0".
juce::String roundedText (double value) { return juce::String (static_cast<long long> (std::nearbyint (value))); }
} // namespace nq::drums
