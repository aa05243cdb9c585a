/*
 * Lists adjacent device channels: firstChannel 2 with numChannels 2 gives 2 and 3, while a count
 * of zero gives none.
 */
#include "nq/te/core/WaveDeviceDescription.h"

namespace nq::te
{
WaveDeviceDescription WaveDeviceDescription::withNumChannels (const juce::String& name, int firstChannel,
                                                              int numChannels, bool enabled)
{
    WaveDeviceDescription d;
    d.name = name;
    d.enabled = enabled;
    for (int i = 0; i < numChannels; ++i)
        d.channels.push_back (firstChannel + i);
    return d;
}
} // namespace nq::te
