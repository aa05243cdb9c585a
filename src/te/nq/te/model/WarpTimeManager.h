#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace nq::te
{
class AudioClipBase;

/** One warp marker: audio at sourceTime (seconds into the file) sounds at warpTime (seconds into the clip). */
struct WarpMarker
{
    double sourceTime = 0.0;
    double warpTime = 0.0;
};

/** The warp markers of an audio clip (its WARPTIME child with WARPMARKER nodes).
    The list always starts with a marker at the file's start and ends with one at
    its end; the markers between them are the user's. Playback of warped audio is
    not part of this class. */
class WarpTimeManager
{
public:
    explicit WarpTimeManager (AudioClipBase&);

    /** Length of the clip's source file in seconds (0 when unreadable). */
    double getSourceLength() const;

    juce::Array<WarpMarker> getMarkers() const;
    int getNumMarkers() const { return getMarkers().size(); }
    /** Inserts a marker in source-time order; returns its index. */
    int insertMarker (WarpMarker);
    void removeMarker (int index);
    /** Removes the user's markers and resets the start and end markers to the file's ends. */
    void removeAllMarkers();
    /** Moves a marker's warp time, kept between its neighbours; returns the time it got. */
    double moveMarker (int index, double newWarpTime);

private:
    AudioClipBase& clip;

    juce::ValueTree getState (bool createIfMissing) const;
    void ensureEndMarkers();
};
} // namespace nq::te
