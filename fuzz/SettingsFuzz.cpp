// The settings files: the engine's settings (with the recent projects and the key mappings stored in
// it), the suite's shared "common.json", and the MIDI mapping files (drum maps, expression maps). The
// first byte picks the file; the rest is its content.
#include "FuzzSupport.h"

#include "nq/engine/ExpressionMap.h"
#include "nq/plugins/i18n/SharedSettings.h"
#include "nq/services/midi/DrumMapService.h"
#include "nq/services/midi/MapFiles.h"
#include "nq/services/ShortcutService.h"
#include "nq/te/core/PropertyStorage.h"

namespace
{
void readEngineSettings (const juce::File& file)
{
    nq::te::PropertyStorage storage (file, file.getParentDirectory().getChildFile ("prefs"));
    // The recent projects, as the project service lists them.
    const auto recent = storage.getPropertyItem (nq::te::SettingID::recentProjects, "nqEdits", {}).toString();
    for (const auto& line : juce::StringArray::fromLines (recent))
        if (juce::File::isAbsolutePath (line))
            juce::File (line).existsAsFile();
    for (auto id :
         { nq::te::SettingID::audioDevices, nq::te::SettingID::midiDevices, nq::te::SettingID::knownPluginList })
        storage.getXmlPropertyItem (id, "state");
    storage.getPropertyItem (nq::te::SettingID::invalid, "nqPluginPrefs", {});
    // The key mappings, read and stored again.
    nq::services::ShortcutService shortcuts (storage);
    auto overrides = shortcuts.getOverrides();
    shortcuts.store (overrides);
}
} // namespace

NQ_FUZZ_TARGET
{
    nq::fuzz::setUp();
    if (size == 0)
        return 0;
    const auto folder = nq::fuzz::scratchFolder();
    const auto content = nq::fuzz::textOf (data, size, 1);
    switch (data[0] % 4)
    {
        case 0: readEngineSettings (nq::fuzz::writeInput ("Settings.xml", content)); break;
        case 1:
        {
            const nq::plugins::i18n::SharedSettings shared (nq::fuzz::writeInput ("common.json", content));
            shared.getValue ("language");
            shared.setValue ("language", "de");
            break;
        }
        case 2:
            nq::fuzz::writeInput ("maps/drums.json", content);
            for (const auto& [file, text] : nq::services::mapFiles::readJsonFiles (folder.getChildFile ("maps")))
                if (auto map = nq::services::DrumMapService::fromJson (text); map.has_value())
                    nq::services::DrumMapService::toJson (*map);
            break;
        default:
            nq::fuzz::writeInput ("maps/expression.json", content);
            for (const auto& [file, text] : nq::services::mapFiles::readJsonFiles (folder.getChildFile ("maps")))
                if (auto map = nq::engine::ExpressionMap::fromJson (text))
                    map->toJson();
            break;
    }
    return 0;
}
