#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace nq::ampsim
{
/** The identity of one module of the rig; filled by the module's constructor and never changed afterwards. */
struct ModuleInfo
{
    /** The role of a device in the rig; the numbers are compared by other code and never change. */
    enum class Type : std::int32_t
    {
        input = 0,
        effect = 1,
        amp = 2,
        cab = 3,
        postEffect = 4, // belongs after the cabinet; accepted wherever stereo effects are
        output = 5,
        routing = 6 // mixer and pan nodes
    };

    juce::String id; // unique in the pool; prefix of the module's parameter ids
    juce::String kind; // equal for every copy of a device
    std::int32_t index = 0;
    juce::String name; // translated display name
    juce::String description; // translated one-line description
    Type type = Type::effect;
    bool stereo = false; // processes two channels and may run after the cabinet

    /** Whether the rig gives this module a ".bypass" parameter. */
    bool hasBypass() const noexcept;

    /** Whether the routing may hand this module a stereo signal. */
    bool isStereoCapable() const noexcept { return stereo || type == Type::postEffect; }

    /** The info of copy `index` of a device: id "gate", "gate2", ...; name "Gate", "Gate B", ...
        The display name is translated here; the copy letter is appended after translation. */
    static ModuleInfo forCopy (const juce::String& kind, std::int32_t index, const char* displayName,
                               const char* description, Type type, bool stereo = false);
};

/** A module's parameter id: the module id, "." and the parameter name. */
juce::String parameterId (const juce::String& moduleId, const juce::String& name);

} // namespace nq::ampsim
