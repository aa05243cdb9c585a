/*
 * Drives an edit's playback from a value tree that holds the position and loop points, and a
 * playback context that does the audio work. The context is built on demand with the device's
 * sample rate and block size. Property changes in the tree come back through the listener, which
 * passes the loop on to the context and tells change listeners. While playing, the context holds
 * the current position; stopping writes it back to the tree.
 */
#include "nq/te/TransportControl.h"

#include "nq/te/AutomationRecordManager.h"
#include "nq/te/DeviceManager.h"
#include "nq/te/Edit.h"
#include "nq/te/EditPlaybackContext.h"
#include "nq/te/Engine.h"

namespace nq::te
{
namespace
{
const juce::Identifier positionProperty { "position" };
const juce::Identifier loopingProperty { "looping" };
const juce::Identifier loopStartProperty { "loopPoint1" };
const juce::Identifier loopEndProperty { "loopPoint2" };

// Every live transport; only touched on the message thread.
juce::Array<TransportControl*>& liveTransports()
{
    static juce::Array<TransportControl*> transports;
    return transports;
}
} // namespace

TransportControl::TransportControl (Edit& e, const juce::ValueTree& transportState)
    : edit (e), state (transportState)
{
    jassert (state.isValid());
    looping.referTo (state, loopingProperty, nullptr, false);
    state.addListener (this);
    liveTransports().add (this);
}

TransportControl::~TransportControl()
{
    // Leaves the list and the tree first, so neither a lookup nor a tree callback can reach a
    // transport that is being torn down.
    liveTransports().removeFirstMatchingValue (this);
    state.removeListener (this);
    playbackContext.reset();
}

void TransportControl::play (bool justSendMMCIfEnabled)
{
    if (justSendMMCIfEnabled || playing)
        return;
    // Runs while playing is still false, so a new context is set up but not started here; the
    // play() call below starts it.
    ensureContextAllocated();
    playing = true;
    if (playbackContext != nullptr)
    {
        updateContextLoop();
        playbackContext->setPosition (getPosition());
        playbackContext->play();
    }
    edit.getAutomationRecordManager().playStarted();
    sendChangeMessage();
}

void TransportControl::stop (bool, bool, bool)
{
    if (!playing && !recording)
        return;
    // the pass ends where playback stops
    edit.getAutomationRecordManager().playStopping();
    if (playbackContext != nullptr)
    {
        playbackContext->stop();
        // Saved while playing is still true and the context exists, because getPosition() reads
        // the tree again once playing is false.
        state.setProperty (positionProperty, playbackContext->getPosition(), nullptr);
    }
    playing = false;
    recording = false;
    sendChangeMessage();
}

void TransportControl::record (bool justSendMMCIfEnabled, bool)
{
    if (justSendMMCIfEnabled || recording)
        return;
    ensureContextAllocated();
    playing = true;
    recording = true;
    sendChangeMessage();
}

double TransportControl::getPosition() const
{
    // During playback the tree's copy lags behind, as it is written by stop() and setPosition()
    // and not by the running context.
    if (playing && playbackContext != nullptr)
        return playbackContext->getPosition();
    return static_cast<double> (state.getProperty (positionProperty, 0.0));
}

void TransportControl::setPosition (double seconds)
{
    // Negative times become 0, so -2.5 is stored as 0. Without a context the stored value is
    // enough: a new context is given it when built.
    state.setProperty (positionProperty, std::max (0.0, seconds), nullptr);
    if (playbackContext != nullptr)
        playbackContext->setPosition (std::max (0.0, seconds));
}

TimeRange TransportControl::getLoopRange() const
{
    return { static_cast<double> (state.getProperty (loopStartProperty, 0.0)),
             static_cast<double> (state.getProperty (loopEndProperty, 0.0)) };
}

void TransportControl::setLoopRange (TimeRange range)
{
    // The listener carries both writes to the context, so updateContextLoop() is not called here.
    state.setProperty (loopStartProperty, std::max (0.0, range.getStart()), nullptr);
    state.setProperty (loopEndProperty, std::max (0.0, range.getEnd()), nullptr);
}

void TransportControl::ensureContextAllocated (bool alwaysReallocate)
{
    if (contextAllocated && !alwaysReallocate)
        return;
    playbackContext.reset();
    auto& devices = edit.engine.getDeviceManager();
    auto rate = devices.getSampleRate();
    auto blockSize = devices.getBlockSize();
    // A device that reports no rate or block size yields 44100 Hz and 512 samples, so a context
    // can be built without an open device.
    playbackContext = std::make_unique<EditPlaybackContext> (edit, rate > 0.0 ? rate : 44100.0, blockSize > 0 ? blockSize : 512);
    updateContextLoop();
    playbackContext->setPosition (static_cast<double> (state.getProperty (positionProperty, 0.0)));
    // When a context is replaced during playback, play() would return early, so the new one has to
    // be started here.
    if (playing)
        playbackContext->play();
    // Attached last, when loop, position and play state are already set.
    playbackContext->attachToDevice (devices.getAudioDeviceManager());
    contextAllocated = true;
}

void TransportControl::updateContextLoop()
{
    if (playbackContext == nullptr)
        return;
    auto range = getLoopRange();
    playbackContext->setLoopRange (range.getStart(), range.getEnd());
    playbackContext->setLooping (isLooping());
}

void TransportControl::freePlaybackContext()
{
    // Must come before the reset, since stop() reads the final position from the context.
    stop (false, true);
    playbackContext.reset();
    contextAllocated = false;
}

void TransportControl::stopAllTransports (Engine& engine, bool discardRecordings, bool clearDevices)
{
    for (auto* t : getAllActiveTransports (engine))
        t->stop (discardRecordings, clearDevices);
}

// Active here means alive and belonging to this engine, whether playing or not; stop() returns at
// once for the idle ones.
juce::Array<TransportControl*> TransportControl::getAllActiveTransports (Engine& engine)
{
    juce::Array<TransportControl*> result;
    for (auto* t : liveTransports())
        if (&t->edit.engine == &engine)
            result.add (t);
    return result;
}

void TransportControl::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // A tree listener is also called for changes in child trees; those are ignored.
    if (tree == state)
    {
        updateContextLoop();
        sendChangeMessage();
    }
}
} // namespace nq::te
