#pragma once

#include "nq/te/core/TimeRange.h"
#include "nq/te/model/TransportPosition.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <memory>

namespace nq::te
{
class Edit;
class EngineBase;
class EditPlaybackContext;
class RecordingCapture;
class Clip;

/** The play state of one edit: play cursor, loop range and looping (kept in the edit's
    TRANSPORT node, so they are saved with it), and the playing and recording flags.
    Broadcasts a change whenever any of them changes. Message thread only. */
class TransportControl
    : public juce::ChangeBroadcaster
    , public TransportPosition
    , private juce::ValueTree::Listener
    , private juce::Timer
{
public:
    /** Views the edit's TRANSPORT node; loop and cursor are toggles, written without undo. */
    TransportControl (Edit& edit, const juce::ValueTree& transportState);
    ~TransportControl() override;

    Edit& edit;
    juce::ValueTree state;

    /** Loops between the loop range's ends while playing (the property "looping"). */
    juce::CachedValue<bool> looping;

    /** Starts playback from the cursor; with the flag only a machine-control message would go out. */
    void play (bool justSendMMCIfEnabled);
    /** Stops playback and any recording. */
    void stop (bool discardRecordings, bool clearDevices, bool canSendMMCStop = true);
    /** Starts recording every armed input into its tracks, and playback. With the edit's
        punch on only the loop range records; with looping on each pass becomes a take.
        With a count-in of one or two bars, that many bars of click play first (tempo and
        signature at the cursor) and recording starts at the cursor after them. */
    void record (bool justSendMMCIfEnabled, bool allowRecordingIfNoInputsArmed = false);

    /** The recording in progress (its FIFOs show whether the disk keeps up), or null. */
    RecordingCapture* getRecordingCapture() const noexcept { return capture.get(); }

    /** The clips the last recording left in the edit (empty until one stopped). */
    const juce::Array<Clip*>& getLastRecordedClips() const noexcept { return lastRecordedClips; }

    /** Turns what the inputs heard last into clips on their target tracks (only armed
        inputs when asked): heard while playing, it lands where it played; heard while
        stopped, it ends at the play cursor. */
    juce::Result applyRetrospectiveRecord (bool armedOnly);

    bool isPlaying() const noexcept { return playing; }
    bool isRecording() const noexcept { return recording; }
    bool isStopping() const noexcept { return false; }

    /** The play cursor in seconds. */
    double getPosition() const override;
    /** Moves the play cursor (negative counts as 0). */
    void setPosition (double seconds);
    /** Writes where the play head is into the TRANSPORT node, so that what reads the node (a
        save, a view) follows playback; a timer does it ten times a second while playing. */
    void writeBackPosition();

    TimeRange getLoopRange() const override;
    /** Sets the loop range (ends put in order, not below 0). */
    void setLoopRange (TimeRange range);

    bool isLooping() const { return looping.get(); }
    void setLooping (bool shouldLoop) { looping = shouldLoop; }

    /** Makes sure the edit's playback context exists (again, when asked to reallocate). */
    void ensureContextAllocated (bool alwaysReallocate = false);
    /** Releases the playback context; playback stops first. */
    void freePlaybackContext();
    bool isPlayContextActive() const noexcept { return contextAllocated; }
    /** The context that plays the edit through the audio device, or null. */
    EditPlaybackContext* getCurrentPlaybackContext() const noexcept { return playbackContext.get(); }
    juce::uint32 getNumLoopWraps() const override;

    /** Stops the transport of every edit of the engine. */
    static void stopAllTransports (EngineBase& engine, bool discardRecordings, bool clearDevices);

    /** The transports of all open edits of the engine. */
    static juce::Array<TransportControl*> getAllActiveTransports (EngineBase& engine);

private:
    void timerCallback() override { writeBackPosition(); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    bool playing = false, recording = false, contextAllocated = false;
    std::unique_ptr<RecordingCapture> capture;
    juce::Array<Clip*> lastRecordedClips;
    void finishRecording (bool discard);
    std::unique_ptr<EditPlaybackContext> playbackContext;

    void updateContextLoop();

    JUCE_DECLARE_NON_COPYABLE (TransportControl)
};
} // namespace nq::te
