/*
 * Copies a built-in resource, looked up by name, into a string; a resource of size zero gives an
 * empty string, not nullopt.
 */
#include "nq/ampsim/BundledContent.h"

#include "BraskoContent.h"

namespace nq::ampsim
{
std::optional<juce::String> bundledText (const juce::String& resourceName)
{
    int size = 0;
    const char* data = BraskoContent::getNamedResource (resourceName.toRawUTF8(), size);
    if (data == nullptr || size < 0)
        return std::nullopt;
    return juce::String::fromUTF8 (data, size);
}
} // namespace nq::ampsim
