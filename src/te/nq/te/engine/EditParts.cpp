/*
 * Makes the parts an edit asks its engine for, passing in the engine's own managers and clip
 * reader where a part needs them. Those are dereferenced unchecked, so such calls are valid only
 * between the engine's construction and its destruction.
 */
#include "nq/te/engine/Engine.h"

#include "nq/te/playback/ClipAudioCache.h"
#include "nq/te/model/Edit.h"
#include "nq/te/devices/EditInputDevices.h"
#include "nq/te/hosting/ExternalPlugin.h"
#include "nq/te/model/ModelIDs.h"
#include "nq/te/devices/ParameterControlMappings.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/render/FreezeRender.h"

// What an edit needs from the layers above the model, made here where every layer is seen.
namespace nq::te
{
UpperLayerPtr<ClipAudioCache> Engine::createClipAudioCache()
{
    return makeUpperLayerPtr<ClipAudioCache> (*this, *clipReadAhead);
}

UpperLayerPtr<EditInputDevices> Engine::createEditInputDevices (Edit& edit)
{
    return makeUpperLayerPtr<EditInputDevices> (edit, edit.state, *deviceManager);
}

UpperLayerPtr<TransportControl> Engine::createTransport (Edit& edit)
{
    // Without a TRANSPORT child this passes an invalid tree; none is added here.
    return makeUpperLayerPtr<TransportControl> (edit, edit.state.getChildWithName (IDs::TRANSPORT));
}

UpperLayerPtr<ParameterControlMappings> Engine::createParameterControlMappings (Edit& edit)
{
    return makeUpperLayerPtr<ParameterControlMappings> (edit, *deviceManager);
}

juce::ValueTree Engine::createExternalPluginState (const juce::PluginDescription& description)
{
    // Builds only the describing node; no plug-in is loaded yet.
    return ExternalPlugin::create (*this, description);
}

Plugin* Engine::createExternalPlugin (Edit& edit, const juce::ValueTree& state)
{
    // The constructor tries to load the plug-in, but a failure still returns an object: ask
    // failedToLoad(), don't test for null.
    return new ExternalPlugin (edit, state, *pluginManager);
}

core::Result<void> Engine::renderTrackFreeze (AudioTrack& track, FreezeType type) { return freezeTrack (track, type); }
} // namespace nq::te
