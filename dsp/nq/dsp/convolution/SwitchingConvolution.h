#pragma once

#include "nq/dsp/convolution/PartitionedConvolution.h"

#include "nq/core/CrossfadingSwap.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace nq::dsp::convolution
{
/**
    A stereo response made ready to play, away from the audio thread: a partitioned convolution for one
    block size with the response already transformed. Construction allocates and transforms.
*/
struct BuiltConvolution
{
    /** headLength as PartitionedConvolution takes it: 0 partitions uniformly in blocks. */
    BuiltConvolution (std::span<const float> left, std::span<const float> right, int maximumBlockSize, int headLength);

    PartitionedConvolution convolution;
    const int length; ///< the longer channel's samples
};

/**
    Plays the newest built response and switches to the next one without a click: a builder offers it, the
    audio thread takes it at the start of a block and cross-fades over 50 ms from what played before (the
    previous response, or the dry or silent signal before the first); before the first block after the
    preparation nothing was heard, so a response taken then plays at once. One switch at a time: a
    response offered during a fade is taken when it ends. Responses travel through the core's
    crossfading swap; a faded-out one waits for the message thread to collect it.
*/
class SwitchingConvolution
{
public:
    /** What plays before any response arrived. */
    enum class Empty
    {
        dry,
        silent
    };

    explicit SwitchingConvolution (Empty whenEmpty) : empty (whenEmpty) {}
    ~SwitchingConvolution();
    SwitchingConvolution (const SwitchingConvolution&) = delete;
    SwitchingConvolution& operator= (const SwitchingConvolution&) = delete;

    /** Message thread, playback stopped: sizes the cross-fade. Responses built for another rate or block
        size must be released first. */
    void prepare (double sampleRate, int maximumBlockSize);
    /** Message thread, playback stopped: everything held, for freeing elsewhere; plays as empty after. */
    std::vector<std::unique_ptr<BuiltConvolution>> release();

    /** Builder thread: offers the newest response; returns an older one the audio thread never took.
        Allocates a little. */
    std::unique_ptr<BuiltConvolution> offer (std::unique_ptr<BuiltConvolution> response);
    /** Any thread but the audio thread: the responses the audio thread has finished with. */
    std::vector<std::unique_ptr<BuiltConvolution>> collect();

    /** Audio thread: convolves channels 0 and 1 in place, n <= the prepared block size. */
    void process (float* const* channels, int n) noexcept;
    /** Audio thread (or the message thread while playback is stopped): clears what the responses remember
        and ends a cross-fade. */
    void reset() noexcept;

    /** Length of the response in play, 0 while empty; any thread. */
    int playingLength() const noexcept { return playing.load (std::memory_order_relaxed); }

private:
    using Handover = core::CrossfadingSwap<BuiltConvolution>;

    void render (const Handover::Block& block, float* const* channels, int n) noexcept;

    const Empty empty;
    Handover responses;
    std::mutex offering; // the builder and the message thread take turns on the publishing side; never the audio thread
    std::atomic<int> playing { 0 };
    std::array<std::vector<float>, 2> before; // what the previous response (or the empty path) gives during a fade
};
} // namespace nq::dsp::convolution
