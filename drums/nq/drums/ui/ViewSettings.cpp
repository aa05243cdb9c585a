/*
 * Loads and saves the view choices as a small JSON object. viewSettingsLocation only works out a
 * path; the caller passes a file to readViewSettings or writeViewSettings. Reading tolerates
 * missing members and pulls numbers into range, while writing stores the values as they are given.
 */
#include "nq/drums/ui/ViewSettings.h"

#include "nq/files/GuardedParse.h"
#include "nq/files/FileWrite.h"

namespace nq::drums
{
namespace
{
// Three members fit in far less; anything bigger is not ours.
constexpr std::int64_t maxFileBytes = 64 * 1024;
constexpr int maxNesting = 16;
} // namespace

juce::File viewSettingsLocation()
{
    const auto value = juce::SystemStats::getEnvironmentVariable ("KETTAVO_VIEW_SETTINGS", {});
    if (value.startsWith ("/"))
        return juce::File (value);
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Tolvane")
        .getChildFile ("Kettavo")
        .getChildFile ("view.json");
}

std::optional<ViewSettings> readViewSettings (const juce::File& file)
{
    const auto parsed = files::readGuardedJson (file, { maxFileBytes, "View settings", maxNesting });
    auto* object = parsed ? parsed->getDynamicObject() : nullptr;
    // The null test comes first, so parsed is dereferenced only when it holds a value.
    if (object == nullptr || parsed->isArray())
        return std::nullopt;

    ViewSettings settings;
    const auto member = [object] (const char* name, const juce::var& fallback)
    { return object->hasProperty (name) ? object->getProperty (name) : fallback; };
    settings.show3d = static_cast<bool> (member ("show3d", true));
    // Quality is clamped to the nearest end, so 7 becomes 2, whereas a camera out of range falls
    // back to 0, so 5 becomes 0 and not 4.
    settings.quality = juce::jlimit (0, 2, static_cast<int> (member ("quality", 1)));
    const int camera = static_cast<int> (member ("camera", 0));
    settings.camera = camera >= 0 && camera <= 4 ? camera : 0;
    return settings;
}

core::Result<void> writeViewSettings (const juce::File& file, const ViewSettings& settings)
{
    auto object = std::make_unique<juce::DynamicObject>();
    object->setProperty ("show3d", settings.show3d);
    object->setProperty ("quality", settings.quality);
    object->setProperty ("camera", settings.camera);
    // The var takes over the released object through its reference count and frees it at the end
    // of this statement.
    const auto text = juce::JSON::toString (juce::var (object.release()), false, 15);
    (void)file.getParentDirectory().createDirectory(); // a missing folder is reported by the write itself
    if (auto written = files::writeText (file, text, files::LineEnds::windows); !written)
        return core::fail (
            core::ErrorCode::fileAccess,
            files::withReason (
                juce::translate ("Could not save the view settings: {file}").replace ("{file}", file.getFullPathName()),
                written.error())
                .toStdString());
    return {};
}
} // namespace nq::drums
