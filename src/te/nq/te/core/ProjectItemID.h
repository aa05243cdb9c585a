#pragma once

#include <juce_core/juce_core.h>

namespace nq::te
{
/** Names an item of a project: the project's id and the item's id within it.
    Text form "projectID_itemID". */
struct ProjectItemID
{
    int projectID = 0;
    int itemID = 0;

    bool isValid() const noexcept { return projectID != 0 && itemID != 0; }
    juce::String toString() const
    {
        return isValid() ? juce::String (projectID) + "_" + juce::String (itemID) : juce::String();
    }

    static ProjectItemID fromString (const juce::String& text)
    {
        auto p = text.upToFirstOccurrenceOf ("_", false, false);
        auto i = text.fromFirstOccurrenceOf ("_", false, false);
        if (!p.containsOnly ("0123456789") || !i.containsOnly ("0123456789") || p.isEmpty() || i.isEmpty())
            return {};
        return { p.getIntValue(), i.getIntValue() };
    }

    bool operator== (const ProjectItemID& o) const noexcept { return projectID == o.projectID && itemID == o.itemID; }
    bool operator!= (const ProjectItemID& o) const noexcept { return !operator== (o); }
};
} // namespace nq::te
