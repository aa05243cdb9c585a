#pragma once

#include "nq/core/Error.h"
#include "nq/plugins/presets/PresetManager.h"

#include <array>
#include <map>
#include <vector>

namespace nq::wave::presets
{
/** One preset of the library, in the preset manager's order. */
struct LibraryEntry
{
    int index = 0;
    juce::String name;
    juce::String category;
    juce::StringArray tags;
    std::array<juce::String, 4> macroNames;
    bool factory = false;
    bool favourite = false;
};

/** What the browser asks for. Scope: 0 all, 1 factory, 2 own, 3 favourites (anything else: all). */
struct LibraryFilter
{
    int scope = 0;
    juce::String category;
    juce::StringArray tags;
    juce::String search;
};

/** Ondrel's catalogue over the presets of its preset manager: categories, tags and macro captions of every
    preset, favourites kept by name in a small text file, and the category and tags of user presets written
    into their files. Message thread only. */
class PresetLibrary : private plugins::presets::PresetManager::Listener
{
public:
    struct FileMeta
    {
        juce::Time modified;
        juce::String category;
        juce::StringArray tags;
        std::array<juce::String, 4> macroNames;
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void libraryChanged() = 0;
    };

    PresetLibrary (plugins::presets::PresetManager& manager, juce::AudioProcessorValueTreeState& state,
                   juce::File favouritesFile);
    ~PresetLibrary() override;
    PresetLibrary (const PresetLibrary&) = delete;
    PresetLibrary& operator= (const PresetLibrary&) = delete;

    const std::vector<LibraryEntry>& getEntries() const noexcept { return entries; }
    int getCurrentEntry() const { return manager.getCurrentIndex(); }
    core::Result<void> load (int position);

    void loadFavourites();
    /** Stores the favourites; the reason when the file could not be written (the old one then stays). */
    core::Result<void> saveFavourites() const;
    /** Marks or unmarks a preset; the mark holds for this session also when storing it failed. */
    core::Result<void> setFavourite (int position, bool on);

    static juce::StringArray parseTags (const juce::String& text);
    std::array<juce::String, 4> getCurrentMacroNames() const;
    juce::StringArray getCategories() const;
    juce::StringArray getTags() const;
    std::vector<int> find (const LibraryFilter& filter) const;
    FileMeta readMeta (const juce::File& file);
    void rebuild();

    core::Result<void> writeProperty (int position, const juce::Identifier& property, const juce::String& value);
    core::Result<void> setUserTags (int position, const juce::StringArray& tags);
    core::Result<void> setUserCategory (int position, const juce::String& category);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    void presetChanged() override;
    void notify();
    bool isValid (int position) const noexcept { return position >= 0 && position < static_cast<int> (entries.size()); }

    plugins::presets::PresetManager& manager;
    juce::AudioProcessorValueTreeState& state;
    juce::File favouritesFile;
    juce::StringArray favourites;
    std::vector<LibraryEntry> entries;
    std::map<juce::String, FileMeta> metaCache;
    std::vector<Listener*> listeners;
};

/** The four captions of a "presetMacros" text: pieces between commas, trimmed, by position. */
std::array<juce::String, 4> splitMacros (const juce::String& text);
} // namespace nq::wave::presets
