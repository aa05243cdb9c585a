#pragma once

#include <algorithm>
#include <vector>

namespace nq::services
{
/** A service's listeners and the notice they are sent. They are told in the order they were
    added (JUCE 7's own lists call in reverse); adding one twice keeps one entry. A listener
    may remove itself or others while it is being told: the call goes over a copy and skips
    whoever has left. A service that coalesces changes calls `notify` from its asynchronous
    update, so the listeners hear on the message thread. Message thread only. */
template <typename ListenerType>
class ServiceListeners
{
public:
    using Notice = void (ListenerType::*)();

    /** `noticeToSend` is the listener method `notify` calls; a service with several notices
        passes none and uses `call`. */
    explicit ServiceListeners (Notice noticeToSend = nullptr) noexcept : notice (noticeToSend) {}

    void add (ListenerType& listener)
    {
        if (std::find (items.begin(), items.end(), &listener) == items.end())
            items.push_back (&listener);
    }

    void remove (ListenerType& listener) { std::erase (items, &listener); }

    /** Sends every listener the notice. */
    void notify() const
    {
        if (notice != nullptr)
            call ([this] (ListenerType& listener) { (listener.*notice)(); });
    }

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
    const Notice notice;
};
} // namespace nq::services
