#pragma once

#include "nq/core/RetiringSwap.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace nq::core
{
/**
    Hands signal processors (engines) from the message thread to the audio thread and fades from the
    one played before into the new one, so that a change of engine makes no click.

    Objects cross through a RetiringSwap. When the audio thread meets a new one at the start of a
    block, the one it played before goes on rendering a copy of the input for the fade length, and
    the block's output becomes c × old + (1 − c) × new, c falling from 1 by 1 / length per sample.
    Only once the new object plays alone does the audio thread acknowledge it: the old one is freed
    on the message thread after that, never while it still fades and never on the audio thread.

    A block longer than the fade buffer (the maximum block size given to install) cannot be faded:
    the new object takes over at once. A new object met while a fade runs fades in from the one
    played last; the older one stops where it is.

    Message thread: install, publish and the freeing calls, one thread at a time (as RetiringSwap).
    Audio thread: beginBlock, endBlock, playAlone and readNewest; they take no lock, allocate
    nothing and free nothing.
*/
template <typename T>
class CrossfadingSwap
{
public:
    /** What one block renders: the object playing (or none), the one fading out (or none) and
        whether the object playing is new in this block. */
    struct Block
    {
        T* playing = nullptr;
        T* fading = nullptr;
        bool changed = false;
        /** While fading: the block's input copied for the fading object to render over in place. */
        std::span<float> fadeSamples;
    };

    // Message thread.
    /** While the audio thread does not read: frees every object held and plays this one (or none)
        from the next block without a fade. Sizes the fade buffer for blocks of up to
        maximumBlockSize samples; fades last fadeLength samples (at least one). Allocates. */
    void install (std::unique_ptr<T> object, int maximumBlockSize, int fadeLength)
    {
        swap.install (std::move (object));
        playingObject = swap.getPublished();
        playingVersion = swap.getPublishedVersion();
        fadingObject = nullptr;
        fadingVersion = 0;
        fadeRemaining = 0;
        length = std::max (fadeLength, 1);
        fadeBuffer.assign ((std::size_t)std::max (maximumBlockSize, 1), 0.0f);
    }
    /** Leaves a new object (or none) for the audio thread to fade into. Returns the one published
        before if the audio thread never took it. Allocates. */
    std::unique_ptr<T> publish (std::unique_ptr<T> object) { return swap.publish (std::move (object)); }
    /** Frees the objects the audio thread has faded out of and let go, calling beforeFree with each
        just before. Returns how many went. */
    template <typename BeforeFree>
    std::size_t freeAcknowledged (BeforeFree&& beforeFree)
    {
        return swap.freeAcknowledged (std::forward<BeforeFree> (beforeFree));
    }
    std::size_t freeAcknowledged() { return swap.freeAcknowledged(); }
    /** While the audio thread does not read: hands over every object held and leaves it none. */
    std::vector<std::unique_ptr<T>> takeAll()
    {
        playingObject = fadingObject = nullptr;
        playingVersion = fadingVersion = 0;
        fadeRemaining = 0;
        return swap.takeAll();
    }
    /** Whether an object replaced still waits to be freed (it may still fade out). */
    bool hasRetired() const noexcept { return swap.hasRetired(); }
    std::uint64_t getPublishedVersion() const noexcept { return swap.getPublishedVersion(); }

    // Any thread.
    /** The object published last (or installed), or none; the message thread's to use. */
    T* getPublished() const noexcept { return swap.getPublished(); }
    /** The version the audio thread acknowledged last: it holds nothing older. */
    std::uint64_t getAcknowledged() const noexcept { return swap.getAcknowledged(); }

    // Audio thread.
    /** Starts a block over this input: takes the newest object and, when it is new, starts fading
        out of the one played before. The caller renders playing over its block and fading over
        fadeSamples, then calls endBlock. */
    Block beginBlock (std::span<const float> input) noexcept
    {
        Block block;
        block.changed = takeNewest();
        if (fadingObject != nullptr && input.size() > fadeBuffer.size())
            dropFade();
        block.playing = playingObject;
        block.fading = fadingObject;
        if (fadingObject != nullptr)
        {
            std::copy (input.begin(), input.end(), fadeBuffer.begin());
            block.fadeSamples = { fadeBuffer.data(), input.size() };
        }
        return block;
    }
    /** Ends the block begun last: mixes the fading object's output into output (the playing
        object's, of the block's length) and acknowledges once the new object plays alone. */
    void endBlock (std::span<float> output) noexcept
    {
        if (fadingObject != nullptr)
        {
            const float step = 1.0f / (float)length;
            for (std::size_t i = 0; i < output.size(); ++i)
            {
                const float c = (float)fadeRemaining * step;
                output[i] = c * fadeBuffer[i] + (1.0f - c) * output[i];
                fadeRemaining = std::max (fadeRemaining - 1, 0);
            }
            if (fadeRemaining == 0)
                dropFade();
        }
        swap.acknowledge (fadingObject != nullptr ? fadingVersion : playingVersion);
    }
    /** A block without a fade (a bypassed one): takes the newest object, ends any fade and
        acknowledges at once. Returns the object to play, or none. */
    T* playAlone() noexcept
    {
        takeNewest();
        dropFade();
        swap.acknowledge (playingVersion);
        return playingObject;
    }
    /** The newest object, taken if it is new, without starting its fade (the next block does). */
    T* readNewest() noexcept { return swap.read().object; }

private:
    bool takeNewest() noexcept
    {
        const auto live = swap.read();
        if (live.version == playingVersion)
            return false;
        fadingObject = playingObject;
        fadingVersion = playingVersion;
        fadeRemaining = fadingObject != nullptr ? length : 0;
        playingObject = live.object;
        playingVersion = live.version;
        return true;
    }
    void dropFade() noexcept
    {
        fadingObject = nullptr;
        fadingVersion = 0;
        fadeRemaining = 0;
    }

    RetiringSwap<T> swap;

    // Audio thread only, but for install and takeAll.
    T* playingObject = nullptr;
    std::uint64_t playingVersion = 0;
    T* fadingObject = nullptr;
    std::uint64_t fadingVersion = 0;
    int fadeRemaining = 0;
    int length = 1;
    std::vector<float> fadeBuffer;
};
} // namespace nq::core
