/*
 * Checks how a module copy derives its id and name from a kind and an index, and which module
 * types carry a bypass switch. The tests build their infos through forCopy, whose id then becomes
 * the part before the dot in a parameter id.
 */
#include "nq/ampsim/Module.h"

#include <gtest/gtest.h>

using nq::ampsim::ModuleInfo;

TEST (ModuleInfo, CopiesAreNamedByNumberAndLetter)
{
    struct Case
    {
        const char* kind;
        int index;
        const char* display;
        const char* id;
        const char* name;
    };
    // The index counts from 0 but the names count from 1: index 2 gives "mix3" and "Mixer C",
    // while index 0 keeps the bare kind and display name.
    for (const auto& c : { Case { "mix", 0, "Mixer", "mix", "Mixer" }, Case { "mix", 2, "Mixer", "mix3", "Mixer C" },
                           Case { "gate", 1, "Gate", "gate2", "Gate B" }, Case { "pan", 3, "Pan", "pan4", "Pan D" } })
    {
        const auto info = ModuleInfo::forCopy (c.kind, c.index, c.display, "", ModuleInfo::Type::effect);
        EXPECT_EQ (info.id, c.id);
        EXPECT_EQ (info.name, c.name);
        EXPECT_EQ (info.kind, c.kind);
        EXPECT_EQ (info.index, c.index);
    }
    EXPECT_EQ (nq::ampsim::parameterId ("cab2", "mix"), "cab2.mix");
}

TEST (ModuleInfo, OnlyDevicesGetABypassParameter)
{
    using Type = ModuleInfo::Type;
    for (auto [type, bypass] : std::vector<std::pair<Type, bool>> { { Type::input, false },
                                                                    { Type::effect, true },
                                                                    { Type::amp, true },
                                                                    { Type::cab, true },
                                                                    { Type::postEffect, true },
                                                                    { Type::output, false },
                                                                    { Type::routing, false } })
    {
        const auto info = ModuleInfo::forCopy ("delay", 1, "Delay", "", type);
        // Input, output and routing modules yield null here, so a caller must check the result
        // before using it.
        EXPECT_EQ (nq::ampsim::bypassParameter (info) != nullptr, bypass) << static_cast<int> (type);
    }
    const auto delay = nq::ampsim::bypassParameter (ModuleInfo::forCopy ("delay", 1, "Delay", "", Type::effect));
    // Index 1 puts the number 2 in the id but the letter B in the displayed name.
    EXPECT_EQ (delay->getParameterID(), "delay2.bypass");
    EXPECT_EQ (delay->getName (100), "Delay B bypass");
    EXPECT_TRUE (delay->isBoolean());
    EXPECT_EQ (delay->getValue(), 0.0f);

    // The two calls differ only in type, so the type alone decides.
    EXPECT_TRUE (ModuleInfo::forCopy ("x", 0, "X", "", Type::postEffect).isStereoCapable());
    EXPECT_FALSE (ModuleInfo::forCopy ("x", 0, "X", "", Type::effect).isStereoCapable());
}
