/*
 * Keeps application settings in a value tree and mirrors them to an XML file. The file is read
 * once, on construction; after that, each change to the tree rewrites the whole file. Plain
 * settings are SETTING nodes found by name, while items are ITEM nodes found by setting and item
 * name together. An item holds either a plain value or a single child tree made from XML.
 */
#include "nq/te/core/PropertyStorage.h"

#include "nq/files/GuardedParse.h"
#include "nq/files/FileWrite.h"

namespace nq::te
{
namespace
{
const juce::Identifier settingNode { "SETTING" };
const juce::Identifier itemNode { "ITEM" };
const juce::Identifier nameProperty { "name" };
const juce::Identifier settingProperty { "setting" };
const juce::Identifier valueProperty { "value" };

juce::File defaultPrefsFolder (const juce::String& applicationName)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (applicationName);
}
} // namespace

// These names are the keys in the settings file, so changing one makes values stored under the old
// name unreachable.
juce::String settingName (SettingID id)
{
    switch (id)
    {
        case SettingID::invalid: return "invalid";
        case SettingID::audioDevices: return "audioDevices";
        case SettingID::midiDevices: return "midiDevices";
        case SettingID::knownPluginList: return "knownPluginList";
        case SettingID::deadMansPedal: return "deadMansPedal";
        case SettingID::retrospectiveRecord: return "retrospectiveRecord";
        case SettingID::recentProjects: return "recentProjects";
    }
    // An id without a case above gets a name from its number: 99 would give "setting99".
    return "setting" + juce::String (static_cast<int> (id));
}

PropertyStorage::PropertyStorage (const juce::String& applicationName)
    : PropertyStorage (defaultPrefsFolder (applicationName).getChildFile ("Settings.xml"),
                       defaultPrefsFolder (applicationName))
{
}

PropertyStorage::PropertyStorage (juce::File file, juce::File prefsFolder)
    : settingsFile (std::move (file)), appPrefsFolder (std::move (prefsFolder))
{
    // Needs both paths in place, so it runs in the body, after the member initialisers.
    load();
}

void PropertyStorage::load()
{
    // No file yet is normal on a first start, so nothing is set aside or logged.
    if (!settingsFile.exists())
        return;

    // Regular files only, bounded in size and nesting before the framework's recursive parser sees them.
    if (auto xml = files::readGuardedXml (settingsFile, { maxSettingsFileSize, "Settings file" });
        xml && (*xml)->hasTagName ("SETTINGS"))
    {
        settings = juce::ValueTree::fromXml (**xml);
        // A failed read, a wrong root tag and an invalid tree all end up in the code below, which
        // starts with empty settings.
        if (settings.isValid())
            return;
    }

    // Keep what was there for the user to inspect; the next write would otherwise replace it.
    settings = juce::ValueTree ("SETTINGS");
    // Settings.xml becomes Settings.unreadable.xml, with a number added if that name is taken, so
    // copies set aside earlier are kept.
    auto aside = settingsFile.getSiblingFile (settingsFile.getFileNameWithoutExtension() + ".unreadable.xml")
                     .getNonexistentSibling (false);
    // A directory at this path stays where it is and no set-aside file is recorded. If moving a
    // file fails, setAsideFile is left unchanged.
    if (settingsFile.isDirectory() || settingsFile.moveFileTo (aside))
        setAsideFile = settingsFile.isDirectory() ? juce::File() : aside;

    juce::Logger::writeToLog ("Einstellungsdatei nicht lesbar, leere Einstellungen: " + settingsFile.getFullPathName());
}

juce::var PropertyStorage::getProperty (SettingID setting, const juce::var& defaultValue) const
{
    auto node = settings.getChildWithProperty (nameProperty, settingName (setting));
    if (node.hasType (settingNode) && node.hasProperty (valueProperty))
        return node[valueProperty];
    return defaultValue;
}

void PropertyStorage::setProperty (SettingID setting, const juce::var& value)
{
    auto name = settingName (setting);
    auto node = settings.getChildWithProperty (nameProperty, name);
    // An invalid tree has no type, so this check also covers a setting that is not stored yet.
    if (!node.hasType (settingNode))
    {
        node = juce::ValueTree (settingNode);
        node.setProperty (nameProperty, name, nullptr);
        settings.appendChild (node, nullptr);
    }
    node.setProperty (valueProperty, value, nullptr);
    // Writes the file even when the value is the same as before.
    flushSettingsToDisk();
}

void PropertyStorage::removeProperty (SettingID setting)
{
    auto node = settings.getChildWithProperty (nameProperty, settingName (setting));
    // The file is rewritten only if there was something to remove.
    if (node.hasType (settingNode))
    {
        settings.removeChild (node, nullptr);
        flushSettingsToDisk();
    }
}

juce::ValueTree PropertyStorage::findItem (SettingID setting, juce::StringRef itemName) const
{
    auto name = settingName (setting);
    // Both names must match, because different settings may have items of the same name: "main"
    // under audioDevices and "main" under midiDevices are separate entries.
    for (const auto& child : settings)
        if (child.hasType (itemNode) && child[settingProperty].toString() == name &&
            child[nameProperty].toString() == juce::String (itemName))
            return child;
    return {};
}

juce::var PropertyStorage::getPropertyItem (SettingID setting, juce::StringRef itemName,
                                            const juce::var& defaultValue) const
{
    auto item = findItem (setting, itemName);
    if (item.isValid() && item.hasProperty (valueProperty))
        return item[valueProperty];
    return defaultValue;
}

void PropertyStorage::setPropertyItem (SettingID setting, juce::StringRef itemName, const juce::var& value)
{
    auto item = findItem (setting, itemName);
    if (!item.isValid())
    {
        item = juce::ValueTree (itemNode);
        item.setProperty (settingProperty, settingName (setting), nullptr);
        item.setProperty (nameProperty, juce::String (itemName), nullptr);
        settings.appendChild (item, nullptr);
    }
    // Drops XML content stored under this item earlier; otherwise getXmlPropertyItem() would still
    // return it beside the new value.
    item.removeAllChildren (nullptr);
    item.setProperty (valueProperty, value, nullptr);
    flushSettingsToDisk();
}

void PropertyStorage::removePropertyItem (SettingID setting, juce::StringRef itemName)
{
    if (auto item = findItem (setting, itemName); item.isValid())
    {
        settings.removeChild (item, nullptr);
        flushSettingsToDisk();
    }
}

std::unique_ptr<juce::XmlElement> PropertyStorage::getXmlPropertyItem (SettingID setting,
                                                                       juce::StringRef itemName) const
{
    auto item = findItem (setting, itemName);
    // An item with a plain value has no children and gives null here, just like a missing item.
    if (item.isValid() && item.getNumChildren() == 1)
        return item.getChild (0).createXml();
    return nullptr;
}

void PropertyStorage::setXmlPropertyItem (SettingID setting, juce::StringRef itemName, const juce::XmlElement& xml)
{
    auto content = juce::ValueTree::fromXml (xml);
    // Checked before the item is touched, so XML that gives no valid tree leaves the stored
    // content as it was.
    if (!content.isValid())
        return;

    auto item = findItem (setting, itemName);
    if (!item.isValid())
    {
        item = juce::ValueTree (itemNode);
        item.setProperty (settingProperty, settingName (setting), nullptr);
        item.setProperty (nameProperty, juce::String (itemName), nullptr);
        settings.appendChild (item, nullptr);
    }
    // The reverse of setPropertyItem(): the plain value goes, so getPropertyItem() returns its
    // default for this item from now on.
    item.removeProperty (valueProperty, nullptr);
    // Old content must go before the new is added, since getXmlPropertyItem() accepts exactly one
    // child.
    item.removeAllChildren (nullptr);
    item.appendChild (content, nullptr);
    flushSettingsToDisk();
}

// The setters and removers ignore the result, so lastWriteFailure is where a failed write stays
// visible until a later one succeeds. The change remains in memory after a failure, and the next
// flush writes the whole tree again.
bool PropertyStorage::flushSettingsToDisk()
{
    auto written = writeSettings();
    if (written)
        lastWriteFailure.reset();
    else
        lastWriteFailure = written.error();
    return written.has_value();
}

core::Result<void> PropertyStorage::writeSettings() const
{
    // createXml() gives null for an invalid tree; failing here leaves the existing file untouched.
    auto xml = settings.createXml();
    if (xml == nullptr)
        return core::fail (core::ErrorCode::failed, "there is nothing to write");
    (void)settingsFile.getParentDirectory().createDirectory(); // a missing folder is reported by the write itself
    return files::writeText (settingsFile, xml->toString());
}
} // namespace nq::te
