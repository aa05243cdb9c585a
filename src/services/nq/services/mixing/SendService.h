#pragma once

#include "nq/services/project/EditTreeService.h"
#include "nq/services/project/ProjectService.h"

#include "nq/core/Error.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

namespace nq::te
{
class AudioTrack;
class AuxSendPlugin;
} // namespace nq::te

namespace nq::services
{
class TrackService;

/** An FX return track. */
struct FxTrackInfo
{
    juce::String id;
    juce::String name;
    int bus = 0;
};

/** One FX track as one source track sees it. */
struct SendInfo
{
    juce::String fxTrackId;
    juce::String fxTrackName;
    int bus = 0;
    bool hasSend = false;
    bool preFader = false; // ahead of the track's fader
    float levelDb = -100.0f;
};

/** What a SendService tells its listeners. */
class SendServiceListener
{
public:
    virtual ~SendServiceListener() = default;
    /** Tracks, plug-ins or their properties changed; once per message-loop turn. */
    virtual void sendsChanged() = 0;
};

/** FX return tracks (an aux return at the head of an ordinary track, marked "nqFx" with its
    bus in "nqFxBus") and the sends that feed them. Message thread only. */
class SendService : public EditTreeService<SendServiceListener>
{
public:
    SendService (ProjectService& projectService, TrackService& trackService);
    ~SendService() override;

    SendService (const SendService&) = delete;
    SendService& operator= (const SendService&) = delete;

    juce::Array<FxTrackInfo> getFxTracks() const;
    /** One past the highest bus in use (gaps are not reused); 0 without FX tracks. */
    int nextFreeBus() const;
    /** A stereo FX track on the next free bus (undo step "Add track"). */
    core::Result<te::AudioTrack*> createFxTrack (const juce::String& name);

    /** One entry per FX track; empty for an FX track itself. */
    juce::Array<SendInfo> getSends (te::AudioTrack&) const;
    te::AuxSendPlugin* findSend (te::AudioTrack&, int bus) const;
    /** Creates a post-fader send on first use; the level is held to -100..+6 dB. */
    core::Result<void> setSendLevel (te::AudioTrack&, const juce::String& fxTrackId, float dB);
    core::Result<void> setSendPreFader (te::AudioTrack&, const juce::String& fxTrackId, bool preFader);
    /** Succeeds also when there is no send. */
    core::Result<void> removeSend (te::AudioTrack&, const juce::String& fxTrackId);
    /** The child index of the volume plug-in in the track's node; its child count without one. */
    int indexOfVolumePlugin (te::AudioTrack&) const;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;

    TrackService& tracks;
};
} // namespace nq::services
