#include "nq/products/ViewSettings.h"

#include "nq/core/GuardedRead.h"

namespace nq::products
{
namespace
{
constexpr std::int64_t maxSettingsBytes = 64 * 1024;
const juce::Identifier enabledKey { "enabled" };

/** Whether the framework may open the file: absent, or a small regular file of shallow XML. */
bool mayOpen (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    if (!file.exists() && !file.isSymbolicLink())
        return true;
    const auto text = nq::core::readRegularFile (path, maxSettingsBytes, "View settings");
    if (!text)
        return false;
    return nq::core::checkXmlNesting (*text, nq::core::maxStoredNesting, "View settings").has_value();
}
} // namespace

juce::PropertiesFile::Options ViewSettingsStore::optionsFor (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    options.millisecondsBeforeSaving = 500;
    return options;
}

ViewSettingsStore::ViewSettingsStore (const juce::String& applicationName)
{
    const auto options = optionsFor (applicationName);
    file = options.getDefaultFile();
    // A refused file is left as it is: the store works on a file that is never written.
    properties = std::make_unique<juce::PropertiesFile> (mayOpen (file) ? file : juce::File(), options);
}

ViewSettingsStore::~ViewSettingsStore() { properties.reset(); }

bool ViewSettingsStore::isEnabled() const { return getFlag (enabledKey.toString(), true); }

void ViewSettingsStore::setEnabled (bool enabled) { setFlag (enabledKey.toString(), enabled); }

bool ViewSettingsStore::getFlag (const juce::String& key, bool fallback) const
{
    return properties->getBoolValue (key, fallback);
}

void ViewSettingsStore::setFlag (const juce::String& key, bool value) { properties->setValue (key, value); }

bool ViewSettingsStore::saveNow() { return properties->saveIfNeeded(); }
} // namespace nq::products
