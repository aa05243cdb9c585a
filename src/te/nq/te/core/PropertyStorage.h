#pragma once

#include "nq/core/Error.h"

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace nq::te
{
/** The engine's settings. Only the numbers of "invalid" (0) and "recentProjects" (61)
    are fixed, because other programs' settings items live under them. */
enum class SettingID
{
    invalid = 0,
    audioDevices = 1,
    midiDevices = 2,
    knownPluginList = 3,
    deadMansPedal = 4,
    retrospectiveRecord = 5,
    recentProjects = 61
};

/** The stable text under which a setting is stored. */
juce::String settingName (SettingID id);

/** The engine's settings file: one value per setting plus named items under a setting.
    Every write goes to disk at once (written beside the file, then moved over it), so a
    crash never leaves a half-written file. A file that cannot be read is moved aside to
    "<name>.unreadable.xml" and the engine starts from empty settings. Message thread only. */
class PropertyStorage
{
public:
    /** A settings file larger than this is set aside unread. */
    static constexpr juce::int64 maxSettingsFileSize = 64 * 1024 * 1024;

    /** Settings kept in the file "Settings.xml" of the application's preferences folder. */
    explicit PropertyStorage (const juce::String& applicationName);

    /** Settings kept in the given file, with the given preferences folder. */
    PropertyStorage (juce::File settingsFile, juce::File appPrefsFolder);

    virtual ~PropertyStorage() = default;

    juce::var getProperty (SettingID setting, const juce::var& defaultValue = {}) const;
    void setProperty (SettingID setting, const juce::var& value);
    void removeProperty (SettingID setting);

    juce::var getPropertyItem (SettingID setting, juce::StringRef itemName, const juce::var& defaultValue = {}) const;
    void setPropertyItem (SettingID setting, juce::StringRef itemName, const juce::var& value);
    void removePropertyItem (SettingID setting, juce::StringRef itemName);

    /** An XML value stored as an item (the known plug-in list, device states). */
    std::unique_ptr<juce::XmlElement> getXmlPropertyItem (SettingID setting, juce::StringRef itemName) const;
    void setXmlPropertyItem (SettingID setting, juce::StringRef itemName, const juce::XmlElement& xml);

    /** Writes the settings to disk; false when the file could not be written (see getLastWriteFailure). */
    bool flushSettingsToDisk();

    /** Why the newest write of the settings failed (its message is the reason in English words);
        nothing once a write has succeeded. */
    const std::optional<core::Error>& getLastWriteFailure() const noexcept { return lastWriteFailure; }

    /** The folder of the application's own preference files (presets and the like). */
    juce::File getAppPrefsFolder() const { return appPrefsFolder; }

    /** The settings file. */
    juce::File getSettingsFile() const { return settingsFile; }

    /** Where an unreadable settings file was moved, or an empty file when none was. */
    juce::File getSetAsideFile() const { return setAsideFile; }

private:
    void load();
    core::Result<void> writeSettings() const;
    juce::ValueTree findItem (SettingID setting, juce::StringRef itemName) const;

    juce::File settingsFile, appPrefsFolder, setAsideFile;
    std::optional<core::Error> lastWriteFailure;
    juce::ValueTree settings { "SETTINGS" };

    JUCE_DECLARE_NON_COPYABLE (PropertyStorage)
};
} // namespace nq::te
