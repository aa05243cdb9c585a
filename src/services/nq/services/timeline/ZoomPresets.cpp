// The user's zoom presets, kept in the engine's settings (not in the project).
#include "nq/services/timeline/TimelineService.h"

#include "nq/files/GuardedParse.h"
#include "nq/services/ServiceError.h"

#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/core/PropertyStorage.h"

namespace nq::services
{
namespace
{
// Reading and writing share this key; changing it would lose sight of the presets already stored.
constexpr const char* zoomPresetsItem = "nqZoomPresets";
}

juce::Array<ZoomPreset> TimelineService::getZoomPresets() const
{
    // The edit serves just as the way to the engine and its settings, so without a project the
    // list is empty even if presets are stored.
    juce::Array<ZoomPreset> presets;
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return presets;

    const auto text =
        edit->engine.getPropertyStorage().getPropertyItem (te::SettingID::invalid, zoomPresetsItem).toString();
    // The item is no larger than the settings file it came from.
    const auto parsed =
        files::parseGuardedJson (text.toStdString(), { te::PropertyStorage::maxSettingsFileSize, "Zoom presets" });
    // Text that can't be parsed, or that holds something other than an array, counts as no
    // presets.
    if (auto* array = parsed ? parsed->getArray() : nullptr)
        for (const auto& element : *array)
        {
            // A missing width reads as 0 and drops the entry, as do negative and non-finite ones;
            // the remaining entries still load.
            const double seconds = element.getProperty ("seconds", 0.0);
            if (seconds > 0.0 && std::isfinite (seconds))
                presets.add ({ element.getProperty ("name", {}).toString(), seconds });
        }
    // an item edited by hand may be out of order; the menus list presets by width
    std::stable_sort (presets.begin(), presets.end(), [] (auto& a, auto& b) { return a.seconds < b.seconds; });
    return presets;
}

void TimelineService::storeZoomPresets (const juce::Array<ZoomPreset>& presets)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return;

    juce::Array<juce::var> array;
    for (const auto& preset : presets)
    {
        // The var takes shared ownership of the object through its reference count, so it must not
        // be deleted here.
        auto* object = new juce::DynamicObject();
        object->setProperty ("name", preset.name);
        object->setProperty ("seconds", preset.seconds);
        array.add (juce::var (object));
    }
    auto& settings = edit->engine.getPropertyStorage();
    // The whole list replaces the stored item, so callers have to pass the presets they want to
    // keep as well.
    settings.setPropertyItem (te::SettingID::invalid, zoomPresetsItem,
                              juce::JSON::toString (juce::var (array), true, 15));
    // Written out at once, so the change doesn't depend on a later save of the settings.
    settings.flushSettingsToDisk();
}

core::Result<void> TimelineService::saveZoomPreset (const ZoomPreset& preset)
{
    if (!project.hasProject())
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    const auto name = preset.name.trim();
    // Written as !(x > 0.0) so that NaN is refused too; x <= 0.0 would let it through to the next
    // test.
    if (name.isEmpty() || !(preset.seconds > 0.0) || !std::isfinite (preset.seconds))
        return serviceError (core::ErrorCode::invalidRequest, "A zoom preset needs a name and a width.");

    auto presets = getZoomPresets();
    // Saving under an existing name replaces that preset. The comparison is case-sensitive, so
    // "Verse" and "verse" stay separate, while " Verse " was trimmed above and replaces "Verse".
    presets.removeIf ([&name] (const ZoomPreset& p) { return p.name == name; });
    presets.add ({ name, preset.seconds });
    // Presets of equal width keep their order, with the new one last among them.
    std::stable_sort (presets.begin(), presets.end(), [] (auto& a, auto& b) { return a.seconds < b.seconds; });
    storeZoomPresets (presets);
    return {};
}

core::Result<void> TimelineService::removeZoomPreset (const juce::String& name)
{
    auto presets = getZoomPresets();
    // Nothing removed means nothing to write. Without a project the list is empty, so the answer
    // is "not found" then too.
    if (presets.removeIf ([&name] (const ZoomPreset& p) { return p.name == name; }) == 0)
        return serviceError (core::ErrorCode::notFound, "Zoom preset not found.");
    storeZoomPresets (presets);
    return {};
}
} // namespace nq::services
