// Inserts, instruments and side-chains of the open project's tracks.
#include "nq/services/plugins/PluginService.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/tracks/InstrumentOutputs.h"
#include "nq/services/ServiceError.h"

#include "nq/plugins/effects/dynamics/CompressorProcessor.h"
#include "nq/plugins/effects/dynamics/LimiterProcessor.h"
#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/AuxSendPlugin.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/Engine.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/hosting/KnownPlugins.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/model/PluginCache.h"
#include "nq/te/hosting/PluginManager.h"
#include "nq/te/model/RackInstance.h"
#include "nq/te/model/RackTypeList.h"
#include "nq/te/model/TrackUtilities.h"

namespace nq::services
{
namespace
{
// A rack instance's node type: the instrument of such a track belongs to the rack.
const juce::String rackInstanceType { "rack" };

// Finds the track whose node directly holds the plug-in's node. A plug-in inside a rack has no
// such parent and gives null, so callers must be ready for a plug-in without an owner.
te::AudioTrack* ownerTrackOf (const te::Plugin& plugin)
{
    const auto parent = plugin.state.getParent();
    if (!parent.hasType (te::IDs::TRACK))
        return nullptr;
    return te::findAudioTrackForID (plugin.edit, te::EditItemID::fromID (parent));
}

// Reads the type from the saved nodes, so the answer does not depend on a plug-in object existing
// for the rack instance.
bool hasRackInstance (const te::AudioTrack& track)
{
    for (const auto& state : track.getPluginList().getPluginStates())
        if (state[te::IDs::type].toString() == rackInstanceType)
            return true;
    return false;
}

// An invalid node gives null without asking the cache, so callers handle a failed insertion and a
// plug-in that could not be created with one test.
te::Plugin::Ptr pluginOf (te::Edit& edit, const juce::ValueTree& node)
{
    return node.isValid() ? edit.getPluginCache().getPluginFor (node) : nullptr;
}
} // namespace

void EditorDeleter::operator() (juce::AudioProcessorEditor* editor) const
{
    if (editor == nullptr)
        return;
    // The processor must forget the editor before it is deleted. Otherwise getActiveEditor would
    // go on pointing at freed memory, and createEditor would refuse to open the window again.
    if (auto* processor = editor->getAudioProcessor())
        processor->editorBeingDeleted (editor);
    delete editor;
}

// Leaves out the trim plug-in, which belongs to the mixer, so lists and track lookups built on
// this do not offer it as an insert. Instruments are still included; callers split them off with
// isSynth. The result keeps the order of the track's plug-in list.
juce::Array<te::ExternalPlugin*> PluginService::getExternalPlugins (te::AudioTrack& track)
{
    juce::Array<te::ExternalPlugin*> result;
    for (auto* plugin : track.getPluginList().getPlugins())
        if (auto* external = dynamic_cast<te::ExternalPlugin*> (plugin))
            if (!isTrim (external->getPluginDescription()))
                result.add (external);
    return result;
}

InsertInfo PluginService::infoFor (te::ExternalPlugin& plugin)
{
    InsertInfo info;
    info.id = plugin.getItemID().toString();
    info.name = plugin.getName();
    info.enabled = plugin.isEnabled();
    // The owner is null for a plug-in inside a rack, so the lock check then has just the plug-in's
    // node to go by.
    info.locked = bakeLock::isPluginLocked (ownerTrackOf (plugin), plugin.state);
    info.canSidechain = plugin.canSidechain();
    // The id and name are filled in together or not at all: a stored source whose track is gone is
    // reported like no source.
    if (const auto sourceId = plugin.getSidechainSourceID(); sourceId.isValid())
        if (auto* source = te::findTrackForID (plugin.edit, sourceId))
        {
            info.sidechainSourceId = sourceId.toString();
            info.sidechainSourceName = source->getName();
        }
    return info;
}

// The reading depends on the processor's class: the built-in compressor and limiter have one,
// other processors give an empty result. A plug-in that is not loaded has a null processor, so
// both casts fail and it ends up empty too.
std::optional<float> PluginService::gainReductionOf (te::ExternalPlugin& plugin)
{
    auto* processor = plugin.getAudioPluginInstance();
    if (auto* compressor = dynamic_cast<plugins::CompressorProcessor*> (processor))
        return compressor->getGainReductionDb();
    if (auto* limiter = dynamic_cast<plugins::LimiterProcessor*> (processor))
        return limiter->getGainReductionDb();
    return std::nullopt;
}

// The gate that calls pass before they change a plug-in or open its window. The error is built
// from the owner track where there is one; a plug-in in a rack has none and gets the plain
// message.
core::Result<void> PluginService::checkUnlocked (te::ExternalPlugin& plugin)
{
    auto* owner = ownerTrackOf (plugin);
    if (!bakeLock::isPluginLocked (owner, plugin.state))
        return {};
    if (owner != nullptr)
        return std::unexpected (bakeLock::lockedError (*owner));
    return serviceError (core::ErrorCode::invalidRequest, "The plugin is baked.");
}

// Compares ids as text, first on the tracks and then inside the racks. Instruments match as well,
// so removing, enabling and opening an editor by id work for them too. An empty or unknown id, or
// no open project, gives null.
te::ExternalPlugin* PluginService::findInsert (const juce::String& insertId) const
{
    const auto* edit = project.getEdit();
    if (edit == nullptr || insertId.isEmpty())
        return nullptr;
    for (auto* track : te::getAudioTracks (*edit))
        for (auto* plugin : getExternalPlugins (*track))
            if (plugin->getItemID().toString() == insertId)
                return plugin;
    for (auto* rack : edit->getRackList().getTypes())
        for (auto* plugin : rack->getPlugins())
            if (auto* external = dynamic_cast<te::ExternalPlugin*> (plugin);
                external != nullptr && plugin->getItemID().toString() == insertId)
                return external;
    return nullptr;
}

juce::Array<InsertInfo> PluginService::getInserts (te::AudioTrack& track)
{
    juce::Array<InsertInfo> result;
    for (auto* plugin : getExternalPlugins (track))
        if (!plugin->isSynth())
            result.add (infoFor (*plugin));
    return result;
}

// Uses the same filter and order as getInserts, so entry i belongs to insert i. A plug-in without
// a reading still adds an empty entry, since skipping it would shift the ones behind it.
std::vector<std::optional<float>> PluginService::getInsertGainReductionsDb (te::AudioTrack& track)
{
    std::vector<std::optional<float>> result;
    for (auto* plugin : getExternalPlugins (track))
        if (!plugin->isSynth())
            result.push_back (gainReductionOf (*plugin));
    return result;
}

std::optional<float> PluginService::getInsertGainReductionDb (const juce::String& insertId) const
{
    if (auto* plugin = findInsert (insertId))
        return gainReductionOf (*plugin);
    return std::nullopt;
}

// An instrument on the track itself wins over one in a rack. Tracks that have none of their own
// and play the same rack get the same plug-in id, so a change made through that id reaches them
// all.
std::optional<InsertInfo> PluginService::getInstrument (te::AudioTrack& track) const
{
    for (auto* plugin : getExternalPlugins (track))
        if (plugin->isSynth())
            return infoFor (*plugin);
    // a rack instrument: the first instrument inside the racks the track plays
    for (auto* plugin : track.getPluginList().getPlugins())
        if (auto* instance = dynamic_cast<te::RackInstance*> (plugin))
            if (auto rack = instance->getRackType())
                for (auto* inner : rack->getPlugins())
                    if (auto* external = dynamic_cast<te::ExternalPlugin*> (inner);
                        external != nullptr && external->isSynth())
                        return infoFor (*external);
    return std::nullopt;
}

core::Result<juce::String> PluginService::insertPlugin (te::AudioTrack& track, const juce::String& identifier)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    const auto description = te::findKnownPlugin (getKnownPluginList(), te::StoredPlugin::fromIdentifier (identifier));
    if (description == nullptr)
        return serviceError (core::ErrorCode::notFound, "Plugin not found: {id}", { { "id", identifier } });
    // Like the checks above, this comes before the undo step opens, so a refusal leaves the track
    // untouched.
    if (bakeLock::findBakedDestination (track) != nullptr)
        return std::unexpected (bakeLock::lockedError (track));

    project.beginUndoStep (TRANS ("Insert plugin"));

    // Behind the last hosted plug-in or return, so volume and meter stay at the end and
    // the instrument and trim in front. A rack instance playing the rack's outputs is the
    // sound of its track: an effect ahead of it would be replaced by the rack's output.
    const auto plugins = track.getPluginList().getPlugins();
    // With [instrument, trim, effect, volume, meter] the last match is the effect at index 2, so
    // the new plug-in goes in at 3, just ahead of the volume. A track with no match gets it at 0.
    int position = 0;
    for (int i = 0; i < plugins.size(); ++i)
    {
        auto* rackInstance = dynamic_cast<te::RackInstance*> (plugins[i].get());
        if (dynamic_cast<te::ExternalPlugin*> (plugins[i].get()) != nullptr ||
            dynamic_cast<te::AuxReturnPlugin*> (plugins[i].get()) != nullptr ||
            (rackInstance != nullptr && rackInstance->readsRackOutputs()))
            position = i + 1;
    }

    // Replaces the position found above, but just when the track has an instrument. In the same
    // list the instrument is at 0, so a MIDI effect goes in at 0 and pushes it to 1. Without an
    // instrument the first position stands.
    if (description->category.containsIgnoreCase ("MIDI"))
        for (int i = 0; i < plugins.size(); ++i)
            if (plugins[i]->isSynth())
            {
                position = i; // a MIDI effect feeds the instrument
                break;
            }

    auto node = track.getPluginList().insertPlugin (te::ExternalPlugin::create (edit->engine, *description), position);
    // The insertion hands back a node, so the live plug-in is looked up from it to get the id that
    // callers use from here on.
    auto plugin = pluginOf (*edit, node);
    if (plugin == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not insert the plugin: {name}",
                             { { "name", description->name } });
    return plugin->getItemID().toString();
}

core::Result<juce::String> PluginService::setInstrument (te::AudioTrack& track, const juce::String& identifier)
{
    auto* edit = project.getEdit();
    if (edit == nullptr)
        return serviceError (core::ErrorCode::invalidRequest, "No project is open.");
    const auto description = te::findKnownPlugin (getKnownPluginList(), te::StoredPlugin::fromIdentifier (identifier));
    if (description == nullptr || !description->isInstrument)
        return serviceError (core::ErrorCode::notFound, "Instrument not found: {id}", { { "id", identifier } });

    // Each instrument on the track is tested, although the loop further down replaces just the
    // first. Testing before the undo step means that a locked instrument stops the call with
    // nothing deleted yet.
    for (auto* plugin : getExternalPlugins (track))
        if (plugin->isSynth())
            if (auto unlocked = checkUnlocked (*plugin); !unlocked)
                return std::unexpected (unlocked.error());
    if (hasRackInstance (track))
        return serviceError (core::ErrorCode::unsupportedContent,
                             "The track plays a rack instrument; the instrument belongs to the rack, not the track.");

    project.beginUndoStep (TRANS ("Replace instrument"));

    // Stays 0 when there is no instrument, which puts the new one in front. Otherwise it takes
    // over the old index: in [MIDI effect, instrument, effect] the instrument at 1 is deleted, the
    // effect moves up to 1, and inserting at 1 restores the order.
    int position = 0;
    const auto plugins = track.getPluginList().getPlugins();
    for (int i = 0; i < plugins.size(); ++i)
        if (auto* external = dynamic_cast<te::ExternalPlugin*> (plugins[i].get());
            external != nullptr && !isTrim (external->getPluginDescription()) && external->isSynth())
        {
            position = i;
            external->deleteFromParent();
            // The loop has to end here: the list was copied before the deletion, so its later
            // indexes no longer match the track.
            break;
        }

    auto node = track.getPluginList().insertPlugin (te::ExternalPlugin::create (edit->engine, *description), position);
    auto plugin = pluginOf (*edit, node);
    if (plugin == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not load the instrument: {name}",
                             { { "name", description->name } });
    instrumentOutputs::useMainOutputOnly (*plugin);
    return plugin->getItemID().toString();
}

// The lookup also covers racks, so this can take out a plug-in that several tracks play through.
core::Result<void> PluginService::removeInsert (const juce::String& insertId)
{
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr)
        return serviceError (core::ErrorCode::notFound, "Insert not found.");
    if (auto unlocked = checkUnlocked (*plugin); !unlocked)
        return unlocked;
    project.beginUndoStep (TRANS ("Remove plugin"));
    plugin->deleteFromParent();
    return {};
}

core::Result<void> PluginService::setInsertEnabled (const juce::String& insertId, bool enabled)
{
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr)
        return serviceError (core::ErrorCode::notFound, "Insert not found.");
    if (auto unlocked = checkUnlocked (*plugin); !unlocked)
        return unlocked;
    // Opens no undo step of its own, unlike inserting, removing or choosing a side-chain source.
    plugin->setEnabled (enabled);
    return {};
}

core::Result<void> PluginService::setSidechainSource (const juce::String& insertId, const juce::String& sourceTrackId)
{
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr)
        return serviceError (core::ErrorCode::notFound, "Insert not found.");
    if (!plugin->canSidechain())
        return serviceError (core::ErrorCode::unsupportedContent, "This plugin has no sidechain input.");
    if (auto unlocked = checkUnlocked (*plugin); !unlocked)
        return unlocked;

    // Stays null for an empty track id, which is how a caller clears the source.
    te::Track* source = nullptr;
    if (sourceTrackId.isNotEmpty())
    {
        source = te::findTrackForID (plugin->edit, te::EditItemID::fromString (sourceTrackId));
        // A plug-in in a rack has a null owner, so the test against its own track cannot refuse a
        // source there.
        if (source == nullptr || source == ownerTrackOf (*plugin))
            return serviceError (core::ErrorCode::invalidRequest, "This track cannot be a sidechain source.");
    }

    project.beginUndoStep (TRANS ("Sidechain source"));
    const auto newId = source != nullptr ? source->getItemID() : te::EditItemID();
    // The setter also runs when the node has no such property yet. A first choice of no source
    // equals the current id, and would otherwise be passed over.
    if (plugin->getSidechainSourceID() != newId || !plugin->state.hasProperty (te::IDs::sidechainSourceID))
        plugin->setSidechainSourceID (newId);
    // Routing is guessed just for a plug-in without wires, so changing from one source to another
    // keeps the wiring it has.
    if (source != nullptr && plugin->getNumWires() == 0)
        plugin->guessSidechainRouting();

    // A loaded plug-in may have its own switch for the side-chain input, found by the parameter
    // id. It follows the source: 1 with a source, 0 without. Plug-ins without that parameter are
    // left alone.
    if (auto* processor = plugin->getAudioPluginInstance())
        for (auto* parameter : processor->getParameters())
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                if (hosted->getParameterID() == "sidechain")
                    hosted->setValueNotifyingHost (source != nullptr ? 1.0f : 0.0f);
    return {};
}

// Lists the audio tracks that setSidechainSource would accept, leaving out the plug-in's own. For
// a plug-in in a rack there is no owner to leave out, so the list holds every audio track.
juce::Array<SidechainSource> PluginService::getSidechainSources (const juce::String& insertId) const
{
    juce::Array<SidechainSource> result;
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr || !plugin->canSidechain())
        return result;
    auto* owner = ownerTrackOf (*plugin);
    for (auto* track : te::getAudioTracks (plugin->edit))
        if (track != owner)
            result.add ({ track->getItemID().toString(), track->getName() });
    return result;
}

core::Result<EditorHandle> PluginService::createEditor (const juce::String& insertId)
{
    auto* plugin = findInsert (insertId);
    if (plugin == nullptr)
        return serviceError (core::ErrorCode::notFound, "Insert not found.");
    if (auto unlocked = checkUnlocked (*plugin); !unlocked)
        return std::unexpected (unlocked.error());
    auto* processor = plugin->getAudioPluginInstance();
    if (processor == nullptr)
        return serviceError (core::ErrorCode::notAvailable, "Plugin is not loaded: {name}",
                             { { "name", plugin->getName() } });

    // The deleter carries a counted reference to the plug-in, and moves into the handle below, so
    // the plug-in stays alive as long as the window that shows it.
    EditorDeleter deleter { te::Plugin::Ptr (plugin) };
    // A processor keeps one active editor; handing it out a second time would give it two owners.
    if (processor->hasEditor() && processor->getActiveEditor() != nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the plugin window.");
    // A processor without an editor of its own gets JUCE's generic one, which lists its
    // parameters.
    juce::AudioProcessorEditor* editor =
        processor->hasEditor() ? processor->createEditorIfNeeded() : new juce::GenericAudioProcessorEditor (*processor);
    if (editor == nullptr)
        return serviceError (core::ErrorCode::failed, "Could not create the plugin window.");
    return EditorHandle (editor, std::move (deleter));
}
} // namespace nq::services
