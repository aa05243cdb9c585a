// The preset table of the built-in plug-ins lives with their processors; until it exists every plug-in
// has none. Kept alone in this file so that a program can link its own table instead.
#include "nq/plugins/FactoryPreset.h"

namespace nq::plugins
{

std::vector<FactoryPreset> factoryPresetsFor (const juce::String&)
{
    return {};
}

} // namespace nq::plugins
