/*
 * Works out which live inputs feed each track, then mixes them in block by block on the audio
 * thread. planTrackInputs gives each track its wave inputs and its indices into one shared list of
 * MIDI sources. In each block collectLiveMidi has to come first, since it empties the queues into
 * blockStorage; addMonitoredInputs only reads those blocks, so several tracks can hear one source.
 * The indices rely on the order of `sources` staying as planned.
 */
#include "nq/te/playback/InputDevicePlan.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/Edit.h"
#include "nq/te/devices/InputDeviceInstance.h"
#include "nq/te/devices/MidiInputDevice.h"
#include "nq/te/model/TrackUtilities.h"
#include "nq/te/devices/EditInputDevices.h"

#include <algorithm>
#include <map>

namespace nq::te
{
namespace
{
constexpr int maxMessagesPerBlock = 1024;

// A queue is listed once however many tracks use it, because popping empties it: tracks sharing a
// device get the same index and read the same block. For a queue already listed, `device` is
// ignored.
int sourceIndexFor (std::vector<LiveMidiSource>& sources, InputDeviceMidiQueue& queue, MidiInputDevice* device)
{
    for (size_t i = 0; i < sources.size(); ++i)
        if (sources[i].queue.get() == &queue)
            return (int)i;
    LiveMidiSource source;
    source.queue = &queue;
    source.device = device;
    sources.push_back (std::move (source));
    return (int)sources.size() - 1;
}
} // namespace

void planTrackInputs (Edit& edit, const std::vector<EditItemID>& trackOrder, std::vector<PlannedTrackInputs>& inputs,
                      std::vector<LiveMidiSource>& sources, std::vector<InputDeviceMidiQueue::Message>& blockStorage)
{
    // An ID that matches no audio track keeps `injected` at -1.
    inputs.assign (trackOrder.size(), {});
    // one walk over the tracks, not one per planned track
    std::map<EditItemID, AudioTrack*> byID;
    for (auto* track : getAudioTracks (edit))
        byID[track->getItemID()] = track;
    for (size_t i = 0; i < trackOrder.size(); ++i)
        if (auto found = byID.find (trackOrder[i]); found != byID.end())
            inputs[i].injected = sourceIndexFor (sources, found->second->getLiveMidiQueue(), nullptr);

    for (auto* instance : edit.getEditInputDevices().getAllInputDevices())
    {
        auto& device = instance->getInputDevice();
        for (auto target : instance->getTargets())
        {
            auto it = std::find (trackOrder.begin(), trackOrder.end(), target);
            if (it == trackOrder.end())
                continue;
            auto& planned = inputs[(size_t)(it - trackOrder.begin())];
            auto armed = instance->isRecordingEnabled (target);
            if (auto* wave = dynamic_cast<WaveInputDevice*> (&device))
            {
                PlannedAudioInput in;
                in.device = wave;
                auto& channels = wave->getChannels();
                // A device with the single channel 4 gives { 4, 4 }, so mono reaches both sides;
                // one without channels gives { -1, -1 }, which addMonitoredInputs skips.
                in.channels[0] = channels.empty() ? -1 : channels[0];
                in.channels[1] = channels.size() > 1 ? channels[1] : in.channels[0];
                in.armed = armed;
                planned.audio.push_back (in);
            }
            else if (auto* midi = dynamic_cast<MidiInputDevice*> (&device))
            {
                planned.midi.push_back ({ sourceIndexFor (sources, midi->getLiveQueue(), midi), armed });
            }
        }
    }

    // Every track has an injection queue, but few of them carry anything in one block: they
    // share one block's room, each device has its own (a full block per source would be
    // megabytes for a large edit, made fresh on every rebuild).
    auto numDevices =
        (size_t)std::count_if (sources.begin(), sources.end(), [] (auto& s) { return s.device != nullptr; });
    // With 3 devices this is room for 4 * 1024 = 4096 messages, however many injection queues
    // there are.
    blockStorage.assign ((numDevices + 1) * (size_t)maxMessagesPerBlock, {});
    for (auto& s : sources)
    {
        s.block = blockStorage.data();
        s.capacity = 0;
    }
}

void collectLiveMidi (std::vector<LiveMidiSource>& sources,
                      std::vector<InputDeviceMidiQueue::Message>& blockStorage) noexcept
{
    size_t used = 0;
    for (auto& s : sources)
    {
        s.block = blockStorage.data() + used;
        // Each block starts where the previous source's messages ended: after sources with 5, 0
        // and 3 messages, the fourth starts at 8. It may take what is left, up to 1024.
        s.capacity = (int)juce::jmin ((size_t)maxMessagesPerBlock, blockStorage.size() - used);
        s.numInBlock = 0;
        s.queue->popAll (
            [&s] (const InputDeviceMidiQueue::Message& m)
            {
                // A message beyond the capacity still leaves its queue but is dropped, which keeps
                // the write inside the storage.
                if (s.numInBlock < s.capacity)
                    s.block[(size_t)s.numInBlock++] = m;
            });
        used += (size_t)s.numInBlock;
    }
}

void addMonitoredInputs (const PlannedTrackInputs& in, const std::vector<LiveMidiSource>& sources,
                         const juce::AudioBuffer<float>* input, int inputStart, juce::AudioBuffer<float>& trackBuffer,
                         juce::MidiBuffer& midi, int numSamples, bool withLiveMidi) noexcept
{
    if (input != nullptr)
        for (auto& a : in.audio)
        {
            if (!a.device->isEnabled() || !InputDevice::isHeard (a.device->getMonitorMode(), a.armed))
                continue;
            // A mono track buffer takes the left device channel only, and a channel the input does
            // not have adds nothing.
            for (int ch = 0; ch < juce::jmin (2, trackBuffer.getNumChannels()); ++ch)
                if (auto deviceChannel = a.channels[(size_t)ch];
                    juce::isPositiveAndBelow (deviceChannel, input->getNumChannels()))
                    trackBuffer.addFrom (ch, 0, *input, deviceChannel, inputStart, numSamples);
        }

    if (!withLiveMidi)
        return;
    auto addBlock = [&midi] (const LiveMidiSource& s)
    {
        // Events added at the same sample keep their order, so messages stay as the queue gave
        // them.
        for (int i = 0; i < s.numInBlock; ++i)
            midi.addEvent (s.block[(size_t)i].bytes, s.block[(size_t)i].size, 0);
    };
    for (auto& m : in.midi)
    {
        auto& source = sources[(size_t)m.source];
        if (source.device != nullptr && InputDevice::isHeard (source.device->getMonitorMode(), m.armed))
            addBlock (source);
    }
    // Injected messages are heard whatever the monitor mode or arming.
    if (in.injected >= 0)
        addBlock (sources[(size_t)in.injected]);
}

bool hearsLiveAudio (const PlannedTrackInputs& in, bool haveInput) noexcept
{
    // The same test as in addMonitoredInputs; the two have to change together.
    if (haveInput)
        for (auto& a : in.audio)
            if (a.device->isEnabled() && InputDevice::isHeard (a.device->getMonitorMode(), a.armed))
                return true;
    return false;
}
} // namespace nq::te
