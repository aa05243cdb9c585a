/*
 * Holds the selected clip ids in a set that clicks, rubber bands and direct selection rewrite, so
 * an id caught twice counts once.
 */
#include "nq/ui/arrange/ClipSelection.h"

namespace nq::ui
{
void ClipSelection::click (const juce::String& clipId, bool ctrl, bool shift)
{
    if (ctrl)
    {
        // erase() returns 0 when the id was not selected, which makes this one test the whole
        // toggle.
        if (ids.erase (clipId) == 0)
            ids.insert (clipId);
    }
    else if (shift)
        ids.insert (clipId);
    else
        ids = { clipId };
}

void ClipSelection::band (const juce::StringArray& caught, bool ctrl, bool shift)
{
    if (!ctrl && !shift)
        ids.clear();

    for (const auto& id : caught)
        ids.insert (id);
}

void ClipSelection::selectExactly (const juce::StringArray& newIds)
{
    ids.clear();

    for (const auto& id : newIds)
        ids.insert (id);
}

bool ClipSelection::clear()
{
    if (ids.empty())
        return false;

    ids.clear();
    return true;
}

bool ClipSelection::keepOnly (const std::set<juce::String>& existing)
{
    const auto before = ids.size();

    // erase() hands back the iterator after the removed id; advancing an erased one would be
    // undefined.
    for (auto it = ids.begin(); it != ids.end();)
        it = existing.count (*it) > 0 ? std::next (it) : ids.erase (it);

    return ids.size() != before;
}

juce::StringArray ClipSelection::toArray() const
{
    juce::StringArray array;

    for (const auto& id : ids)
        array.add (id);

    return array;
}
} // namespace nq::ui
