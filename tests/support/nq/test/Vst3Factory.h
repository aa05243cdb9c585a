#pragma once

#include "nq/core/Error.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nq::test
{
/** One class as a VST3 module's factory lists it. */
struct Vst3ClassInfo
{
    std::array<std::uint8_t, 16> classId {};
    std::string name;
    std::string category;
};

/** What a VST3 module's factory says of itself, read directly rather than
    through JUCE's host (which reports only a hash of the class id). */
struct Vst3FactoryInfo
{
    std::string vendor;
    std::vector<Vst3ClassInfo> classes;
};

/** Loads the bundle's x86_64-linux module and reads its factory. */
core::Result<Vst3FactoryInfo> readVst3Factory (const std::filesystem::path& bundle);

/** The four bytes of a four-character code such as 'Nqum', most significant first. */
std::array<std::uint8_t, 4> fourCharBytes (const char (&code)[5]);
} // namespace nq::test
