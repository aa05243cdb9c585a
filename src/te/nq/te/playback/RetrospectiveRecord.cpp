/*
 * Turns input that was already heard into clips on the tracks each input feeds. The shorter apply
 * reads the clock and hands over to the longer one, which walks the edit's inputs, collects the
 * target tracks of each and branches on the device type: MIDI goes to applyMidi, wave audio is
 * written to a file and inserted from there. Both paths first fix where the newest moment belongs
 * on the timeline and count back from it. An error returns at once, so clips already inserted for
 * earlier inputs stay.
 */
#include "nq/te/playback/RetrospectiveRecord.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/playback/EditPlaybackContext.h"
#include "nq/te/devices/EditRecording.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/te/model/MidiClip.h"
#include "nq/te/devices/MidiInputDevice.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/playback/TransportControl.h"
#include "nq/te/model/WaveAudioClip.h"
#include "nq/te/core/FloatWavHeader.h"
#include "nq/te/devices/EditInputDevices.h"

namespace nq::te
{
namespace
{
std::unexpected<core::Error> couldNotWrite (const juce::File& file)
{
    return core::fail (core::ErrorCode::fileAccess, ("Could not write " + file.getFileName() + ".").toStdString());
}

/** The MIDI heard in the last seconds as a clip on each target, its last moment at the play
    cursor (while playing the cursor moves on with what is heard, so this is where it played). */
void applyMidi (Edit& edit, MidiInputDevice& device, const juce::Array<AudioTrack*>& targets, double now)
{
    auto events = device.getRetrospectiveMidi().snapshot (now);
    if (events.empty())
        return;
    constexpr double rate = 48000.0; // timeline samples for the recorded events; the clip keeps beats
    // With the cursor at 10 s, end is 480000, and an event heard 2 s before now lands at 480000 -
    // 96000 = 384000. Events that would land before zero are dropped. This needs now and the event
    // times to come from the same clock.
    auto end = (juce::int64)std::llround (edit.getTransport().getPosition() * rate);
    std::vector<RecordedMidiEvent> recorded;
    for (auto& e : events)
        if (auto time = end - (juce::int64)std::llround ((now - e.time) * rate); time >= 0)
            recorded.push_back ({ time, e.message });
    auto last = te::getRecordedMidiEnd (recorded, end);
    if (recorded.empty() || last == std::numeric_limits<juce::int64>::min())
        return;
    // The clip starts at the first kept event, not at the start of the capture window, so front()
    // needs the emptiness check above.
    TimeRange range { (double)recorded.front().time / rate, (double)juce::jmax (end, last) / rate };
    for (auto* track : targets)
        if (auto* clip = track->insertMIDIClip (track->getName(), range, nullptr))
            te::addRecordedMidi (*clip, recorded, end, rate, nullptr);
}
} // namespace

core::Result<void> apply (Edit& edit, EditPlaybackContext* context, bool armedOnly)
{
    return apply (edit, context, armedOnly, juce::Time::getMillisecondCounterHiRes() * 0.001);
}

core::Result<void> apply (Edit& edit, EditPlaybackContext* context, bool armedOnly, double now)
{
    for (auto* instance : edit.getEditInputDevices().getAllInputDevices())
    {
        auto& inputDevice = instance->getInputDevice();
        if (!inputDevice.isEnabled() || (armedOnly && !instance->isRecordingActive()))
            continue;
        // With armedOnly the instance must be recording-active and each target must be enabled
        // too; targets that are no audio track of this edit drop out.
        juce::Array<AudioTrack*> targets;
        for (auto id : instance->getTargets())
            if (!armedOnly || instance->isRecordingEnabled (id))
                if (auto* track = findAudioTrackForID (edit, id))
                    targets.add (track);
        if (targets.isEmpty())
            continue;
        if (auto* midi = dynamic_cast<MidiInputDevice*> (&inputDevice))
        {
            applyMidi (edit, *midi, targets, now);
            continue;
        }
        auto* device = dynamic_cast<WaveInputDevice*> (&inputDevice);
        if (device == nullptr)
            continue;

        auto snapshot = device->getRetrospectiveBuffer().snapshot();
        if (snapshot.audio.getNumSamples() == 0 || snapshot.sampleRate <= 0.0)
            continue;
        auto rate = snapshot.sampleRate;
        auto length = (juce::int64)snapshot.audio.getNumSamples();

        // where the newest sample belongs on the timeline
        juce::int64 stream = 0, playhead = 0;
        bool wasPlaying = false;
        juce::int64 end = (juce::int64)std::llround (edit.getTransport().getPosition() * rate);
        // While playing, the cursor position gives way to the stream clock. With playhead 100000,
        // stream 50000, a snapshot ending at 49000 and a latency of 500, end becomes 100000 - 1000
        // - 500 = 98500.
        if (context != nullptr && context->getStreamSync (stream, playhead, wasPlaying) && wasPlaying)
            end = playhead - (stream - snapshot.endStreamSample) - context->getDeviceLatencySamples();
        auto start = end - length;
        // With end 30000 and length 48000, start is -18000, so 18000 samples are skipped and start
        // becomes 0. If end itself is not above zero, nothing remains and the input is passed
        // over.
        auto skip = (int)juce::jmax<juce::int64> (0, -start); // nothing lands before the edit's start
        start += skip;
        if (end <= start)
            continue;

        auto file = te::createFileForNewRecording (edit, *targets.getFirst(), te::getFileExtension (edit, *device));
        if (file == juce::File())
            return core::fail (core::ErrorCode::fileAccess, "Could not create a file for the recording.");
        {
            // The writer lives only in this block, so it has closed the file before the header is
            // completed below.
            auto writer = te::createWriter (edit, *device, file, rate, snapshot.audio.getNumChannels());
            if (writer == nullptr || !writer->writeFromAudioSampleBuffer (snapshot.audio, skip, (int)(length - skip)))
            {
                // The writer lets go of the file first, because some platforms refuse to delete an
                // open file.
                writer.reset();
                file.deleteFile();
                return couldNotWrite (file);
            }
        }
        if (!completeFloatWavHeader (file))
            return couldNotWrite (file);
        // The skipped samples were never written, so the clip's offset into the file is zero. All
        // targets share the one file.
        TimeRange range { (double)start / rate, (double)end / rate };
        for (auto* track : targets)
            track->insertWaveClip (file.getFileNameWithoutExtension(), file, ClipPosition { range, 0.0 }, false);
    }
    return {};
}
} // namespace nq::te
