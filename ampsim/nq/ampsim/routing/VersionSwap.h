#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace nq::ampsim::routing
{
/**
    Hands objects with a growing `version` from the message thread to the audio thread by one pointer
    exchange. The audio thread loads `live` once per block and acknowledges the version it finished
    with; the message thread frees a retired object only once a newer version was acknowledged, since
    versions only grow and the audio thread can no longer load it.
*/
template <typename T>
class VersionSwap
{
public:
    VersionSwap() = default;
    ~VersionSwap()
    {
        delete live.exchange (nullptr);
        freeAllRetired();
    }

    /** Audio thread: the object to use for this block, or none. */
    T* load() const noexcept { return live.load (std::memory_order_acquire); }

    /** Audio thread, after the block that used `object`. */
    void acknowledge (std::uint64_t version) noexcept { acknowledged.store (version, std::memory_order_release); }

    /** Message thread: numbers the object with the next version, makes it live and retires the one it
        replaces. Returns the new version. */
    std::uint64_t publish (std::unique_ptr<T> object)
    {
        object->version = ++counter;
        // Reserve first, so that retiring below cannot fail after the exchange.
        retired.reserve (retired.size() + 1);
        if (auto* previous = live.exchange (object.release(), std::memory_order_acq_rel))
            retired.emplace_back (previous);
        return counter;
    }

    /** Message thread: frees the retired objects that the audio thread can no longer hold. */
    void freeAcknowledged()
    {
        const auto done = acknowledged.load (std::memory_order_acquire);
        std::erase_if (retired, [done] (const std::unique_ptr<T>& object)
                       { return object->version < done; });
    }

    /** Message thread, while the audio thread is known not to run. */
    void freeAllRetired() { retired.clear(); }

    std::uint64_t getAcknowledged() const noexcept { return acknowledged.load (std::memory_order_acquire); }
    size_t getRetiredCount() const noexcept { return retired.size(); }

private:
    std::atomic<T*> live { nullptr };
    std::atomic<std::uint64_t> acknowledged { 0 };
    std::uint64_t counter = 0; // message thread only
    std::vector<std::unique_ptr<T>> retired; // message thread only
};
} // namespace nq::ampsim::routing
