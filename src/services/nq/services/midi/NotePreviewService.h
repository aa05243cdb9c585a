#pragma once

#include "nq/services/project/ProjectService.h"

#include "nq/te/model/EditItemID.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <utility>
#include <vector>

namespace nq::te
{
class AudioTrack;
}

namespace nq::services
{
/** Sounds notes on the instrument of a MIDI clip's track while an editor asks for it
    (a piano key held, a note drawn or moved): the notes take the track's live MIDI path,
    so they play with the track's effects and mix, also while the transport stands.
    A note sounds until `stopAll`. Message thread only. */
class NotePreviewService : public ProjectService::Listener
{
public:
    explicit NotePreviewService (ProjectService&);
    ~NotePreviewService() override;

    NotePreviewService (const NotePreviewService&) = delete;
    NotePreviewService& operator= (const NotePreviewService&) = delete;

    /** Starts the note on the clip's track; the same note on the same track is retriggered.
        Note and velocity are clamped (0..127, 1..127); a clip without such a track plays nothing. */
    void startNote (const juce::String& clipId, int note, int velocity);
    /** Ends every sounding preview on the tracks that still exist. */
    void stopAll();

    /** The audio track holding the clip, or null. */
    te::AudioTrack* findTrackForClip (const juce::String& clipId) const;
    /** Hands a copy of the message, stamped now, to the track's live MIDI input. */
    void send (te::AudioTrack&, const juce::MidiMessage&);

    /** What the engine sees as the source of every preview message. */
    juce::uint32 getSourceId() const noexcept { return sourceId; }
    /** Notes sounding, in the order they started. */
    const std::vector<std::pair<te::EditItemID, int>>& getSounding() const noexcept { return sounding; }

    /** Forgets the previews without note-offs: the old project's tracks are gone. */
    void projectChanged() override;

private:
    ProjectService& project;
    const juce::uint32 sourceId;
    std::vector<std::pair<te::EditItemID, int>> sounding;
};
} // namespace nq::services
