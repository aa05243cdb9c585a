#pragma once

#include "nq/te/model/Track.h"
#include "nq/te/core/ValueTreeObjectList.h"

namespace nq::te
{
class Edit;

/** The track objects of one node (the edit, or a folder), in node order. */
class TrackList : public ValueTreeObjectList<Track>
{
public:
    TrackList (Edit&, const juce::ValueTree& parentState);
    ~TrackList() override;

    juce::Array<Track*> getTracks() const;

    /** Depth-first over this list and every folder below it. */
    template <typename Fn>
    void visitAllRecursive (Fn&& fn) const;

private:
    Edit& edit;

    bool isSuitableType (const juce::ValueTree&) const override;
    std::unique_ptr<Track> createNewObject (const juce::ValueTree&) override;
    bool shouldDetach (const juce::ValueTree&) const override;
    void objectDetached (std::unique_ptr<Track>) override;
    std::unique_ptr<Track> adoptObject (const juce::ValueTree&) override;
};

template <typename Fn>
void TrackList::visitAllRecursive (Fn&& fn) const
{
    forEach (
        [&fn] (Track& t)
        {
            fn (t);
            for (auto* sub : t.getAllSubTracks (true))
                fn (*sub);
        });
}
} // namespace nq::te
