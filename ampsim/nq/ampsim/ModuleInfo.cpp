/*
 * Fills in the identity of a device copy and forms the ids derived from it.
 */
#include "nq/ampsim/ModuleInfo.h"

namespace nq::ampsim
{
// Input, output and the mixer and pan nodes cannot be bypassed.
bool ModuleInfo::hasBypass() const noexcept
{
    return type != Type::input && type != Type::output && type != Type::routing;
}

ModuleInfo ModuleInfo::forCopy (const juce::String& kind, std::int32_t index, const char* displayName,
                                const char* description, Type type, bool stereo)
{
    ModuleInfo info;
    info.kind = kind;
    info.index = index;
    // Ids count from 1 and the index from 0: index 1 of "gate" gives "gate2", and its name gets
    // the letter 'A' + 1, "B".
    info.id = index <= 0 ? kind : kind + juce::String (index + 1);
    info.name = juce::translate (displayName);
    if (index > 0)
        info.name << " " << juce::String::charToString (static_cast<juce::juce_wchar> ('A' + index));
    info.description = juce::translate (description);
    info.type = type;
    info.stereo = stereo;
    return info;
}

juce::String parameterId (const juce::String& moduleId, const juce::String& name) { return moduleId + "." + name; }

} // namespace nq::ampsim
