#pragma once

#include <algorithm>
#include <vector>

namespace nq::services
{
/** A service's listeners, told in the order they were added (JUCE 7's own
    lists call in reverse). A listener may remove itself or others while it is
    being told: the call goes over a copy and skips whoever has left.
    Message thread only. */
template <typename ListenerType>
class ListenerSet
{
public:
    void add (ListenerType& listener)
    {
        if (std::find (items.begin(), items.end(), &listener) == items.end())
            items.push_back (&listener);
    }

    void remove (ListenerType& listener) { std::erase (items, &listener); }

    template <typename Callback>
    void call (Callback&& callback) const
    {
        const auto snapshot = items;
        for (auto* listener : snapshot)
            if (std::find (items.begin(), items.end(), listener) != items.end())
                callback (*listener);
    }

private:
    std::vector<ListenerType*> items;
};
} // namespace nq::services
