#pragma once

#include "nq/te/model/Clip.h"
#include "nq/te/model/MidiList.h"

#include <memory>

namespace nq::te
{
class MidiClip;

/** The comps of a MIDI clip: takes assembled from parts of other takes (none are made by this layer). */
class MidiCompManager
{
public:
    explicit MidiCompManager (MidiClip& c) : clip (c) {}
    int getNumComps() const { return 0; }

private:
    [[maybe_unused]] MidiClip& clip;
};

/** A MIDI clip (node MIDICLIP). Each SEQUENCE child is one take; the current take is
    the one that plays and that getSequence() returns. */
class MidiClip : public Clip
{
public:
    MidiClip (Edit&, const juce::ValueTree&, ClipTrack*);
    ~MidiClip() override;

    ClipType getType() const override { return ClipType::midi; }
    bool isMidi() const override { return true; }

    /** The notes of the current take. */
    MidiList& getSequence() const;

    /** One recording gives no takes; two or more give that many. */
    int getNumTakes (bool includeComps) const override;
    int getCurrentTake() const override;
    void setCurrentTake (int) override;
    juce::StringArray getTakeDescriptions() const override;
    juce::Array<Clip*> unpackTakes (bool toNewTracks) override;

    /** Adds an empty take and returns its list; the current take stays. */
    MidiList* addTake();

    MidiCompManager& getCompManager();

private:
    struct SequenceList;
    std::unique_ptr<SequenceList> sequences;
    std::unique_ptr<MidiCompManager> compManager;
};

/** Joins MIDI clips of one track into one clip spanning them all, keeping every note
    where it sounds; the joined clips are removed. */
juce::Result mergeMidiClips (juce::Array<MidiClip*> clips, class SelectionManager*);
} // namespace nq::te
