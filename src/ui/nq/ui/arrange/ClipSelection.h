#pragma once

#include <juce_core/juce_core.h>

#include <set>

namespace nq::ui
{
/** The arrangement's clip selection: a set of clip ids in ascending string order, changed the
    way clicks with modifier keys and the rubber band change it. It knows nothing of the clips
    themselves; the view prunes it when clips go away. */
class ClipSelection
{
public:
    /** A click: with Ctrl it toggles the clip, with Shift it adds it, otherwise it selects only
        that clip. */
    void click (const juce::String& clipId, bool ctrl, bool shift);
    /** A rubber band: the clips it caught are added, to the selection with Ctrl or Shift held,
        otherwise to an empty one. */
    void band (const juce::StringArray& caught, bool ctrl, bool shift);
    void selectExactly (const juce::StringArray& ids);
    void add (const juce::String& id) { ids.insert (id); }
    /** False when it was empty already. */
    bool clear();
    /** Drops the ids that are not in `existing`; true when any was dropped. */
    bool keepOnly (const std::set<juce::String>& existing);

    bool isEmpty() const noexcept { return ids.empty(); }
    size_t size() const noexcept { return ids.size(); }
    bool contains (const juce::String& id) const { return ids.count (id) > 0; }
    const std::set<juce::String>& getIds() const noexcept { return ids; }
    /** The ids in ascending order. */
    juce::StringArray toArray() const;

private:
    std::set<juce::String> ids;
};
} // namespace nq::ui
