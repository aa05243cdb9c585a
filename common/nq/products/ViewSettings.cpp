/*
 * Loads the flags once, when the store is constructed, into a property set in memory that answers
 * every read from then on. Changing a flag marks the store as pending and tries to save at once;
 * the mark goes only when the write succeeds, so a later saveNow can try again. Whether the store
 * may write at all is settled in the constructor.
 */
#include "nq/products/ViewSettings.h"

#include "nq/files/FileWrite.h"
#include "nq/files/GuardedParse.h"

namespace nq::products
{
namespace
{
constexpr std::int64_t maxSettingsBytes = 64 * 1024;
const juce::Identifier enabledKey { "enabled" };
const char* const rootTag = "PROPERTIES"; // as the framework's properties files have it
} // namespace

juce::PropertiesFile::Options ViewSettingsStore::optionsFor (const juce::String& applicationName)
{
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.filenameSuffix = ".settings";
    options.folderName = {};
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

ViewSettingsStore::ViewSettingsStore (const juce::String& applicationName)
    : file (optionsFor (applicationName).getDefaultFile())
{
    // A missing file leaves writable true, so the first change creates it. A link whose target is
    // missing does not count as missing and goes on to the guarded read.
    if (!file.exists() && !file.isSymbolicLink())
        return;
    // Read once, guarded; a refused file is left as it is and never written: the values live in memory.
    auto xml = files::readGuardedXml (file, { maxSettingsBytes, "View settings" });
    writable = xml.has_value() && (*xml)->hasTagName (rootTag);
    if (writable)
        values.restoreFromXml (**xml);
}

bool ViewSettingsStore::isEnabled() const { return getFlag (enabledKey.toString(), true); }

void ViewSettingsStore::setEnabled (bool enabled) { setFlag (enabledKey.toString(), enabled); }

bool ViewSettingsStore::getFlag (const juce::String& key, bool fallback) const
{
    return values.getBoolValue (key, fallback);
}

void ViewSettingsStore::setFlag (const juce::String& key, bool value)
{
    // The key must be present too: an absent key reads as false here, so setting it to false would
    // otherwise be skipped and a caller whose fallback is true would still read true.
    if (values.containsKey (key) && values.getBoolValue (key) == value)
        return;
    values.setValue (key, value);
    pending = true;
    saveNow();
}

bool ViewSettingsStore::saveNow()
{
    if (!writable)
        return false;
    if (!pending)
        return true;
    const auto xml = values.createXml (rootTag);
    if (!files::createFolder (file.getParentDirectory()) || !files::writeText (file, xml->toString()))
        return false;
    pending = false;
    return true;
}
} // namespace nq::products
