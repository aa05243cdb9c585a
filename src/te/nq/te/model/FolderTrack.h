/*
 * Declares a track whose children live in a TrackList that exists from construction to
 * destruction.
 */
#pragma once

#include "nq/te/model/Track.h"

#include <memory>

namespace nq::te
{
class TrackList;

/** A track that holds other tracks (node FOLDERTRACK). */
class FolderTrack : public Track
{
public:
    FolderTrack (Edit&, const juce::ValueTree&);
    // Defined in the .cpp, because the unique_ptr needs the complete TrackList to delete it.
    ~FolderTrack() override;

    bool isFolderTrack() const override { return true; }
    juce::Array<Track*> getAllSubTracks (bool recursive) const override;
    TrackList& getSubTrackList() const noexcept { return *subTracks; }

    static juce::ValueTree createState (Edit&, const juce::String& name);

private:
    std::unique_ptr<TrackList> subTracks;
};
} // namespace nq::te
