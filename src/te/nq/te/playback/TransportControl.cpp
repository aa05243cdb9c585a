/*
 * Keeps one edit's cursor, loop and play state in step between its state node and a playback
 * context made on demand. While playing, the context holds the position and a timer copies it to
 * the node; while stopped, the node's value counts. Loop changes go from the node to the context
 * through the listener callback. For recording, record lends the context a capture, which
 * finishRecording takes back and then commits or discards.
 */
#include "nq/te/playback/TransportControl.h"

#include "nq/te/model/AutomationRecordManager.h"
#include "nq/te/devices/DeviceManager.h"
#include "nq/te/devices/EditInputDevices.h"
#include "nq/te/model/Edit.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/devices/EditRecording.h"
#include "nq/te/model/EngineBase.h"
#include "nq/te/devices/RecordingCapture.h"
#include "nq/te/playback/RetrospectiveRecord.h"
#include "nq/te/model/TempoSequence.h"
#include "nq/te/model/TempoSetting.h"

#include <cmath>

namespace nq::te
{
namespace
{
// Saved edits carry these names, so with one renamed an older edit would fall back to the default:
// 0 seconds for the times, false for looping.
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

TransportControl::TransportControl (Edit& e, const juce::ValueTree& transportState) : edit (e), state (transportState)
{
    jassert (state.isValid());
    looping.referTo (state, loopingProperty, nullptr, false);
    state.addListener (this);
    liveTransports().add (this);
    edit.transportPosition = this;
}

TransportControl::~TransportControl()
{
    stopTimer();
    liveTransports().removeFirstMatchingValue (this);
    state.removeListener (this);
    // Done while the context still exists, because the capture has to be detached from it first.
    // Passing true deletes the recorded files instead of making clips.
    finishRecording (true);
    playbackContext.reset();
}

void TransportControl::play (bool justSendMMCIfEnabled)
{
    if (justSendMMCIfEnabled || playing)
        return;
    ensureContextAllocated();
    playing = true;
    startTimerHz (10);
    if (playbackContext != nullptr)
    {
        updateContextLoop();
        playbackContext->setPosition (getPosition());
        playbackContext->play();
    }
    edit.getAutomationRecordManager().playStarted();
    sendChangeMessage();
}

void TransportControl::stop (bool discardRecordings, bool, bool)
{
    if (!playing && !recording)
        return;
    // the pass ends where playback stops
    edit.getAutomationRecordManager().playStopping();
    if (playbackContext != nullptr)
    {
        playbackContext->stop();
        playbackContext->setCountIn (0, 0.0, 0, 4);
        // Held at 0 or above because a count-in can run before the edit's start. Once playing is
        // false, getPosition reads this value instead of the context's.
        state.setProperty (positionProperty, juce::jmax (0.0, playbackContext->getPosition()), nullptr);
    }
    finishRecording (discardRecordings);
    playing = false;
    recording = false;
    stopTimer();
    sendChangeMessage();
}

void TransportControl::finishRecording (bool discard)
{
    if (capture == nullptr)
        return;
    juce::int64 stopSample = 0;
    if (playbackContext != nullptr)
    {
        // The context holds a raw pointer, so it has to let go before the capture is finished and
        // freed. When stop calls this, the context has already been stopped.
        playbackContext->setRecordingCapture (nullptr);
        stopSample = playbackContext->getPositionSamples();
    }
    capture->finish();
    if (discard)
    {
        for (auto& a : capture->audio)
            a->file.deleteFile();
    }
    else
    {
        lastRecordedClips = te::commit (edit, *capture, stopSample);
    }
    capture.reset();
}

void TransportControl::record (bool justSendMMCIfEnabled, bool)
{
    if (justSendMMCIfEnabled || recording)
        return;
    ensureContextAllocated();
    if (playbackContext == nullptr)
        return;

    auto rate = playbackContext->getSampleRate();
    auto toSamples = [rate] (double seconds) { return (juce::int64)std::llround (seconds * rate); };
    auto alreadyPlaying = playing;
    auto startSeconds = getPosition();
    auto loop = getLoopRange();

    te::Settings settings;
    settings.sampleRate = rate;
    settings.latency = playbackContext->getDeviceLatencySamples();
    settings.rangeStart = toSamples (startSeconds);
    // Punch wins over looping when both are on, so settings.looping is then not set. At 48000 Hz a
    // range of 2 to 4 s gives samples 96000 to 192000. With an empty range neither branch runs and
    // recording starts at the cursor.
    if (edit.isPunchInOutEnabled() && loop.getLength() > 0.0)
    {
        settings.rangeStart = toSamples (loop.getStart());
        settings.rangeEnd = toSamples (loop.getEnd());
    }
    else if (isLooping() && loop.getLength() > 0.0)
    {
        settings.looping = true;
        settings.rangeStart = toSamples (loop.getStart());
        settings.rangeEnd = toSamples (loop.getEnd());
        settings.loopStart = settings.rangeStart;
        settings.loopEnd = settings.rangeEnd;
    }
    lastRecordedClips.clear();
    capture = te::prepare (edit, settings);

    // count-in: one or two bars of click before the cursor, at the tempo and signature there
    auto mode = edit.getCountInMode();
    // A transport that already plays gets no count-in and is not repositioned, so recording joins
    // playback where it is.
    auto bars = alreadyPlaying ? 0 : mode == Edit::CountIn::oneBar ? 1 : mode == Edit::CountIn::twoBar ? 2 : 0;
    auto startSample = toSamples (startSeconds);
    playbackContext->setCountIn (0, 0.0, 0, 4);
    updateContextLoop();
    if (bars > 0)
    {
        auto& tempo = edit.getTempoSequence();
        auto& sig = tempo.getTimeSigAt (startSeconds);
        // Tempo counts quarter notes, hence 4 over the denominator. At 120 bpm in 6/8 a beat lasts
        // 0.25 s; two bars are 12 beats, so at 48000 Hz the count-in starts 144000 samples before
        // the cursor, possibly below zero.
        auto beatSeconds = 60.0 / tempo.getTempoAt (startSeconds).getBpm() * 4.0 / sig.getDenominator();
        auto beats = bars * sig.getNumerator();
        auto beatSamples = beatSeconds * rate;
        auto countInStart = startSample - (juce::int64)std::llround (beats * beatSamples);
        playbackContext->setCountIn (countInStart, beatSamples, beats, sig.getNumerator());
        playbackContext->setPositionSamples (countInStart);
    }
    else if (!alreadyPlaying)
    {
        playbackContext->setPosition (startSeconds);
    }
    if (capture != nullptr)
        playbackContext->setRecordingCapture (capture.get());
    playbackContext->play();
    // Tested before the flag is set, so automation recording is not told of a second start when
    // recording begins during playback.
    if (!playing)
        edit.getAutomationRecordManager().playStarted();
    playing = true;
    startTimerHz (10);
    recording = true;
    sendChangeMessage();
}

juce::Result TransportControl::applyRetrospectiveRecord (bool armedOnly)
{
    ensureContextAllocated();
    // The engine's own form of a result is kept at this call: the services read it as such.
    if (auto applied = te::apply (edit, playbackContext.get(), armedOnly); !applied)
        return juce::Result::fail (juce::String::fromUTF8 (applied.error().message.c_str()));
    return juce::Result::ok();
}

void TransportControl::writeBackPosition()
{
    if (playing && playbackContext != nullptr)
        state.setProperty (positionProperty, juce::jmax (0.0, playbackContext->getPosition()), nullptr);
}

double TransportControl::getPosition() const
{
    if (playing && playbackContext != nullptr)
        return playbackContext->getPosition();
    return static_cast<double> (state.getProperty (positionProperty, 0.0));
}

// Both places are set because a change in the node passes on only the loop, not the position.
void TransportControl::setPosition (double seconds)
{
    state.setProperty (positionProperty, std::max (0.0, seconds), nullptr);
    if (playbackContext != nullptr)
        playbackContext->setPosition (std::max (0.0, seconds));
}

juce::uint32 TransportControl::getNumLoopWraps() const
{
    return playbackContext != nullptr ? playbackContext->getNumLoopWraps() : 0;
}

TimeRange TransportControl::getLoopRange() const
{
    return { static_cast<double> (state.getProperty (loopStartProperty, 0.0)),
             static_cast<double> (state.getProperty (loopEndProperty, 0.0)) };
}

void TransportControl::setLoopRange (TimeRange range)
{
    state.setProperty (loopStartProperty, std::max (0.0, range.getStart()), nullptr);
    state.setProperty (loopEndProperty, std::max (0.0, range.getEnd()), nullptr);
}

void TransportControl::ensureContextAllocated (bool alwaysReallocate)
{
    if (contextAllocated && !alwaysReallocate)
        return;
    playbackContext.reset();
    auto& devices = getDeviceManager (edit);
    auto rate = devices.getSampleRate();
    auto blockSize = devices.getBlockSize();
    playbackContext =
        std::make_unique<EditPlaybackContext> (edit, rate > 0.0 ? rate : 44100.0, blockSize > 0 ? blockSize : 512);
    updateContextLoop();
    // Read from the node, because while playing getPosition would ask the new context itself.
    playbackContext->setPosition (static_cast<double> (state.getProperty (positionProperty, 0.0)));
    if (playing)
        playbackContext->play();
    // Attached last, so the device meets a context whose loop, position and play state are already
    // set.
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
    // Stopping needs the context for the final position and the end of a recording, which is kept
    // here, not discarded.
    stop (false, true);
    playbackContext.reset();
    contextAllocated = false;
}

void TransportControl::stopAllTransports (EngineBase& engine, bool discardRecordings, bool clearDevices)
{
    for (auto* t : getAllActiveTransports (engine))
        t->stop (discardRecordings, clearDevices);
}

// Idle transports are included too; stop returns at once for those. The shared list spans engines,
// hence the comparison by address.
juce::Array<TransportControl*> TransportControl::getAllActiveTransports (EngineBase& engine)
{
    juce::Array<TransportControl*> result;
    for (auto* t : liveTransports())
        if (&t->edit.engine == &engine)
            result.add (t);
    return result;
}

void TransportControl::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Changes in child nodes arrive here as well and are left out. The timer's position writes do
    // pass, so listeners also hear of the moving cursor during playback.
    if (tree == state)
    {
        updateContextLoop();
        sendChangeMessage();
    }
}
} // namespace nq::te
