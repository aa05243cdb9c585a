#include "nq/plugins/i18n/SharedSettings.h"

#include "nq/plugins/i18n/Format.h"

#include "nq/files/GuardedParse.h"
#include "nq/files/FileWrite.h"

namespace nq::plugins::i18n
{

SharedSettings::SharedSettings (juce::File settingsFile) : file (std::move (settingsFile)) {}

juce::File SharedSettings::defaultFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tolvane")
        .getChildFile ("common.json");
}

juce::var SharedSettings::load() const
{
    if (!file.existsAsFile())
        return {};

    // Read by every program of the suite and by every plug-in a host creates: a FIFO, a huge
    // or a deeply nested file (the framework's parser recurses) reads as no settings at all.
    auto settings = files::readGuardedJson (file, { maxFileSize, "Shared settings" });
    return settings ? *settings : juce::var();
}

juce::String SharedSettings::getValue (const juce::String& key) const
{
    const auto content = load();

    if (auto* object = content.getDynamicObject(); object != nullptr && !content.isArray())
        return object->getProperty (key).toString();

    return {};
}

core::Result<void> SharedSettings::setValue (const juce::String& key, const juce::String& value) const
{
    auto content = load();

    if (content.getDynamicObject() == nullptr || content.isArray())
        content = juce::var (new juce::DynamicObject());

    content.getDynamicObject()->setProperty (key, value);

    const auto text = juce::JSON::toString (content, false, 15).replace ("\r\n", "\n").replace ("\n", "\r\n");

    (void)file.getParentDirectory().createDirectory(); // a missing folder is reported by the write itself
    if (auto written = files::writeText (file, text); !written)
        return core::fail (core::ErrorCode::fileAccess,
                           files::withReason (format (juce::translate ("Could not save settings: {file}"),
                                                      { { "file", file.getFullPathName() } }),
                                              written.error())
                               .toStdString());
    return {};
}

} // namespace nq::plugins::i18n
