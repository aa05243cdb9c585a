#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace nq::core
{
/**
    Hands objects from the message thread to the audio thread without a lock, and frees the ones
    replaced on the message thread once the audio thread has let go of them.

    Every publish numbers its object with the next version (1, 2, ...; an object may be none) and
    leaves it in a mailbox. The audio thread takes the newest from the mailbox when it reads; one
    overtaken there before it was taken goes back to the publisher at once. After a block the audio
    thread acknowledges the oldest version it still holds (the one it plays, or one it still fades
    out of); it only ever takes newer ones, so every object older than that can go.

    Publishing side ("message thread"): one thread at a time; a builder thread may publish when it
    is serialised with the message thread. It allocates (a small node and room in its list, before
    the exchange, so nothing can fail after it) and frees. Audio side: one thread; it takes no lock,
    allocates nothing and frees nothing.
*/
template <typename T>
class RetiringSwap
{
public:
    /** What the audio thread holds: the object (or none) and its version (0 before any publish). */
    struct Live
    {
        T* object = nullptr;
        std::uint64_t version = 0;
    };

    RetiringSwap() = default;
    /** Message thread, with the audio thread no longer reading: frees everything. */
    ~RetiringSwap() = default;
    RetiringSwap (const RetiringSwap&) = delete;
    RetiringSwap& operator= (const RetiringSwap&) = delete;

    // Audio thread.
    /** Takes the newest object published, if one waits, and returns the newest taken. */
    Live read() noexcept
    {
        if (mailbox.load (std::memory_order_relaxed) != nullptr)
            if (auto* node = mailbox.exchange (nullptr, std::memory_order_acq_rel))
                taken = node;
        return taken != nullptr ? Live { taken->object.get(), taken->version } : Live {};
    }
    /** After a block: the oldest version the audio thread still holds; every older one may go. */
    void acknowledge (std::uint64_t oldestHeld) noexcept { acknowledged.store (oldestHeld, std::memory_order_release); }

    // Message thread.
    /** Leaves the object (or none) for the audio thread with the next version. Returns the object
        published before if the audio thread never took it (it is the caller's then, or freed here
        when dropped). Allocates. */
    std::unique_ptr<T> publish (std::unique_ptr<T> object)
    {
        auto node = std::make_unique<Node> (std::move (object), publishedVersion + 1);
        // Room first, so that nothing below can fail after the exchange.
        nodes.reserve (nodes.size() + 1);
        publishedVersion = node->version;
        nodes.push_back (std::move (node));
        published.store (nodes.back()->object.get(), std::memory_order_release);
        auto* overtaken = mailbox.exchange (nodes.back().get(), std::memory_order_acq_rel);
        if (overtaken == nullptr)
            return nullptr;
        auto returned = std::move (overtaken->object);
        std::erase_if (nodes, [overtaken] (const std::unique_ptr<Node>& n) { return n.get() == overtaken; });
        return returned;
    }

    /** Takes back the object waiting for the audio thread, if it has not taken it yet; the object
        published before is then the newest again. */
    std::unique_ptr<T> withdraw()
    {
        auto* waiting = mailbox.exchange (nullptr, std::memory_order_acq_rel);
        if (waiting == nullptr)
            return nullptr;
        auto returned = std::move (waiting->object);
        std::erase_if (nodes, [waiting] (const std::unique_ptr<Node>& n) { return n.get() == waiting; });
        published.store (nodes.empty() ? nullptr : nodes.back()->object.get(), std::memory_order_release);
        return returned;
    }

    /** Frees the objects the audio thread has let go of, calling beforeFree with each (that is
        not none) just before. Returns how many went. */
    template <typename BeforeFree>
    std::size_t freeAcknowledged (BeforeFree&& beforeFree)
    {
        const auto done = acknowledged.load (std::memory_order_acquire);
        return std::erase_if (nodes,
                              [done, &beforeFree] (const std::unique_ptr<Node>& node)
                              {
                                  if (node->version >= done)
                                      return false;
                                  if (node->object != nullptr)
                                      beforeFree (*node->object);
                                  return true;
                              });
    }
    std::size_t freeAcknowledged()
    {
        return freeAcknowledged ([] (T&) {});
    }
    /** Hands over the objects the audio thread has let go of, for freeing elsewhere. Allocates. */
    std::vector<std::unique_ptr<T>> takeAcknowledged()
    {
        std::vector<std::unique_ptr<T>> done;
        const auto threshold = acknowledged.load (std::memory_order_acquire);
        for (auto& node : nodes)
            if (node->version < threshold && node->object != nullptr)
                done.push_back (std::move (node->object));
        std::erase_if (nodes, [threshold] (const std::unique_ptr<Node>& node) { return node->version < threshold; });
        return done;
    }

    /** While the audio thread does not read: frees everything and makes this object (or none) the
        one the audio thread holds, as acknowledged, so that it plays from the next block. */
    void install (std::unique_ptr<T> object)
    {
        auto node = std::make_unique<Node> (std::move (object), publishedVersion + 1);
        nodes.clear();
        publishedVersion = node->version;
        mailbox.store (nullptr, std::memory_order_relaxed);
        taken = node.get();
        published.store (node->object.get(), std::memory_order_release);
        nodes.push_back (std::move (node));
        acknowledged.store (publishedVersion, std::memory_order_release);
    }

    /** While the audio thread does not read: frees every object but the one published last, which
        the audio thread then holds as if it had taken it, as acknowledged. */
    void freeAllButPublished()
    {
        if (nodes.empty())
            return;
        nodes.erase (nodes.begin(), nodes.end() - 1);
        mailbox.store (nullptr, std::memory_order_relaxed);
        taken = nodes.back().get();
        acknowledged.store (publishedVersion, std::memory_order_release);
    }

    /** While the audio thread does not read: hands over every object held (the one played, the one
        waiting and those not yet freed) and leaves the audio thread none. Allocates. */
    std::vector<std::unique_ptr<T>> takeAll()
    {
        std::vector<std::unique_ptr<T>> all;
        for (auto& node : nodes)
            if (node->object != nullptr)
                all.push_back (std::move (node->object));
        nodes.clear();
        mailbox.store (nullptr, std::memory_order_relaxed);
        published.store (nullptr, std::memory_order_release);
        taken = nullptr;
        return all;
    }

    std::uint64_t getPublishedVersion() const noexcept { return publishedVersion; }
    /** How many objects published before the last are still held, waiting for the audio thread to let go. */
    std::size_t getRetiredCount() const noexcept { return nodes.empty() ? 0 : nodes.size() - 1; }
    bool hasRetired() const noexcept { return getRetiredCount() > 0; }

    // Any thread.
    /** The object published last (or installed), or none; the object is the message thread's to use. */
    T* getPublished() const noexcept { return published.load (std::memory_order_acquire); }
    /** The version the audio thread acknowledged last: it holds nothing older. */
    std::uint64_t getAcknowledged() const noexcept { return acknowledged.load (std::memory_order_acquire); }
    /** Whether a published object waits for the audio thread to take it. */
    bool hasWaiting() const noexcept { return mailbox.load (std::memory_order_acquire) != nullptr; }

private:
    struct Node
    {
        Node (std::unique_ptr<T> o, std::uint64_t v) : object (std::move (o)), version (v) {}
        std::unique_ptr<T> object;
        const std::uint64_t version;
    };

    std::vector<std::unique_ptr<Node>> nodes; // message thread: every node published and not yet freed, oldest first
    std::atomic<Node*> mailbox { nullptr }; // the newest node until the audio thread takes it
    std::atomic<T*> published { nullptr }; // the newest node's object, for a glance from any thread
    std::atomic<std::uint64_t> acknowledged { 0 };
    std::uint64_t publishedVersion = 0; // message thread only
    Node* taken = nullptr; // audio thread only (the message thread while it does not read)
};
} // namespace nq::core
