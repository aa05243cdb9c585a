/*
 * Opens a gap in clip tracks by splitting the clips that cross its start, then moving what
 * follows. With a range from 4 to 6, a clip from 2 to 5 is split at 4 and a clip starting at 7
 * moves to 9.
 */
#include "nq/te/model/EditUtilities.h"

#include "nq/te/model/AudioTrack.h"
#include "nq/te/model/ClipTrack.h"

namespace nq::te
{
void insertSpaceIntoEdit (Edit&, TimeRange range, const juce::Array<Track*>& tracks)
{
    // Without this, an empty range would still split clips while moving nothing.
    if (range.isEmpty())
        return;

    for (auto* t : tracks)
    {
        auto* ct = dynamic_cast<ClipTrack*> (t);
        if (ct == nullptr)
            continue;

        for (auto* c : ct->getClips())
            if (c->getStart() < range.getStart() && c->getEnd() > range.getStart())
                ct->splitClip (*c, range.getStart());

        // later clips first, so no clip passes over another while they move
        auto clips = ct->getClips();
        std::sort (clips.begin(), clips.end(), [] (auto* a, auto* b) { return a->getStart() > b->getStart(); });
        // The small tolerance also moves a clip whose start lies a rounding error before the
        // range.
        for (auto* c : clips)
            if (c->getStart() >= range.getStart() - 1.0e-9)
                c->setStart (c->getStart() + range.getLength(), false, true);
    }
}

void insertSpaceIntoEdit (Edit& edit, TimeRange range, const juce::Array<AudioTrack*>& tracks)
{
    juce::Array<Track*> asTracks;
    for (auto* t : tracks)
        asTracks.add (t);
    insertSpaceIntoEdit (edit, range, asTracks);
}
} // namespace nq::te
