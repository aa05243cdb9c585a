#include "nq/services/ContentService.h"

namespace nq::services
{
std::vector<ContentPackage> ContentService::defaultCatalog()
{
    constexpr juce::int64 mebibyte = 1024 * 1024;
    return {
        { "salamander-grand-piano", "Salamander Grand Piano",
          "Yamaha C5, 16 velocity layers, pedal noises. SFZ for the Plendra.",
          "https://github.com/sfzinstruments/SalamanderGrandPiano/archive/refs/heads/master.zip",
          "CC BY 3.0, Alexander Holm (SFZ: sfzinstruments)", 750 * mebibyte },
        { "vsco2-ce", "VSCO 2 Community Edition",
          "Orchestra: strings, woodwinds, brass, percussion, keys. SFZ for the Plendra.",
          "https://github.com/sgossner/VSCO-2-CE/archive/refs/tags/1.1.0.zip",
          "CC0, Versilian Studios", 2400 * mebibyte },
    };
}

const ContentPackage* ContentService::find (const juce::String& id) const
{
    for (const auto& package : packages)
        if (package.id == id)
            return &package;
    return nullptr;
}

bool ContentService::isInstalled (const juce::String& id) const
{
    return getPackageFolder (id).getChildFile ("nq-package.json").existsAsFile();
}
} // namespace nq::services
