/*
 * Collects at most two messages about the settings storage, one for a damaged file set aside and
 * one for a failed write. The two checks are independent, so both can appear together, and an
 * empty list means there is nothing to tell.
 */
#include "nq/app/StartNotices.h"

#include "nq/files/FileWrite.h"
#include "nq/plugins/i18n/Format.h"
#include "nq/te/core/PropertyStorage.h"

namespace nq::app
{
juce::StringArray settingsNotices (te::PropertyStorage& storage)
{
    using plugins::i18n::format;
    juce::StringArray notices;

    if (const auto aside = storage.getSetAsideFile(); aside != juce::File())
        notices.add (format (TRANS ("The settings file could not be read, so the program started with default settings "
                                    "(recent projects, devices, plugins). The damaged file was kept as: {path}"),
                             { { "path", aside.getFullPathName() } }));

    // The write is attempted here so that a failure shows at start, before the user changes
    // anything.
    if (!storage.flushSettingsToDisk())
    {
        const auto& failure = storage.getLastWriteFailure();
        const auto message = format (TRANS ("Could not save settings: {file}"),
                                     { { "file", storage.getSettingsFile().getFullPathName() } });
        // The reason is added only when the storage recorded one.
        notices.add ((failure ? files::withReason (message, *failure) : message) + "\n" +
                     TRANS ("Changes to the settings will be lost when the program ends."));
        juce::Logger::writeToLog ("Einstellungen nicht speicherbar: " + storage.getSettingsFile().getFullPathName());
    }
    return notices;
}
} // namespace nq::app
