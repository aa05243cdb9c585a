#pragma once

#include "nq/services/project/EditTreeService.h"
#include "nq/services/plugins/PluginInfo.h"
#include "nq/services/project/ProjectService.h"

#include "nq/core/Error.h"
#include "nq/te/model/Plugin.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace nq::engine
{
class EngineContext;
}

namespace nq::te
{
class AudioTrack;
class ExternalPlugin;
} // namespace nq::te

namespace nq::services
{
/** One hosted plug-in on a track, as the views show it. */
struct InsertInfo
{
    juce::String id; // the plug-in's item id as text
    juce::String name;
    bool enabled = true;
    bool locked = false; // part of a baked signal path: may not be changed
    bool canSidechain = false;
    juce::String sidechainSourceId; // empty when none is set or the source track is gone
    juce::String sidechainSourceName;
};

/** A track that can feed a side-chain. */
struct SidechainSource
{
    juce::String trackId;
    juce::String name;
};

/** Deletes a plug-in editor and only then lets go of the plug-in, so the plug-in outlives its window. */
struct EditorDeleter
{
    juce::ReferenceCountedObjectPtr<te::Plugin> plugin;
    void operator() (juce::AudioProcessorEditor*) const;
};
using EditorHandle = std::unique_ptr<juce::AudioProcessorEditor, EditorDeleter>;

/** One saved user preset of a hosted plug-in. */
struct UserPresetEntry
{
    juce::String pluginIdentifier;
    juce::String pluginName;
    juce::String presetName; // the file name without extension
};

/** What a PluginService tells its listeners. */
class PluginServiceListener
{
public:
    virtual ~PluginServiceListener() = default;
    /** Inserts were added, removed, moved or switched; several changes in one message-loop turn give one call. */
    virtual void insertsChanged() = 0;
};

/** The plug-in catalogue over the engine's known-plug-in list (what can be inserted, in a
    fixed order with the user's preferences merged in, and the scans that fill the list), the
    inserts, instruments and side-chains of the open project's tracks, and the user presets and
    factory programs of hosted plug-ins. Message thread only; scans block until the last file is done. */
class PluginService : public EditTreeService<PluginServiceListener>
{
public:
    PluginService (engine::EngineContext& engineContext, ProjectService& projectService);
    ~PluginService() override;

    PluginService (const PluginService&) = delete;
    PluginService& operator= (const PluginService&) = delete;

    //==============================================================================
    // Catalogue and preferences

    /** Instruments (true) or effects (false), hidden ones left out. */
    juce::Array<PluginInfo> getAvailablePlugins (bool instruments) const;
    juce::Array<PluginInfo> getAvailableEffects() const { return getAvailablePlugins (false); }
    juce::Array<PluginInfo> getAvailableInstruments() const { return getAvailablePlugins (true); }
    /** Every entry, hidden ones included. */
    juce::Array<PluginInfo> getAllPlugins() const;

    core::Result<void> setFavourite (const juce::String& identifier, bool favourite);
    core::Result<void> setHidden (const juce::String& identifier, bool hidden);
    /** A group key, or empty for the automatic group. */
    core::Result<void> setGroup (const juce::String& identifier, const juce::String& group);

    static const juce::StringArray& getGroupNames();
    /** The translated display text of a group key; any other text comes back unchanged. */
    static juce::String getGroupDisplayName (const juce::String& group);
    /** The translated display text of a plug-in's category: the built-ins' catalogue names its
        categories in German ("Dynamik"); any other category comes back unchanged. */
    static juce::String getCategoryDisplayName (const juce::String& category);

    /** Scans every format that can scan, over its default folders; the progress function hears
        "<format>: <file>" while the scan goes on. */
    ScanResult scanAllFormats (const std::function<void (const juce::String&)>& progress = {});

    /** Scans the given plug-in files or bundles; returns how many plug-in types became known. */
    int addPluginFiles (const juce::Array<juce::File>& files);

    /** The file that names the plug-in being scanned, so one that crashed the scan is skipped next time. */
    juce::File getDeadMansPedalFile() const;
    juce::AudioPluginFormatManager& getFormatManager() const;
    juce::KnownPluginList& getKnownPluginList() const;

    //==============================================================================
    // Inserts, instrument and side-chain

    /** The track's effects in chain order (neither the instrument nor the trim). */
    juce::Array<InsertInfo> getInserts (te::AudioTrack&);
    /** One entry per insert of getInserts: the compressor's or limiter's gain reduction, else none. */
    std::vector<std::optional<float>> getInsertGainReductionsDb (te::AudioTrack&);
    std::optional<float> getInsertGainReductionDb (const juce::String& insertId) const;
    /** The track's instrument, or the instrument of the rack it plays. */
    std::optional<InsertInfo> getInstrument (te::AudioTrack&) const;

    /** Inserts an effect behind the track's last hosted plug-in (a MIDI effect in front of the
        instrument); returns the new insert's id. */
    core::Result<juce::String> insertPlugin (te::AudioTrack&, const juce::String& identifier);
    /** Replaces the track's instrument in place (at the front when it has none); returns its id. */
    core::Result<juce::String> setInstrument (te::AudioTrack&, const juce::String& identifier);
    core::Result<void> removeInsert (const juce::String& insertId);
    core::Result<void> setInsertEnabled (const juce::String& insertId, bool enabled);
    /** The track whose signal feeds the insert's side-chain input; empty clears it. */
    core::Result<void> setSidechainSource (const juce::String& insertId, const juce::String& sourceTrackId);
    juce::Array<SidechainSource> getSidechainSources (const juce::String& insertId) const;
    /** The plug-in's own editor, or a generic one for a plug-in without. */
    core::Result<EditorHandle> createEditor (const juce::String& insertId);

    /** A hosted plug-in of any track or rack of the open edit by its id text (the trim never). */
    te::ExternalPlugin* findInsert (const juce::String& insertId) const;

    /** The track's hosted plug-ins in chain order, the mixer's trim left out. */
    static juce::Array<te::ExternalPlugin*> getExternalPlugins (te::AudioTrack&);
    static InsertInfo infoFor (te::ExternalPlugin&);
    static std::optional<float> gainReductionOf (te::ExternalPlugin&);
    /** Refuses a plug-in that a bake locks. */
    static core::Result<void> checkUnlocked (te::ExternalPlugin&);
    /** The mixer's own trim plug-in, which is never listed as an insert. */
    static bool isTrim (const juce::PluginDescription&);

    //==============================================================================
    // User presets and factory programs

    juce::File presetFolderFor (const juce::PluginDescription&) const;
    juce::File presetFolderFor (const te::ExternalPlugin&) const;
    core::Result<void> saveUserPreset (const juce::String& insertId, const juce::String& presetName);
    core::Result<void> loadUserPreset (const juce::String& insertId, const juce::String& presetName);
    core::Result<void> deleteUserPreset (const juce::String& insertId, const juce::String& presetName);
    /** The insert's preset names in natural order. */
    juce::StringArray getUserPresets (const juce::String& insertId) const;
    /** Every user preset of every known plug-in (hidden ones too), unsorted. */
    juce::Array<UserPresetEntry> getAllUserPresets (bool instrumentsOnly) const;
    /** The plug-in's own programs; none for a plug-in whose single program has no name. */
    juce::StringArray getFactoryPrograms (const juce::String& insertId) const;
    core::Result<void> loadFactoryProgram (const juce::String& insertId, int programIndex);

private:
    juce::Array<PluginInfo> collectPlugins (std::optional<bool> instrumentFilter, bool includeHidden) const;
    core::Result<void> changePluginPref (const juce::String& identifier, const juce::Identifier& member,
                                         const juce::var& value);
    juce::var loadPluginPrefs() const;

    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) override;

    engine::EngineContext& engineContext;
};
} // namespace nq::services
