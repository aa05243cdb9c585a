/*
 * Builds the plug-in catalogue from the engine's known-plug-in list, keeps the user's choices for
 * each plug-in and runs the scans that fill that list. Listings go through collectPlugins, which
 * joins each description with its entry in the "nqPluginPrefs" settings item. The setters go
 * through changePluginPref, which loads that item, changes one member and writes it back whole.
 * Both sides find an entry by the description's identifier string. The value-tree callbacks only
 * filter the edit's changes and ask for an asynchronous update.
 */
#include "nq/services/plugins/PluginService.h"

#include "nq/services/plugins/PluginGroups.h"
#include "nq/services/ServiceError.h"

#include "nq/engine/EngineContext.h"
#include "nq/files/GuardedParse.h"
#include "nq/plugins/effects/tools/TrimProcessor.h"
#include "nq/te/model/Edit.h"
#include "nq/te/engine/Engine.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/te/core/TemporaryFileManager.h"

#include <algorithm>

namespace nq::services
{
namespace
{
// Built-in plug-ins come first, then makers and names in order, ignoring case. Two entries equal
// in all three compare false both ways, as std::stable_sort requires, and so keep the order of the
// known list.
bool comesBefore (const PluginInfo& a, const PluginInfo& b)
{
    const bool aBuiltIn = a.format == "NQ", bBuiltIn = b.format == "NQ";
    if (aBuiltIn != bBuiltIn)
        return aBuiltIn;
    if (const int byMaker = a.manufacturer.compareIgnoreCase (b.manufacturer); byMaker != 0)
        return byMaker < 0;
    return a.name.compareIgnoreCase (b.name) < 0;
}
} // namespace

PluginService::PluginService (engine::EngineContext& context, ProjectService& projectService)
    : EditTreeService (projectService, &Listener::insertsChanged), engineContext (context)
{
}

PluginService::~PluginService() = default;

void PluginService::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (te::IDs::PLUGIN))
        triggerAsyncUpdate();
}

void PluginService::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (te::IDs::PLUGIN))
        triggerAsyncUpdate();
}

void PluginService::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (property == te::IDs::enabled && tree.hasType (te::IDs::PLUGIN))
        triggerAsyncUpdate();
}

void PluginService::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int)
{
    // The tree reports just the parent and two positions, so a reorder among a track's children
    // triggers an update even when no plug-in moved.
    if (parent.hasType (te::IDs::TRACK))
        triggerAsyncUpdate();
}

bool PluginService::isTrim (const juce::PluginDescription& description)
{
    // Both parts are compared because a unique id means something only within its format; another
    // format's plug-in may carry the same number.
    return description.pluginFormatName == "NQ" && description.uniqueId == plugins::TrimProcessor::info().uniqueId;
}

const juce::StringArray& PluginService::getGroupNames() { return services::keys(); }

juce::String PluginService::getGroupDisplayName (const juce::String& group)
{
    // Matched to services::keys() by position: entry n is the text of key n. A key added, removed
    // or moved there needs the same change here, or groups get the wrong text or an index past the
    // end.
    static const char* const displayTexts[] = { "MIDI effects", "Dynamics",   "EQ",    "Filter", "Reverb and delay",
                                                "Modulation",   "Distortion", "Tools", "Other",  "Instrument" };
    const int index = getGroupNames().indexOf (group);
    return index >= 0 ? juce::translate (displayTexts[index]) : group;
}

juce::String PluginService::getCategoryDisplayName (const juce::String& category)
{
    // Pairs a stored category with the English text that serves as the translation key: "Raum"
    // gives the translation of "Room". The match is case-sensitive, so "raum" would come back as
    // it is.
    static const std::pair<const char*, const char*> catalogueCategories[] = {
        { "Dynamik", "Dynamics" },
        { "Verzerrung", "Distortion" },
        { "Raum", "Room" },
        { "Kanal", "Channel strip" },
        { "MIDI-Effekt", "MIDI effect" },
        { "Utility", "Utility" },
        { "EQ", "EQ" },
        { "Filter", "Filter" },
        { "Modulation", "Modulation" },
        { "Instrument", "Instrument" },
    };
    for (const auto& [stored, display] : catalogueCategories)
        if (category == stored)
            return juce::translate (display);
    return category;
}

juce::AudioPluginFormatManager& PluginService::getFormatManager() const
{
    return engineContext.getEngine().getPluginManager().pluginFormatManager;
}

juce::KnownPluginList& PluginService::getKnownPluginList() const
{
    return engineContext.getEngine().getPluginManager().knownPluginList;
}

juce::File PluginService::getDeadMansPedalFile() const
{
    return engineContext.getEngine().getTemporaryFileManager().getTempDirectory().getChildFile (
        "PluginScanDeadMansPedal.txt");
}

// Gives an object even when the item is unset or does not parse, so that collectPlugins can index
// it and changePluginPref can add to it without a check of their own.
juce::var PluginService::loadPluginPrefs() const
{
    const auto stored =
        engineContext.getEngine().getPropertyStorage().getPropertyItem (te::SettingID::invalid, "nqPluginPrefs", {});
    // The item is no larger than the settings file it came from.
    auto parsed = files::parseGuardedJson (stored.toString().toStdString(),
                                           { te::PropertyStorage::maxSettingsFileSize, "Plug-in preferences" });
    return parsed && parsed->isObject() ? *parsed : juce::var (new juce::DynamicObject());
}

core::Result<void> PluginService::changePluginPref (const juce::String& identifier, const juce::Identifier& member,
                                                    const juce::var& value)
{
    // Checked before anything is loaded, so an unknown identifier leaves no stray entry in the
    // settings.
    if (getKnownPluginList().getTypeForIdentifierString (identifier) == nullptr)
        return serviceError (core::ErrorCode::notFound, "Plugin not found.");

    auto prefs = loadPluginPrefs();
    // An existing entry is shared, not copied, because a var holds a counted reference to its
    // DynamicObject. Its other members therefore survive: setting "favourite" leaves "hidden" as
    // it was. A new entry becomes part of prefs only through the setProperty on prefs below.
    auto entry = prefs[juce::Identifier (identifier)];
    if (!entry.isObject())
        entry = juce::var (new juce::DynamicObject());
    entry.getDynamicObject()->setProperty (member, value);
    prefs.getDynamicObject()->setProperty (juce::Identifier (identifier), entry);

    auto& storage = engineContext.getEngine().getPropertyStorage();
    storage.setPropertyItem (te::SettingID::invalid, "nqPluginPrefs", juce::JSON::toString (prefs, true, 15));
    storage.flushSettingsToDisk();
    return {};
}

core::Result<void> PluginService::setFavourite (const juce::String& identifier, bool favourite)
{
    return changePluginPref (identifier, "favourite", favourite);
}

core::Result<void> PluginService::setHidden (const juce::String& identifier, bool hidden)
{
    return changePluginPref (identifier, "hidden", hidden);
}

core::Result<void> PluginService::setGroup (const juce::String& identifier, const juce::String& group)
{
    // Empty is let through and stored as it is; collectPlugins reads an empty group as a request
    // for the automatic one.
    if (group.isNotEmpty() && !getGroupNames().contains (group))
        return serviceError (core::ErrorCode::invalidRequest, "Unknown category: {group}", { { "group", group } });
    return changePluginPref (identifier, "group", group);
}

// Without an instrumentFilter both kinds are listed; true or false keeps only that kind. The trim
// is left out either way, even for getAllPlugins.
juce::Array<PluginInfo> PluginService::collectPlugins (std::optional<bool> instrumentFilter, bool includeHidden) const
{
    const auto prefs = loadPluginPrefs();
    juce::Array<PluginInfo> result;

    for (const auto& description : getKnownPluginList().getTypes())
    {
        if ((instrumentFilter && description.isInstrument != *instrumentFilter) || isTrim (description))
            continue;

        PluginInfo info;
        info.identifier = description.createIdentifierString();
        info.name = description.name;
        info.category = description.category;
        info.manufacturer = description.manufacturerName;
        info.format = description.pluginFormatName;
        info.isInstrument = description.isInstrument;
        info.version = description.version;

        // A plug-in without an entry gives a void var here, which reads as not favourite, not
        // hidden and no chosen group.
        const auto pref = prefs[juce::Identifier (info.identifier)];
        info.favourite = pref.isObject() && (bool)pref["favourite"];
        info.hidden = pref.isObject() && (bool)pref["hidden"];
        info.group = pref.isObject() ? pref["group"].toString() : juce::String();
        if (info.group.isEmpty())
            info.group = services::automaticGroup (info.isInstrument, info.category, info.name);

        if (!info.hidden || includeHidden)
            result.add (info);
    }

    // Stable, so that two calls over the same list give the same order.
    std::stable_sort (result.begin(), result.end(), comesBefore);
    return result;
}

juce::Array<PluginInfo> PluginService::getAvailablePlugins (bool instruments) const
{
    return collectPlugins (instruments, false);
}

juce::Array<PluginInfo> PluginService::getAllPlugins() const { return collectPlugins (std::nullopt, true); }

ScanResult PluginService::scanAllFormats (const std::function<void (const juce::String&)>& progress)
{
    auto& list = getKnownPluginList();
    ScanResult result;
    // Counted before vanished plug-ins are dropped, so the two totals show the net change: 10
    // known, 2 gone and 3 new reads as 10 before and 11 after.
    result.typesBefore = list.getNumTypes();

    for (auto* format : getFormatManager().getFormats())
    {
        if (!format->canScanForPlugins())
            continue;

        // what was removed from disk since the last scan leaves the list
        for (const auto& type : list.getTypesForFormat (*format))
            if (!format->doesPluginStillExist (type))
                list.removeType (type);

        juce::PluginDirectoryScanner scanner (list, *format, format->getDefaultLocationsToSearch(), true,
                                              getDeadMansPedalFile(), true);
        // told before each file is scanned, so that a file that hangs the scan is the one named last
        for (auto next = scanner.getNextPluginFileThatWillBeScanned(); next.isNotEmpty();
             next = scanner.getNextPluginFileThatWillBeScanned())
        {
            if (progress)
                progress (format->getName() + ": " + next);
            juce::String ignored;
            // The true flag skips files whose entry in the list is still up to date. False means
            // that no file is left, which ends this format's scan.
            if (!scanner.scanNextFile (true, ignored))
                break;
        }

        result.failedFiles.addArray (scanner.getFailedFiles());
    }

    list.sendSynchronousChangeMessage();
    result.typesAfter = list.getNumTypes();
    return result;
}

// The result is the growth of the list: a file whose types are all known already adds 0, a bundle
// with three new types adds 3.
int PluginService::addPluginFiles (const juce::Array<juce::File>& files)
{
    auto& list = getKnownPluginList();
    const int before = list.getNumTypes();

    for (const auto& file : files)
    {
        for (auto* format : getFormatManager().getFormats())
        {
            // A file goes to the first format that claims it and to no other, even if the scan
            // then finds nothing; a file that no format claims is passed over.
            if (!format->fileMightContainThisPluginType (file.getFullPathName()))
                continue;
            juce::OwnedArray<juce::PluginDescription> found;
            list.scanAndAddFile (file.getFullPathName(), true, found, *format);
            break;
        }
    }

    list.sendSynchronousChangeMessage();
    return list.getNumTypes() - before;
}
} // namespace nq::services
