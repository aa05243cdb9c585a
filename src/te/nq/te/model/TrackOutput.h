#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
class AudioTrack;
class Track;

/** Where a track plays to, kept as the `name` of the DEVICE child of its
    OUTPUTDEVICES node: empty for the default audio output, an output device's
    name, or "track:" and a track id for a destination track. */
class TrackOutput
{
public:
    explicit TrackOutput (AudioTrack& owner);

    static inline const juce::String trackPrefix { "track:" };

    /** The stored output text. */
    juce::String getOutputName() const;
    /** Stores an output device's name (an empty name is the default audio output). */
    void setOutputByName (const juce::String& deviceName);

    bool usesDefaultAudioOut() const;
    void setOutputToDefaultDevice (bool isMidi);

    /** The track this one plays into, or null. */
    AudioTrack* getDestinationTrack() const;
    void setOutputToTrack (AudioTrack* destination);

    /** True when the signal of this track reaches the given track through destination tracks. */
    bool feedsInto (const Track* track) const;

    /** The DEVICE node (made on first write). */
    juce::ValueTree getDeviceState (bool createIfMissing) const;

    /** Text stored for the default MIDI output. */
    static inline const juce::String defaultMidiOutName { "(default MIDI output)" };

    /** The track this output belongs to. */
    AudioTrack& getOwner() const noexcept { return owner; }

private:
    AudioTrack& owner;
};
} // namespace nq::te
