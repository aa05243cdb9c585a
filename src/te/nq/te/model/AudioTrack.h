#pragma once

#include "nq/te/model/ClipTrack.h"
#include "nq/te/model/InputDeviceMidiQueue.h"
#include "nq/te/model/TrackFreeze.h"
#include "nq/te/model/TrackOutput.h"

namespace nq::te
{
class VolumeAndPanPlugin;
class LevelMeterPlugin;

/** A track of audio and MIDI clips with its plug-in chain (volume-and-pan and level
    meter entries at its end) and its output (node TRACK). */
class AudioTrack : public ClipTrack
{
public:
    AudioTrack (Edit&, const juce::ValueTree&);
    ~AudioTrack() override;

    bool isAudioTrack() const override { return true; }
    bool canContainClipType (ClipType t) const override { return t == ClipType::wave || t == ClipType::midi; }

    TrackOutput& getOutput() noexcept { return output; }
    const TrackOutput& getOutput() const noexcept { return output; }

    /** The PLUGIN entries of the volume-and-pan and of the level meter (invalid when missing). */
    juce::ValueTree getVolumePluginState() const;
    juce::ValueTree getLevelMeterPluginState() const;
    /** The plug-in objects of those entries (null when missing). */
    VolumeAndPanPlugin* getVolumePlugin() const;
    LevelMeterPlugin* getLevelMeterPlugin() const;

    /** Plays the message on the track's instrument in the next block, as if it came from an
        input, whether the transport runs or not; nothing records it and no key listener hears
        it. Any thread but the audio thread; the message's time stamp is not used. */
    void injectLiveMidiMessage (const juce::MidiMessage& message, juce::uint32 sourceID);
    /** The queue the playing edit reads injected messages from. */
    InputDeviceMidiQueue& getLiveMidiQueue() noexcept { return *liveMidi; }
    /** Puts the track's freeze point right after this plug-in of its list (moving one
        that is there already). */
    void insertFreezePointAfterPlugin (const Plugin::Ptr&);
    void removeFreezePoint();
    /** Freezing renders the chain up to the freeze point (with every track routed into
        this one) into the track's freeze file, through the UI behaviour's
        runTaskWithProgressBar; while frozen the file plays instead. A failed or stopped
        render fails and leaves the track unfrozen with no freeze file. Unfreezing clears
        the flag and keeps the file. Message thread. */
    juce::Result setFrozen (bool shouldBeFrozen, FreezeType);
    bool isFrozen (FreezeType type) const { return nq::te::isFrozen (*this, type); }
    void unfreeze (FreezeType type) { setFrozen (false, type); }
    /** Marks the plug-ins ahead of the freeze point frozen while the track is frozen, and
        clears the mark on the others. */
    void updateFrozenPlugins();

    /** A new TRACK node with a fresh id, the given name and the two standard plug-in entries. */
    static juce::ValueTree createState (Edit&, const juce::String& name);

private:
    TrackOutput output;
    InputDeviceMidiQueue::Ptr liveMidi { new InputDeviceMidiQueue() };
};
} // namespace nq::te
