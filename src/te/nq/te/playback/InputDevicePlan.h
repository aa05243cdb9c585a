#pragma once

#include "nq/te/model/EditItemID.h"
#include "nq/te/devices/InputDevice.h"
#include "nq/te/devices/LiveMidiSource.h"
#include "nq/te/model/InputDeviceMidiQueue.h"

#include <array>
#include <vector>

namespace nq::te
{
class Edit;
class PlaybackPlan;

/** One wave input feeding a track, as the audio thread hears it. */
struct PlannedAudioInput
{
    WaveInputDevice* device = nullptr; // devices live as long as the engine's device manager
    std::array<int, 2> channels { -1, -1 }; // device channels for left and right (mono: both the same)
    bool armed = false;
};

/** A MIDI source feeding a track. */
struct PlannedMidiInput
{
    int source = -1; // index into the plan's live sources
    bool armed = false;
};

/** What the live inputs of a track are. */
struct PlannedTrackInputs
{
    std::vector<PlannedAudioInput> audio;
    std::vector<PlannedMidiInput> midi;
    int injected = -1; // the track's own injection queue, index into the live sources
};

/** Message thread: the inputs feeding each track of the edit, in the plan's track order,
    and the live sources they read (appended to `sources`, their blocks made in `blockStorage`,
    which must outlive them and not change). */
void planTrackInputs (Edit&, const std::vector<EditItemID>& trackOrder, std::vector<PlannedTrackInputs>& inputs,
                      std::vector<LiveMidiSource>& sources, std::vector<InputDeviceMidiQueue::Message>& blockStorage);

/** Audio thread: moves every waiting message of the sources into their blocks, carved in
    source order from `blockStorage` (made by planTrackInputs). */
void collectLiveMidi (std::vector<LiveMidiSource>& sources,
                      std::vector<InputDeviceMidiQueue::Message>& blockStorage) noexcept;

/** Audio thread: adds what the monitored inputs of a track hear to its buffer and MIDI
    (live MIDI at the block's first sample, only when `withLiveMidi`). */
void addMonitoredInputs (const PlannedTrackInputs&, const std::vector<LiveMidiSource>&,
                         const juce::AudioBuffer<float>* input, int inputStart, juce::AudioBuffer<float>& trackBuffer,
                         juce::MidiBuffer& midi, int numSamples, bool withLiveMidi) noexcept;

/** Audio thread: true when the track hears a live audio input in this block (with `haveInput`,
    the device's input reaching the plan at all). */
bool hearsLiveAudio (const PlannedTrackInputs&, bool haveInput) noexcept;
} // namespace nq::te
