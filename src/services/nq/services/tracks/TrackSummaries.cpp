// Plain snapshots of tracks and clips for the views.
#include "nq/services/tracks/TrackService.h"

#include "nq/services/mixing/BakeLock.h"
#include "nq/services/plugins/PluginStates.h"
#include "nq/services/tracks/TrackProperties.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/devices/OutputDevice.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/te/devices/TrackOutputDevices.h"

namespace nq::services
{
// Gathers the state of one track into values that a view can keep without holding on to the track.
// Routing, kind and arming come from the service's own queries, so the snapshot agrees with them.
TrackInfo TrackService::getTrackInfo (te::AudioTrack& track) const
{
    TrackInfo info;
    info.name = track.getName();
    info.hidden = track.isHidden();
    info.muted = track.isMuted (false);
    info.solo = track.isSolo (false);

    info.colour = track.getColour();
    // A track without a colour gets one by its position: index 17 takes entry 1, and a track not
    // in the list (-1) is raised to 0. Nothing is stored, so the colour can change when tracks are
    // reordered.
    if (info.colour.isTransparent() && project.hasProject())
        info.colour = trackPalette()[std::max (0, getAudioTracks().indexOf (&track)) % 16];

    info.kind = getKind (track);
    info.channels = getNumChannels (track);
    info.inputId = getAudioInputId (track);
    info.outputId = getOutputId (track);
    info.isInstrument = info.kind == TrackKind::instrument;
    // The loop runs to the end, so with several synths in the chain the last one gives the name.
    for (const auto& plugin : track.getPluginList().getPluginStates())
        if (isSynthPlugin (track.edit.engine, plugin))
            info.instrumentName = pluginName (track.edit.engine, plugin);

    info.armed = isArmed (track);
    info.baked = bakeLock::isBaked (track);
    if (auto* destination = bakeLock::findBakedDestination (track))
        info.bakedInto = destination->getName();

    // Follows the precedence of getOutputId. Its "device:" prefix appears only for a device other
    // than the default, which is why the default output is shown as "Master".
    if (auto* destination = track.getOutput().getDestinationTrack())
        info.outputName = destination->getName();
    else if (auto* device = info.outputId.startsWith ("device:") ? getOutputDevice (track.getOutput(), false) : nullptr)
        info.outputName = device->getAliasOrName();
    else
        info.outputName = TRANS ("Master");

    info.inRack = track.state[trackProperties::rack].toString().isNotEmpty();
    return info;
}

// Copies wave and MIDI clips in the track's order; clips of other types are skipped.
juce::Array<ClipInfo> TrackService::getClips (te::AudioTrack& track) const
{
    juce::Array<ClipInfo> clips;
    for (auto* clip : track.getClips())
    {
        auto* wave = dynamic_cast<te::WaveAudioClip*> (clip);
        auto* midi = dynamic_cast<te::MidiClip*> (clip);
        if (wave == nullptr && midi == nullptr)
            continue;

        ClipInfo info;
        info.id = clip->itemID.toString();
        info.name = clip->getName();
        info.muted = clip->isMuted();
        const auto position = clip->getPosition();
        info.start = position.getStart();
        info.length = position.getLength();
        info.offset = position.getOffset();

        if (wave != nullptr)
        {
            info.file = wave->getOriginalFile();
            // A wave clip counts as offline when its original file is not on disk.
            info.offline = !info.file.existsAsFile();
            info.fadeIn = wave->getFadeIn();
            info.fadeOut = wave->getFadeOut();
            info.gainDb = wave->getGainDB();
            info.speedRatio = wave->getSpeedRatio();
            info.pitchChange = wave->getPitchChange();
            info.reversed = wave->getIsReversed();
            info.autoTempo = wave->getAutoTempo();
            const auto fileInfo = wave->getWaveInfo();
            const auto loopInfo = wave->getLoopInfo();
            // The tempo is worked out only with a valid sample rate and a known number of beats;
            // otherwise bpm keeps its initial value.
            if (fileInfo.sampleRate > 0.0 && loopInfo.getNumBeats() > 0.0)
                info.bpm = loopInfo.getBpm (fileInfo);
        }
        else
        {
            info.isMidi = true;
            for (auto* note : midi->getSequence().getNotes())
            {
                // Both ends are converted from beats to time, and the length is their difference.
                // A note at beat 4 lasting 2 beats converts beats 4 and 6, which stays right when
                // the tempo changes in between.
                const double start = clip->getTimeOfContentBeat (note->getStartBeat());
                const double end = clip->getTimeOfContentBeat (note->getStartBeat() + note->getLengthBeats());
                info.notes.add ({ note->getNoteNumber(), start, end - start, note->getVelocity() });
            }
        }

        info.numTakes = clip->getNumTakes (true);
        info.currentTake = clip->getCurrentTake();
        info.showingTakes = clip->isShowingTakes();
        // Cuts everything up to the first ". ", so "2. Chorus" becomes "Chorus". A description
        // without that separator adds an empty name rather than none, which keeps the names in
        // step with the takes.
        for (const auto& description : clip->getTakeDescriptions())
            info.takeNames.add (description.contains (". ") ? description.fromFirstOccurrenceOf (". ", false, false)
                                                            : juce::String());
        clips.add (info);
    }
    return clips;
}
} // namespace nq::services
