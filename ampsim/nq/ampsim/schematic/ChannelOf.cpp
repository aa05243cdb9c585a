#include "nq/ampsim/schematic/Description.h"

#include <cctype>

namespace nq::ampsim::schematic
{
int channelOf (const std::string& partId)
{
    if (partId.rfind ("ch", 0) != 0)
        return -1;
    const auto end = partId.find ('.', 2);
    const auto digits = partId.substr (2, end == std::string::npos ? std::string::npos : end - 2);
    int channel = 0;
    for (const char c : digits)
    {
        if (!std::isdigit (static_cast<unsigned char> (c)))
            break;
        if (channel > 100000)
            break; // no amp has that many channels; stop before the number overflows
        channel = channel * 10 + (c - '0');
    }
    return channel;
}
} // namespace nq::ampsim::schematic
