/*
 * Turns the audio that enabled wave inputs have kept in their retrospective buffers into clips on
 * their target tracks. For each device it takes a snapshot, works out where the newest sample
 * belongs on the timeline, writes one file and inserts a clip of it on each target. Devices
 * without targets or audio are skipped, while a file error ends the whole call and leaves clips
 * already inserted in place.
 */
#include "nq/te/RetrospectiveRecord.h"

#include "nq/te/AudioTrack.h"
#include "nq/te/Edit.h"
#include "nq/te/EditPlaybackContext.h"
#include "nq/te/EditRecording.h"
#include "nq/te/InputDeviceInstance.h"
#include "nq/te/TrackUtilities.h"
#include "nq/te/TransportControl.h"
#include "nq/te/WaveAudioClip.h"

namespace nq::te::RetrospectiveRecord
{
juce::Result apply (Edit& edit, EditPlaybackContext* context, bool armedOnly)
{
    for (auto* instance : edit.getAllInputDevices())
    {
        auto* device = dynamic_cast<WaveInputDevice*> (&instance->getInputDevice());
        if (device == nullptr || !device->isEnabled() || (armedOnly && !instance->isRecordingActive()))
            continue;
        juce::Array<AudioTrack*> targets;
        for (auto id : instance->getTargets())
            if (!armedOnly || instance->isRecordingEnabled (id))
                if (auto* track = findAudioTrackForID (edit, id))
                    targets.add (track);
        if (targets.isEmpty())
            continue;

        auto snapshot = device->getRetrospectiveBuffer().snapshot();
        if (snapshot.audio.getNumSamples() == 0 || snapshot.sampleRate <= 0.0)
            continue;
        auto rate = snapshot.sampleRate;
        auto length = (juce::int64) snapshot.audio.getNumSamples();

        // where the newest sample belongs on the timeline
        juce::int64 stream = 0, playhead = 0;
        bool wasPlaying = false;
        // The transport position is the fallback when there is no context or playback is not
        // running.
        juce::int64 end = (juce::int64) std::llround (edit.getTransport().getPosition() * rate);
        // Steps back from the playhead by the samples streamed since the snapshot ended and by the
        // device latency: playhead 96000, stream 480000, snapshot end 479500 and latency 256 give
        // 96000 - 500 - 256 = 95244.
        if (context != nullptr && context->getStreamSync (stream, playhead, wasPlaying) && wasPlaying)
            end = playhead - (stream - snapshot.endStreamSample) - context->getDeviceLatencySamples();
        auto start = end - length;
        // A start of -4800 skips the first 4800 samples and moves the start to 0. Audio lying
        // wholly before 0 is dropped by the test below.
        auto skip = (int) juce::jmax<juce::int64> (0, -start); // nothing lands before the edit's start
        start += skip;
        if (end <= start)
            continue;

        auto file = EditRecording::createFileForNewRecording (edit, *targets.getFirst(), EditRecording::getFileExtension (edit, *device));
        if (file == juce::File())
            return juce::Result::fail ("Could not create a file for the recording.");
        {
            // The writer lives only in this block, so the file is closed before any track inserts
            // a clip of it.
            auto writer = EditRecording::createWriter (edit, *device, file, rate, snapshot.audio.getNumChannels());
            if (writer == nullptr || !writer->writeFromAudioSampleBuffer (snapshot.audio, skip, (int) (length - skip)))
            {
                writer.reset();
                file.deleteFile();
                return juce::Result::fail ("Could not write " + file.getFileName() + ".");
            }
        }
        TimeRange range { (double) start / rate, (double) end / rate };
        for (auto* track : targets)
            track->insertWaveClip (file.getFileNameWithoutExtension(), file, ClipPosition { range, 0.0 }, false);
    }
    return juce::Result::ok();
}
} // namespace nq::te::RetrospectiveRecord
