/*
 * Gathers the build's details into one constant object on the first call and returns that same
 * object afterwards.
 */
#include "nq/ui/dialogs/BuildInformation.h"

#include "nq/BuildInfo.h"

namespace nq::ui
{
namespace
{
/** The compiler's date as year-month-day. */
juce::String buildDay()
{
    const auto parts = juce::StringArray::fromTokens (juce::String (__DATE__), " ", "");
    const juce::StringArray months {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"
    };
    if (parts.size() != 3)
        return {};
    // "Feb" has index 1, so adding 1 and padding gives "02".
    return parts[2] + "-" + juce::String (months.indexOf (parts[0]) + 1).paddedLeft ('0', 2) + "-" +
           parts[1].paddedLeft ('0', 2);
}
} // namespace

const BuildInformation& buildInformation()
{
    // Cutting to seven characters leaves the word "unknown" whole, as it is exactly that long.
    static const BuildInformation information { nq::versionNumber(), NQ_RELEASE_CHANNEL,
                                                juce::String (nq::sourceRevision()).substring (0, 7), buildDay(),
                                                "linux-x64" };
    return information;
}
} // namespace nq::ui
