/*
 * Turns the preset manager's flat list into a catalogue that can be searched, marked and edited.
 * rebuild() makes one entry per manager preset: factory presets take category, tags and captions
 * from the built-in table, user presets from attributes in their own XML files, read through a
 * cache. Callers name a preset by its position in the entries, and the entry's index leads back to
 * the manager. An edit of a user preset goes to its file first, then the catalogue is rebuilt and
 * the listeners are told. Favourites are kept apart as names and must be loaded before rebuild()
 * sets the marks.
 */
#include "nq/wave/presets/PresetLibrary.h"

#include "nq/wave/presets/FactoryPreset.h"

#include "nq/core/GuardedRead.h"
#include "nq/files/FileWrite.h"
#include "nq/plugins/StoredState.h"
#include "nq/plugins/i18n/Format.h"

#include <algorithm>

namespace nq::wave::presets
{
namespace
{
// These names serve twice: as XML attributes in preset files and as properties of the live state.
// Changing one would cut off what existing files hold.
const juce::Identifier categoryProperty ("presetCategory"), tagsProperty ("presetTags"),
    macrosProperty ("presetMacros");

// Reading and parsing report through the same Result, so a caller checks once for both. The read
// is capped at the size limit for stored state.
core::Result<std::unique_ptr<juce::XmlElement>> readPresetXml (const juce::File& file)
{
    const auto bytes =
        core::readRegularFile (file.getFullPathName().toStdString(), plugins::maxStoredStateSize, "Preset");
    if (!bytes)
        return std::unexpected (bytes.error());
    return plugins::parseStoredXml (juce::String::fromUTF8 (bytes->data(), static_cast<int> (bytes->size())));
}

std::unexpected<core::Error> failure (core::ErrorCode code, const juce::String& text)
{
    return core::fail (code, text.toStdString());
}
} // namespace

// Position carries the meaning, so empty pieces are kept: "Motion,,Air" gives "Motion", "", "Air",
// "". Pieces after the fourth are dropped.
std::array<juce::String, 4> splitMacros (const juce::String& text)
{
    std::array<juce::String, 4> captions;
    if (text.isEmpty())
        return captions;
    const auto pieces = juce::StringArray::fromTokens (text, ",", "");
    for (int i = 0; i < 4 && i < pieces.size(); ++i)
        captions[static_cast<std::size_t> (i)] = pieces[i].trim();
    return captions;
}

// The order matters: rebuild() looks names up in the favourites, so they are loaded first, and the
// manager can only call back once the entries exist.
PresetLibrary::PresetLibrary (plugins::presets::PresetManager& presetManager,
                              juce::AudioProcessorValueTreeState& parameterState, juce::File favourites_)
    : manager (presetManager), state (parameterState), favouritesFile (std::move (favourites_))
{
    loadFavourites();
    rebuild();
    manager.addListener (this);
}

PresetLibrary::~PresetLibrary() { manager.removeListener (this); }

// The position is translated to the manager's own index; an invalid one is an error here, whereas
// setFavourite() ignores it.
core::Result<void> PresetLibrary::load (int position)
{
    if (!isValid (position))
        return failure (core::ErrorCode::invalidRequest, juce::translate ("No preset at this position"));
    return manager.load (entries[static_cast<std::size_t> (position)].index);
}

// The list is cleared first, so a missing or unreadable file leaves no favourites. Entries keep
// their old marks until the next rebuild().
void PresetLibrary::loadFavourites()
{
    favourites.clear();
    if (!favouritesFile.existsAsFile())
        return;
    const auto bytes =
        core::readRegularFile (favouritesFile.getFullPathName().toStdString(), 1024 * 1024, "Favourites");
    // Text that is not UTF-8 is left unread: the framework's strings of it read past their end.
    if (!bytes || !juce::CharPointer_UTF8::isValidString (bytes->data(), static_cast<int> (bytes->size())))
        return;
    const auto lines =
        juce::StringArray::fromLines (juce::String::fromUTF8 (bytes->data(), static_cast<int> (bytes->size())));
    for (const auto& line : lines)
        if (const auto name = line.trim(); name.isNotEmpty())
            favourites.addIfNotAlreadyThere (name);
}

// A default-constructed file means there is nowhere to store, which counts as success.
core::Result<void> PresetLibrary::saveFavourites() const
{
    if (favouritesFile == juce::File())
        return {};
    const auto cannot =
        juce::translate ("Cannot save the favourites: {file}").replace ("{file}", favouritesFile.getFullPathName());
    (void)favouritesFile.getParentDirectory().createDirectory(); // a missing folder is reported by the write itself
    if (auto written = files::writeText (favouritesFile, favourites.joinIntoString ("\n"), files::LineEnds::windows);
        !written)
        return failure (core::ErrorCode::fileAccess, files::withReason (cannot, written.error()));
    return {};
}

// An invalid position or an unchanged mark returns success without writing or notifying. Otherwise
// the result of saving is held back until the listeners have been told, because the mark changes
// in memory even when the write fails.
core::Result<void> PresetLibrary::setFavourite (int position, bool on)
{
    if (!isValid (position))
        return {};
    auto& entry = entries[static_cast<std::size_t> (position)];
    if (entry.favourite == on)
        return {};
    entry.favourite = on;
    if (on)
        favourites.addIfNotAlreadyThere (entry.name);
    else
        favourites.removeString (entry.name);
    auto saved = saveFavourites();
    notify();
    return saved;
}

// Duplicates are found without regard to case and the first spelling wins: "Dark, dark,,Wide"
// gives "Dark" and "Wide".
juce::StringArray PresetLibrary::parseTags (const juce::String& text)
{
    juce::StringArray tags;
    for (const auto& piece : juce::StringArray::fromTokens (text, ",", ""))
        if (const auto tag = piece.trim(); tag.isNotEmpty())
            tags.addIfNotAlreadyThere (tag, true);
    return tags;
}

// Read from the live state, not from the entries, so the captions belong to what is loaded now.
std::array<juce::String, 4> PresetLibrary::getCurrentMacroNames() const
{
    return splitMacros (state.state.getProperty (macrosProperty).toString());
}

// The factory categories come first in their fixed order, then others as the entries bring them
// up. Unlike tags, categories that differ only in case count as different.
juce::StringArray PresetLibrary::getCategories() const
{
    auto categories = factoryCategories();
    for (const auto& entry : entries)
        categories.addIfNotAlreadyThere (entry.category);
    return categories;
}

juce::StringArray PresetLibrary::getTags() const
{
    auto tags = factoryTags();
    for (const auto& entry : entries)
        for (const auto& tag : entry.tags)
            tags.addIfNotAlreadyThere (tag, true);
    return tags;
}

// Returns positions in the entries, in catalogue order. All the criteria must hold together; an
// empty category, tag list or search excludes nothing.
std::vector<int> PresetLibrary::find (const LibraryFilter& filter) const
{
    juce::StringArray words;
    for (const auto& piece : juce::StringArray::fromTokens (filter.search.toLowerCase(), " ", ""))
        if (piece.trim().isNotEmpty())
            words.add (piece);

    std::vector<int> found;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        if ((filter.scope == 1 && !e.factory) || (filter.scope == 2 && e.factory) ||
            (filter.scope == 3 && !e.favourite))
            continue;
        if (filter.category.isNotEmpty() && filter.category != e.category)
            continue;
        if (!std::all_of (filter.tags.begin(), filter.tags.end(),
                          [&e] (const juce::String& t) { return e.tags.contains (t, true); }))
            continue;
        if (!words.isEmpty())
        {
            // Both the stored and the translated words are searched, so either language finds a
            // preset. Each search word may match anywhere: "deep amb" finds "Deep Space" in
            // "Ambience".
            auto text = e.name + " " + e.category + " " + juce::translate (e.category);
            for (const auto& tag : e.tags)
                text << " " << tag << " " << juce::translate (tag);
            text = text.toLowerCase();
            if (!std::all_of (words.begin(), words.end(),
                              [&text] (const juce::String& w) { return text.contains (w); }))
                continue;
        }
        found.push_back (static_cast<int> (i));
    }
    return found;
}

// The cache is keyed by full path and holds only while the modification time is the same, so a
// rebuild parses just the files that are new or changed.
PresetLibrary::FileMeta PresetLibrary::readMeta (const juce::File& file)
{
    const auto key = file.getFullPathName();
    const auto modified = file.getLastModificationTime();
    if (const auto cached = metaCache.find (key); cached != metaCache.end() && cached->second.modified == modified)
        return cached->second;

    FileMeta meta;
    meta.modified = modified;
    if (const auto xml = readPresetXml (file))
    {
        meta.category = (*xml)->getStringAttribute (categoryProperty).trim();
        meta.tags = parseTags ((*xml)->getStringAttribute (tagsProperty));
        meta.macroNames = splitMacros ((*xml)->getStringAttribute (macrosProperty));
    }
    // A failed read is cached too, with empty fields, so a broken file is not parsed again until
    // its time changes.
    metaCache[key] = meta;
    return meta;
}

// Replaces every entry, so references into the entries end here. It does not notify; that is left
// to the caller.
void PresetLibrary::rebuild()
{
    entries.clear();
    const auto& presets = manager.getPresets();
    const auto& table = factoryPresets();
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        LibraryEntry entry;
        entry.index = static_cast<int> (i);
        entry.name = preset.name;
        entry.factory = preset.factory;
        entry.favourite = favourites.contains (preset.name);
        if (preset.factory)
        {
            // Factory presets are matched by position: the registration keeps the table's order.
            if (cursor < table.size() && juce::String::fromUTF8 (table[cursor].name.c_str()) == preset.name)
            {
                const auto& f = table[cursor];
                entry.category = juce::String::fromUTF8 (f.category.c_str());
                for (const auto& tag : f.tags)
                    entry.tags.add (juce::String::fromUTF8 (tag.c_str()));
                for (std::size_t m = 0; m < 4; ++m)
                    entry.macroNames[m] = juce::String::fromUTF8 (f.macroNames[m].c_str());
            }
            else
            {
                entry.category = preset.category;
            }
            // The cursor moves on after a mismatch as well. If the third factory preset differs
            // from the third row, only that one falls back to the manager's category, and the
            // fourth is still compared with the fourth row.
            ++cursor;
        }
        else
        {
            const auto meta = readMeta (preset.file);
            entry.category =
                meta.category.isEmpty() ? juce::String (plugins::presets::PresetManager::userCategory) : meta.category;
            entry.tags = meta.tags;
            entry.macroNames = meta.macroNames;
        }
        entries.push_back (std::move (entry));
    }
}

// Looks for a reason to rebuild before doing so: another count, a changed name or kind, or a user
// file whose time no longer matches the cache. Listeners are told in any case, since the current
// preset may have changed while the list did not.
void PresetLibrary::presetChanged()
{
    const auto& presets = manager.getPresets();
    if (presets.size() != entries.size())
    {
        rebuild();
    }
    else
    {
        for (std::size_t i = 0; i < presets.size(); ++i)
        {
            const auto& p = presets[i];
            bool changed = p.name != entries[i].name || p.factory != entries[i].factory;
            if (!changed && !p.factory)
            {
                const auto cached = metaCache.find (p.file.getFullPathName());
                changed = cached == metaCache.end() || cached->second.modified != p.file.getLastModificationTime();
            }
            if (changed)
            {
                // One rebuild covers all presets and replaces the entries being compared, so the
                // loop ends here.
                rebuild();
                break;
            }
        }
    }
    notify();
}

// Changes one attribute and keeps the rest of the file's XML. Any failure returns before the
// cache, the live state or the entries are touched.
core::Result<void> PresetLibrary::writeProperty (int position, const juce::Identifier& property,
                                                 const juce::String& value)
{
    if (!isValid (position))
        return failure (core::ErrorCode::invalidRequest, juce::translate ("No preset at this position"));
    const auto& entry = entries[static_cast<std::size_t> (position)];
    if (entry.factory)
        return failure (core::ErrorCode::unsupportedContent,
                        juce::translate ("Factory presets cannot be changed; save your own copy first"));

    const auto index = entry.index;
    const auto file = manager.getPresets()[static_cast<std::size_t> (index)].file;
    auto xml = readPresetXml (file);
    if (!xml)
        return failure (core::ErrorCode::fileAccess,
                        files::withReason (plugins::i18n::format (juce::translate ("Cannot read preset: {name}"),
                                                                  { { "name", entry.name } }),
                                           xml.error()));
    (*xml)->setAttribute (property, value);
    if (auto written = files::writeText (file, (*xml)->toString(), files::LineEnds::windows); !written)
        return failure (core::ErrorCode::fileAccess,
                        files::withReason (plugins::i18n::format (juce::translate ("Cannot write preset: {file}"),
                                                                  { { "file", file.getFullPathName() } }),
                                           written.error()));

    // Dropped explicitly, because a write that leaves the same modification time would otherwise
    // be answered with the old values.
    metaCache.erase (file.getFullPathName());
    // If the edited preset is the loaded one, the live state must carry the new value too. The
    // null undo manager keeps the change out of the undo history.
    if (manager.getCurrentIndex() == index)
        state.state.setProperty (property, value, nullptr);
    rebuild();
    notify();
    return {};
}

// Joining and parsing again cleans the list: a tag "Dark, Wide" becomes two tags, and blanks and
// repeats disappear.
core::Result<void> PresetLibrary::setUserTags (int position, const juce::StringArray& tags)
{
    return writeProperty (position, tagsProperty, parseTags (tags.joinIntoString (",")).joinIntoString (","));
}

// An empty category is allowed; rebuild() then shows the preset under the manager's user category.
core::Result<void> PresetLibrary::setUserCategory (int position, const juce::String& category)
{
    return writeProperty (position, categoryProperty, category.trim());
}

void PresetLibrary::addListener (Listener* listener)
{
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

// The slot is only nulled, and notify() clears it away after its next walk.
void PresetLibrary::removeListener (Listener* listener)
{
    std::replace (listeners.begin(), listeners.end(), listener, static_cast<Listener*> (nullptr));
}

// Walks by index and reads the size anew each time, so a listener added during a callback neither
// breaks the walk nor is missed.
void PresetLibrary::notify()
{
    // Listeners removed during the walk are nulled, not erased, so the walk stays valid.
    for (std::size_t i = 0; i < listeners.size(); ++i)
        if (auto* l = listeners[i])
            l->libraryChanged();
    listeners.erase (std::remove (listeners.begin(), listeners.end(), nullptr), listeners.end());
}
} // namespace nq::wave::presets
