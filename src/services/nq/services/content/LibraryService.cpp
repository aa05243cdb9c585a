/*
 * Merges instrument plug-ins, SFZ instruments and user presets into one list of items that can be
 * searched, tagged and marked as favourites. getItems builds the list anew on each call and lays
 * the stored tags and favourites over it by item id; search, getAllTags and exists all work on its
 * result. Changes load the settings file, edit the entry for one id and write everything back.
 * Plug-in favourites are the exception: PluginService keeps them, while tags added to a plug-in
 * are stored here.
 */
#include "nq/services/content/LibraryService.h"

#include "nq/services/content/ContentService.h"
#include "nq/services/plugins/PluginService.h"
#include "nq/services/ServiceError.h"

#include "nq/files/GuardedParse.h"
#include "nq/files/FileWrite.h"

#include <algorithm>

namespace nq::services
{
namespace
{
// Favourites, tags and recent items: far larger is no settings file of ours.
constexpr std::int64_t maxSettingsBytes = 4 * 1024 * 1024;

void addIfNew (juce::StringArray& tags, const juce::String& tag)
{
    // Exact comparison, so "Piano" and "piano" can both be tags of one item; getAllTags merges
    // them.
    if (!tags.contains (tag, false))
        tags.add (tag);
}

/** Words of a search text; a quoted section is one word. */
juce::StringArray searchWords (const juce::String& text)
{
    juce::StringArray words;
    // The text soft "grand piano" gives two words, soft and grand piano. The tokenizer leaves the
    // quotes on, so they are stripped below, and a pair with nothing inside is dropped.
    words.addTokens (text.trim(), " ", "\"");
    juce::StringArray result;
    for (auto w : words)
    {
        w = w.unquoted().trim();
        if (w.isNotEmpty())
            result.add (w);
    }
    return result;
}
} // namespace

juce::var LibraryService::loadSettings() const
{
    auto parsed = files::readGuardedJson (file, { maxSettingsBytes, "Library settings" });
    // The result is an object in every case, so callers may use getDynamicObject without a null
    // check.
    return parsed && parsed->isObject() ? *parsed : juce::var (new juce::DynamicObject());
}

// Passes on the raw write error; writeSettings wraps it in a message that names the file.
core::Result<void> LibraryService::storeSettings (const juce::var& settings) const
{
    (void)file.getParentDirectory().createDirectory(); // a missing folder is reported by the write itself
    return files::writeText (file, juce::JSON::toString (settings, false), files::LineEnds::windows);
}

core::Result<void> LibraryService::writeSettings (const juce::var& settings) const
{
    // A lost write would report success for a change that is gone at the next start.
    if (auto stored = storeSettings (settings); !stored)
        return serviceError (core::ErrorCode::fileAccess, "File is not writable: {path}",
                             { { "path", file.getFullPathName() } }, stored.error());
    return {};
}

// Ids carry a prefix for their source ("plugin:", "sfz:" or "preset:"), and the settings file uses
// them as keys. Changing how an id is formed would cut items off from their stored tags and
// favourites.
std::vector<LibraryItem> LibraryService::getItems() const
{
    const auto settings = loadSettings();
    std::vector<LibraryItem> items;

    for (auto& info : plugins.getAllPlugins())
    {
        if (!info.isInstrument || info.hidden)
            continue;
        // The favourite mark comes straight from the plug-in's own record and is not overwritten
        // further down.
        LibraryItem item {
            "plugin:" + info.identifier, LibraryItem::plugin, info.name, info.manufacturer, {}, info.favourite
        };
        item.tags.add (TRANS ("Plugin"));
        addIfNew (item.tags, info.format);
        if (info.manufacturer.isNotEmpty())
            addIfNew (item.tags, info.manufacturer);
        items.push_back (std::move (item));
    }

    for (auto& instrument : content.getInstruments())
    {
        LibraryItem item { "sfz:" + instrument.file.getFullPathName(),
                           LibraryItem::sfz,
                           instrument.name,
                           instrument.libraryName,
                           {},
                           false };
        item.tags.add (TRANS ("Library"));
        item.tags.add (instrument.libraryName);
        // For a package, the group "Pack-1/Strings/Violin" gives the tags Strings and Violin; for
        // a user folder it gives all three. An empty group adds none.
        juce::StringArray groups;
        groups.addTokens (instrument.group, "/", {});
        groups.removeEmptyStrings();
        // A package's first folder is its archive's top folder, which says nothing.
        for (int i = ContentService::isUserLibrary (instrument.libraryId) ? 0 : 1; i < groups.size(); ++i)
            addIfNew (item.tags, groups[i]);
        items.push_back (std::move (item));
    }

    for (auto& preset : plugins.getAllUserPresets (true))
    {
        LibraryItem item { "preset:" + preset.pluginIdentifier + "|" + preset.presetName,
                           LibraryItem::preset,
                           preset.presetName,
                           preset.pluginName,
                           {},
                           false };
        item.tags.add (TRANS ("Preset"));
        item.tags.add (preset.pluginName);
        items.push_back (std::move (item));
    }

    for (auto& item : items)
    {
        // An id without an entry gives a void value, and looking up a property in that is void
        // again. Such items get no extra tags and count as no favourite.
        const auto& stored = settings[juce::Identifier (item.id)];
        if (const auto* own = stored["tags"].getArray())
            for (auto& tag : *own)
                addIfNew (item.tags, tag.toString());
        // Plug-ins are left out because setFavourite never stores their mark here; reading it
        // would reset the one set above.
        if (item.kind != LibraryItem::plugin)
            item.favourite = static_cast<bool> (stored["favourite"]);
    }

    // Favourites come first, then names in natural order without regard to case. Being stable, the
    // sort keeps plug-ins before libraries before presets where names are equal.
    std::stable_sort (items.begin(), items.end(),
                      [] (const LibraryItem& a, const LibraryItem& b)
                      {
                          if (a.favourite != b.favourite)
                              return a.favourite;
                          return a.name.compareNatural (b.name, false) < 0;
                      });
    return items;
}

// An item must pass all filters, and every word must occur somewhere in it. An empty text has no
// words and so lets each item through.
std::vector<LibraryItem> LibraryService::search (const juce::String& text, const juce::String& tag,
                                                 bool favouritesOnly) const
{
    const auto words = searchWords (text);
    std::vector<LibraryItem> found;
    for (auto& item : getItems())
    {
        if (favouritesOnly && !item.favourite)
            continue;
        // The tag must match as a whole, ignoring case, while search words also match parts of
        // words.
        if (tag.isNotEmpty() && !item.tags.contains (tag, true))
            continue;
        // Joined into one text, so each word may be found in a different field: one in the name,
        // another in a tag.
        const auto haystack = item.name + " " + item.detail + " " + item.tags.joinIntoString (" ");
        if (std::all_of (words.begin(), words.end(),
                         [&] (const juce::String& w) { return haystack.containsIgnoreCase (w); }))
            found.push_back (item);
    }
    return found;
}

juce::StringArray LibraryService::getAllTags() const
{
    juce::StringArray tags;
    for (auto& item : getItems())
        for (auto& tag : item.tags)
            if (!tags.contains (tag, true))
                tags.add (tag);
    std::sort (tags.begin(), tags.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compareNatural (b, false) < 0; });
    return tags;
}

bool LibraryService::exists (const juce::String& id) const
{
    // Builds the complete list, including the walk over the SFZ folders, so this costs as much as
    // getItems.
    const auto items = getItems();
    return std::any_of (items.begin(), items.end(), [&] (const LibraryItem& i) { return i.id == id; });
}

core::Result<void> LibraryService::setFavourite (const juce::String& id, bool favourite)
{
    // A plug-in's favourite mark lives in the catalogue, where the plug-in menus see it too.
    if (id.startsWith ("plugin:"))
        return plugins.setFavourite (id.fromFirstOccurrenceOf ("plugin:", false, false), favourite);
    // Keeps the settings file from gaining entries for items that are not there.
    if (!exists (id))
        return serviceError (core::ErrorCode::notFound, "Entry not found.");
    auto settings = loadSettings();
    // The var shares its object with the settings, so an existing entry keeps its tags when the
    // mark is set. A new object belongs to nothing yet, which is why the entry is put back under
    // its id below.
    auto entry = settings[juce::Identifier (id)];
    if (!entry.isObject())
        entry = juce::var (new juce::DynamicObject());
    entry.getDynamicObject()->setProperty ("favourite", favourite);
    settings.getDynamicObject()->setProperty (juce::Identifier (id), entry);
    return writeSettings (settings);
}

core::Result<void> LibraryService::addTag (const juce::String& id, const juce::String& tag)
{
    // Trimmed before the check, so a tag of spaces alone is refused and " warm " is stored as
    // "warm".
    const auto trimmed = tag.trim();
    if (trimmed.isEmpty())
        return serviceError (core::ErrorCode::invalidRequest, "Empty tag.");
    if (!exists (id))
        return serviceError (core::ErrorCode::notFound, "Entry not found.");
    auto settings = loadSettings();
    auto entry = settings[juce::Identifier (id)];
    if (!entry.isObject())
        entry = juce::var (new juce::DynamicObject());
    // Works on a copy of the stored array, or on an empty one for a first tag, and then replaces
    // the property.
    juce::Array<juce::var> tags;
    if (const auto* existing = entry["tags"].getArray())
        tags = *existing;
    // A tag already stored is not added twice, and the call still succeeds.
    if (!tags.contains (trimmed))
        tags.add (trimmed);
    entry.getDynamicObject()->setProperty ("tags", tags);
    settings.getDynamicObject()->setProperty (juce::Identifier (id), entry);
    return writeSettings (settings);
}

// Only tags stored in the settings can go. Those getItems derives, such as a plug-in's format, are
// not found here. The item itself is not looked up, so tags of an item that has disappeared can
// still be removed.
core::Result<void> LibraryService::removeTag (const juce::String& id, const juce::String& tag)
{
    // An empty string is no valid Identifier, so it must not reach the lookup below.
    if (id.isEmpty())
        return serviceError (core::ErrorCode::notFound, "Only your own tags can be removed.");
    auto settings = loadSettings();
    auto entry = settings[juce::Identifier (id)];
    auto* tags = entry["tags"].getArray();
    if (tags == nullptr || !tags->contains (tag))
        return serviceError (core::ErrorCode::notFound, "Only your own tags can be removed.");
    // The pointer leads to the array inside the loaded settings, so removing here changes what is
    // written next, without setting the property again.
    tags->removeAllInstancesOf (tag);
    return writeSettings (settings);
}
} // namespace nq::services
