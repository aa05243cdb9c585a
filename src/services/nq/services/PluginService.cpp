/*
 * Builds sorted plug-in lists from the engine's known-plug-in list and adds to that list by
 * scanning. Both public listings go through one collector, which filters the engine's
 * descriptions, merges in the preferences stored as JSON in the engine's settings, and sorts the
 * result. No copy is kept between calls, so a listing made after a scan or a preference change
 * already reflects it. Both scans write straight into the engine's list and then notify its
 * listeners before they return.
 */
#include "nq/services/PluginService.h"

#include "nq/services/PluginGroups.h"

#include <nq/engine/EngineContext.h>
#include <nq/plugins/PluginCatalog.h>
#include <nq/te/PluginManager.h>
#include <nq/te/PropertyStorage.h>
#include <nq/te/TemporaryFileManager.h>

#include <algorithm>

namespace nq::services
{
namespace
{
// The channel trim is built into every track; offering it as an insert would double it.
bool isBuiltInTrim (const juce::PluginDescription& description)
{
    if (description.pluginFormatName != "NQ")
        return false;
    // The name only finds the trim's catalogue entry; the unique id decides the match. Without
    // such an entry nothing is filtered out.
    for (const auto& entry : plugins::PluginCatalog::entries())
        if (entry.info.name == "NQ Trim")
            return description.uniqueId == entry.info.uniqueId;
    return false;
}

// Sort order: built-in plug-ins first, then by manufacturer, then by name, both ignoring case. A
// "NQ" plug-in by "Zeta" thus comes before a VST3 by "Alpha".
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
    : engineContext (context), project (projectService)
{
    project.addListener (this);
}

PluginService::~PluginService()
{
    project.removeListener (this);
}

void PluginService::projectChanged()
{
}

const juce::StringArray& PluginService::getGroupNames()
{
    return pluginGroups::keys();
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
    return engineContext.getEngine().getTemporaryFileManager().getTempDirectory().getChildFile ("PluginScanDeadMansPedal.txt");
}

juce::var PluginService::loadPluginPrefs() const
{
    const auto stored = engineContext.getEngine().getPropertyStorage().getPropertyItem (te::SettingID::invalid, "nqPluginPrefs", {});
    auto parsed = juce::JSON::parse (stored.toString());
    // Missing, broken or non-object JSON becomes an empty object, so callers can look up
    // properties without checking first.
    return parsed.isObject() ? parsed : juce::var (new juce::DynamicObject());
}

juce::Array<PluginInfo> PluginService::collectPlugins (std::optional<bool> instrumentFilter, bool includeHidden) const
{
    const auto prefs = loadPluginPrefs();
    juce::Array<PluginInfo> result;

    for (const auto& description : getKnownPluginList().getTypes())
    {
        // An unset filter lets instruments and effects through alike. The trim is dropped in
        // either case, even when hidden entries are wanted.
        if ((instrumentFilter && description.isInstrument != *instrumentFilter) || isBuiltInTrim (description))
            continue;

        PluginInfo info;
        info.identifier = description.createIdentifierString();
        info.name = description.name;
        info.category = description.category;
        info.manufacturer = description.manufacturerName;
        info.format = description.pluginFormatName;
        info.isInstrument = description.isInstrument;
        info.version = description.version;

        // Preferences are keyed by the description's identifier string. A plug-in without an entry
        // yields a void value here, so it is neither favourite nor hidden.
        const auto pref = prefs[juce::Identifier (info.identifier)];
        info.favourite = pref.isObject() && (bool)pref["favourite"];
        info.hidden = pref.isObject() && (bool)pref["hidden"];
        info.group = pref.isObject() ? pref["group"].toString() : juce::String();
        // A group chosen by the user wins; only an empty one is worked out from type, category and
        // name.
        if (info.group.isEmpty())
            info.group = pluginGroups::automaticGroup (info.isInstrument, info.category, info.name);

        if (!info.hidden || includeHidden)
            result.add (info);
    }

    std::sort (result.begin(), result.end(), comesBefore);
    return result;
}

juce::Array<PluginInfo> PluginService::getAvailablePlugins (bool instruments) const
{
    // The bool becomes a set optional, so false means "effects only" and not "no filter".
    return collectPlugins (instruments, false);
}

juce::Array<PluginInfo> PluginService::getAllPlugins() const
{
    return collectPlugins (std::nullopt, true);
}

ScanResult PluginService::scanAllFormats (const std::function<void (const juce::String&)>& progress)
{
    auto& list = getKnownPluginList();
    ScanResult result;
    result.typesBefore = list.getNumTypes();

    for (auto* format : getFormatManager().getFormats())
    {
        if (!format->canScanForPlugins())
            continue;

        // Searches the folders recursively, and the last argument also admits plug-ins that need
        // asynchronous instantiation. The scanner works through the pedal file, which is shared by
        // all formats.
        juce::PluginDirectoryScanner scanner (list, *format, format->getDefaultLocationsToSearch(), true,
                                              getDeadMansPedalFile(), true);
        juce::String name;
        // With true, files whose list entries are still up to date are not loaded again, which
        // keeps repeated scans short.
        while (scanner.scanNextFile (true, name))
            if (progress)
                progress (format->getName() + ": " + name);

        result.failedFiles.addArray (scanner.getFailedFiles());
    }

    // Listeners run inside this call, before the final count is taken and the result returned.
    list.sendSynchronousChangeMessage();
    result.typesAfter = list.getNumTypes();
    return result;
}

int PluginService::addPluginFiles (const juce::Array<juce::File>& files)
{
    auto& list = getKnownPluginList();
    // The return value is the growth of the list: 40 types before and 43 after give 3, while files
    // already known and unchanged add 0.
    const int before = list.getNumTypes();

    for (const auto& file : files)
    {
        for (auto* format : getFormatManager().getFormats())
        {
            // The first format that accepts the path gets the file, and the break below keeps
            // later formats from trying it, even if that scan found nothing.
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
