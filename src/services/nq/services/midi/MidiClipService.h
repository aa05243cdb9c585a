#pragma once

#include "nq/services/project/EditTreeService.h"
#include "nq/services/midi/MidiClipTypes.h"
#include "nq/services/project/ProjectService.h"

#include "nq/core/Error.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <utility>
#include <vector>

namespace nq::te
{
class AudioTrack;
class MidiClip;
class MidiNote;
} // namespace nq::te

namespace nq::services
{
/** What a MidiClipService tells its listeners. */
class MidiClipServiceListener
{
public:
    virtual ~MidiClipServiceListener() = default;
    /** Something inside some MIDI clip changed; re-read with getClip. */
    virtual void midiClipChanged() = 0;
};

/** The one entry for reading and editing the content of the open project's MIDI clips:
    snapshots, empty clips, notes, articulations, quantise, grooves and note functions. Each
    edit is one named undo step; listeners hear of any change inside a MIDI clip once per
    turn of the message loop. Notes are addressed by their index in the clip's note list,
    valid until the clip next changes. Message thread only. */
class MidiClipService : public EditTreeService<MidiClipServiceListener>
{
public:
    explicit MidiClipService (ProjectService& projectToUse);
    ~MidiClipService() override;

    MidiClipService (const MidiClipService&) = delete;
    MidiClipService& operator= (const MidiClipService&) = delete;

    /** (clip id, "track: clip") for every MIDI clip, tracks and clips in the engine's order. */
    std::vector<std::pair<juce::String, juce::String>> listClips() const;
    core::Result<MidiClipInfo> getClip (const juce::String& clipId) const;
    core::Result<juce::String> createEmptyClip (te::AudioTrack& track, double startSeconds, double lengthSeconds);

    core::Result<void> addNote (const juce::String& clipId, int pitch, double startBeats, double lengthBeats,
                                int velocity);
    /** Clamps every field; an empty list still makes its undo step. */
    core::Result<void> addNotes (const juce::String& clipId, const std::vector<EditableNote>& notes,
                                 const juce::String& undoName);
    /** Pitches outside 0..127 are skipped. */
    core::Result<void> addChord (const juce::String& clipId, const std::vector<int>& pitches, double startBeats,
                                 double lengthBeats, int velocity);
    /** A repeated index removes its note once. */
    core::Result<void> removeNotes (const juce::String& clipId, const std::vector<int>& indices);
    core::Result<void> removeNote (const juce::String& clipId, int index);
    /** Writes pitch, start, length and velocity to the notes named by each index. */
    core::Result<void> updateNotes (const juce::String& clipId, const std::vector<EditableNote>& notes,
                                    const juce::String& undoName);
    core::Result<void> changeNote (const juce::String& clipId, int index, const juce::String& undoName,
                                   const std::function<void (EditableNote&)>& change);
    core::Result<void> moveNote (const juce::String& clipId, int index, int pitch, double startBeats);
    core::Result<void> setNoteLength (const juce::String& clipId, int index, double lengthBeats);
    core::Result<void> setNoteVelocity (const juce::String& clipId, int index, int velocity);
    /** An empty id removes the articulation. */
    core::Result<void> setArticulation (const juce::String& clipId, const std::vector<int>& indices,
                                        const juce::String& articulationId);

    /** Where a note starting there lands. Pure. */
    static double quantisedStart (double startBeats, const QuantiseSettings&);
    /** An empty index list means every note. */
    core::Result<void> quantise (const juce::String& clipId, const QuantiseSettings&, const std::vector<int>& indices);
    core::Result<void> quantise (const juce::String& clipId, double grid, const std::vector<int>& indices);
    /** The average offset from the grid of the clip's notes on each step of a cycle. */
    core::Result<std::vector<double>> extractGroove (const juce::String& clipId, double grid, int steps) const;
    static juce::String functionName (MidiFunction);
    /** The notes changed by the function. Pure. */
    static std::vector<EditableNote> transform (std::vector<EditableNote> notes, const MidiFunctionParams&,
                                                double clipLengthBeats);
    /** An empty index list means every note. */
    core::Result<void> applyFunction (const juce::String& clipId, const MidiFunctionParams&,
                                      const std::vector<int>& indices);

    te::MidiClip* findClip (const juce::String& clipId) const;
    te::MidiNote* findNote (const te::MidiClip&, int index) const;
    /** One note per index, in order; fails at the first index without a note. */
    core::Result<std::vector<te::MidiNote*>> findNotes (const te::MidiClip&, const std::vector<int>& indices) const;
    core::Result<void> checkClipUnlocked (const te::MidiClip&) const;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged (juce::ValueTree&) override {}
    void valueTreeRedirected (juce::ValueTree&) override {}

    /** Triggers the update when the tree lies in a MIDI clip (or is one). */
    void walkUp (juce::ValueTree tree);
    juce::UndoManager* undoManager() const;
    /** Clip lookup and bake check, the first steps of every edit. */
    core::Result<te::MidiClip*> editableClip (const juce::String& clipId) const;
};
} // namespace nq::services
