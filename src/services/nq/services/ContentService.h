#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace nq::services
{
/** One downloadable sample library of the built-in catalogue. */
struct ContentPackage
{
    juce::String id; // also the name of its folder and download file
    juce::String name;
    juce::String description; // English, shown through the translation layer
    juce::String url; // ZIP archive
    juce::String license;
    juce::int64 sizeBytes = 0; // unpacked, approximate
};

/** The downloadable sample libraries and the user's own SFZ folders. So far only the
    catalogue and where packages live; downloading and listing instruments come later.
    Touches no disk when it is created. */
class ContentService
{
public:
    ContentService (juce::File contentFolder, std::vector<ContentPackage> catalog)
        : folder (std::move (contentFolder)), packages (std::move (catalog))
    {
    }

    /** The two free libraries the program offers. */
    static std::vector<ContentPackage> defaultCatalog();

    /** The package with exactly this id, or null. */
    const ContentPackage* find (const juce::String& id) const;
    juce::File getPackageFolder (const juce::String& id) const { return folder.getChildFile (id); }
    /** A package is installed when its folder holds the marker "nq-package.json". */
    bool isInstalled (const juce::String& id) const;

    const juce::File& getContentFolder() const noexcept { return folder; }

private:
    juce::File folder;

public:
    const std::vector<ContentPackage> packages;
};
} // namespace nq::services
