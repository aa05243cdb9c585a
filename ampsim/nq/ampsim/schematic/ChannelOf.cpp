#include "nq/ampsim/schematic/Description.h"

namespace nq::ampsim::schematic
{
int channelOf (const juce::String& id)
{
    if (!id.startsWith ("ch"))
        return -1;
    const auto digits = id.substring (2).upToFirstOccurrenceOf (".", false, false);
    int channel = 0;
    for (const auto c : digits)
    {
        if (c < '0' || c > '9')
            break;
        if (channel > 100000)
            break; // no amp has that many channels; stop before the number overflows
        channel = channel * 10 + (int)(c - '0');
    }
    return channel;
}
} // namespace nq::ampsim::schematic
