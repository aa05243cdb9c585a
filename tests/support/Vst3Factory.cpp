/*
 * Loads the Linux binary inside a VST3 bundle and reads its vendor and class list straight from
 * the plug-in factory, without a host layer. The order is fixed: load, look up the entry points,
 * enter the module, query the factory, release it, then leave the module. Failures at any stage
 * that prevents a class list come back as an error result.
 */
#include "nq/test/Vst3Factory.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <algorithm>
#include <dlfcn.h>

namespace nq::test
{
core::Result<Vst3FactoryInfo> readVst3Factory (const std::filesystem::path& bundle)
{
    const auto module = bundle / "Contents" / "x86_64-linux" / (bundle.stem().string() + ".so");
    // Never closed: the module may still be loaded by JUCE's host in the same process.
    void* handle = ::dlopen (module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return core::fail (core::ErrorCode::notFound,
                           std::string ("cannot load ") + module.string() + ": " + ::dlerror());

    using EntryFn = bool (*) (void*);
    using FactoryFn = Steinberg::IPluginFactory* (*)();
    auto entry = reinterpret_cast<EntryFn> (::dlsym (handle, "ModuleEntry"));
    auto exit = reinterpret_cast<bool (*)()> (::dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryFn> (::dlsym (handle, "GetPluginFactory"));
    // All three symbols are checked before any is called, so a module that is entered can also be
    // left again.
    if (entry == nullptr || exit == nullptr || getFactory == nullptr)
        return core::fail (core::ErrorCode::unsupportedContent,
                           "the module lacks ModuleEntry, ModuleExit or GetPluginFactory");
    if (!entry (handle))
        return core::fail (core::ErrorCode::unsupportedContent, "ModuleEntry failed");

    Vst3FactoryInfo info;
    if (auto* factory = getFactory())
    {
        Steinberg::PFactoryInfo factoryInfo;
        if (factory->getFactoryInfo (&factoryInfo) == Steinberg::kResultOk)
            info.vendor = factoryInfo.vendor;
        // A class whose info cannot be read is skipped, so the list may be shorter than
        // countClasses() reports.
        for (Steinberg::int32 i = 0; i < factory->countClasses(); ++i)
        {
            Steinberg::PClassInfo classInfo;
            if (factory->getClassInfo (i, &classInfo) != Steinberg::kResultOk)
                continue;
            Vst3ClassInfo entryInfo;
            // The class id is a raw 16-byte array that may contain zeros, so it is copied by
            // length and not as a string.
            std::copy_n (reinterpret_cast<const std::uint8_t*> (classInfo.cid), 16, entryInfo.classId.begin());
            entryInfo.name = classInfo.name;
            entryInfo.category = classInfo.category;
            info.classes.push_back (std::move (entryInfo));
        }
        // The factory's code lives in the module, so the reference is given up before ModuleExit
        // runs.
        factory->release();
    }
    exit();
    // Also covers a null factory, since nothing was added to the list in that case.
    if (info.classes.empty())
        return core::fail (core::ErrorCode::unsupportedContent, "the factory lists no classes");
    return info;
}

// The parameter type takes exactly five chars, four plus the terminator, so a literal of another
// length does not compile. "Abcd" gives 0x41, 0x62, 0x63, 0x64.
std::array<std::uint8_t, 4> fourCharBytes (const char (&code)[5])
{
    return { (std::uint8_t)code[0], (std::uint8_t)code[1], (std::uint8_t)code[2], (std::uint8_t)code[3] };
}
} // namespace nq::test
