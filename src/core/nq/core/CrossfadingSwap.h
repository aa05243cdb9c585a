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

    Engines with several channels or inputs of their own mix the fade themselves: beginMixedBlock
    names the objects, mixFade blends one channel with the fade's gain and endMixedBlock moves the
    fade on. How an engine's fade goes beyond its length is set by its Rules: whether an object
    replacing none fades in from what played without one, whether one published during a fade
    waits until the fade ends, and whether one taken before the first block plays at once.

    Engines whose objects cannot play side by side fade through silence instead (setFadeThroughSilence):
    the one playing fades out to silence once a new one waits, the newest is taken there and fades in
    from silence; beginSilentBlock starts such a block and nextSilenceGain gives each sample's gain.

    Message thread: install, setFade, setFadeThroughSilence, publish and the freeing calls, one thread at a time (as
    RetiringSwap). Audio thread: beginBlock, endBlock, beginMixedBlock, mixFade, endMixedBlock,
    stopFade, playAlone, readNewest, beginSilentBlock and nextSilenceGain; they take no lock, allocate nothing and free nothing.
*/
template <typename T>
class CrossfadingSwap
{
public:
    /** How a fade goes, beyond its length. */
    struct Rules
    {
        /** An object replacing none fades in from what played without one. */
        bool fadeFromNone = false;
        /** An object published during a fade is taken once the fade is over. */
        bool oneFadeAtATime = false;
        /** Before the first block after install or setFade nothing was heard: an object taken then
            plays at once. */
        bool firstPlaysAtOnce = false;
        /** Samples the new object's gain in mixFade runs ahead: 0 starts it at 0, 1 at 1 / length. */
        int gainLead = 0;
        /** The object replaced is let go at once and a new one fades in from silence (fadeIn), for
            engines whose objects share parts that cannot play twice at a time. */
        bool letGoAtOnce = false;
    };

    /** Where a fade through silence stands. */
    enum class Passage
    {
        none,
        fadingOut,
        fadingIn
    };

    /** What one block renders: the object playing (or none), the one fading out (or none) and
        whether the object playing is new in this block. */
    struct Block
    {
        T* playing = nullptr;
        T* fading = nullptr;
        bool changed = false;
        /** Whether a fade runs in this block (from fading, or from none under fadeFromNone). */
        bool fades = false;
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
        dropFade();
        length = std::max (fadeLength, 1);
        fadeBuffer.assign ((std::size_t)std::max (maximumBlockSize, 1), 0.0f);
        untouched = true;
    }
    /** While the audio thread does not read: fades last fadeLength samples (at least one) by these
        rules, from the next block; ends a fade and keeps every object. For engines that mix their
        fades themselves (they need no fade buffer). */
    void setFade (int fadeLength, Rules fadeRules)
    {
        length = std::max (fadeLength, 1);
        rules = fadeRules;
        dropFade();
        untouched = true;
    }
    /** While the audio thread does not read: fades go through silence from the next block, the gain
        falling by 1 / fadeOutLength per sample to 0 and, once the newest object is taken there, rising
        by 1 / fadeInLength to 1 (lengths in samples, at least one, not always whole). Ends a fade and
        keeps every object. */
    void setFadeThroughSilence (double fadeOutLength, double fadeInLength)
    {
        silenceOutStep = static_cast<float> (1.0 / std::max (fadeOutLength, 1.0));
        silenceInStep = static_cast<float> (1.0 / std::max (fadeInLength, 1.0));
        dropFade();
        untouched = true;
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
    /** Hands over the objects the audio thread has let go of, for freeing elsewhere. Allocates. */
    std::vector<std::unique_ptr<T>> takeAcknowledged() { return swap.takeAcknowledged(); }
    /** Takes back the object waiting for the audio thread, if it has not taken it yet. */
    std::unique_ptr<T> withdraw() { return swap.withdraw(); }
    /** While the audio thread does not read: hands over every object held and leaves it none. */
    std::vector<std::unique_ptr<T>> takeAll()
    {
        playingObject = fadingObject = nullptr;
        playingVersion = fadingVersion = 0;
        fadeRemaining = 0;
        return swap.takeAll();
    }
    /** While the audio thread does not read: frees every object but the one published last and
        ends a fade. The audio thread plays on with that one, or takes it as new with its next block
        if it had not taken it yet. */
    void freeAllButPublished()
    {
        swap.freeAllButPublished();
        dropFade();
        if (playingVersion != swap.getPublishedVersion())
        {
            playingObject = nullptr;
            playingVersion = 0;
        }
    }
    /** How many objects replaced still wait to be freed. */
    std::size_t getRetiredCount() const noexcept { return swap.getRetiredCount(); }
    /** Whether an object replaced still waits to be freed (it may still fade out). */
    bool hasRetired() const noexcept { return swap.hasRetired(); }
    /** Whether a published object waits for the audio thread to take it. */
    bool hasWaiting() const noexcept { return swap.hasWaiting(); }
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
        untouched = false;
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
        acknowledge();
    }

    /** Starts a block whose caller mixes the fade itself: takes the newest object as beginBlock
        does (under oneFadeAtATime only once a fade is over) and names the objects. The caller
        renders both, blends each channel with mixFade and calls endMixedBlock. */
    Block beginMixedBlock() noexcept
    {
        Block block;
        if (!(rules.oneFadeAtATime && fadeRemaining > 0))
            block.changed = takeNewest();
        return current (block.changed);
    }
    /** The objects of the block under way (or of the last one), outside beginMixedBlock. */
    Block current (bool changed = false) const noexcept
    {
        return { playingObject, fadingObject, changed, fadeRemaining > 0, {} };
    }
    /** While a fade runs: output[k] becomes before[k] + (output[k] − before[k]) × g, g the new
        object's gain at sample k of the block, rising by 1 / length per sample from the lead on. */
    void mixFade (std::span<float> output, std::span<const float> before) const noexcept
    {
        const float step = 1.0f / (float)length;
        const int done = length - fadeRemaining;
        for (std::size_t k = 0; k < output.size(); ++k)
        {
            const int position = done + (int)k;
            const float g = position < length ? std::min (1.0f, (float)(position + rules.gainLead) * step) : 1.0f;
            output[k] = before[k] + (output[k] - before[k]) * g;
        }
    }
    /** Under letGoAtOnce, while a fade runs: fades the channels' first numSamples in from silence,
        each sample × (1 − r × step) with r the samples of the fade left, and moves the fade on (an
        engine may run a block in several parts). */
    void fadeIn (std::span<float* const> channels, int numSamples) noexcept
    {
        const float step = 1.0f / (float)length;
        for (int i = 0; i < numSamples && fadeRemaining > 0; ++i, --fadeRemaining)
        {
            const float gain = 1.0f - (float)fadeRemaining * step;
            for (auto* channel : channels)
                channel[i] *= gain;
        }
        if (fadeRemaining == 0)
            dropFade();
    }
    /** Ends a block of this many samples begun with beginMixedBlock: moves the fade on, ends it
        when it is over and acknowledges. */
    void endMixedBlock (int numSamples) noexcept
    {
        untouched = false;
        if (fadeRemaining > 0)
        {
            fadeRemaining = std::max (fadeRemaining - numSamples, 0);
            if (fadeRemaining == 0)
                dropFade();
        }
        acknowledge();
    }
    /** Ends a fade under way (a reset); the object playing plays alone from here. */
    void stopFade() noexcept
    {
        dropFade();
        acknowledge();
    }
    /** A block without a fade (a bypassed one): takes the newest object, ends any fade and
        acknowledges at once. Returns the object to play, or none. */
    T* playAlone() noexcept
    {
        untouched = false;
        takeNewest();
        dropFade();
        swap.acknowledge (playingVersion);
        return playingObject;
    }
    /** The newest object, taken if it is new, without starting its fade (the next block does). */
    T* readNewest() noexcept { return swap.read().object; }

    /** Starts a block faded through silence: once an object waits the one playing fades out; once it
        is silent at the start of a block the newest is taken (the one before is let go at once: it is
        never touched again) and fades in. A new object waiting while one fades in waits for the fade's
        end. The caller takes each sample's gain from nextSilenceGain. */
    Block beginSilentBlock() noexcept
    {
        untouched = false;
        Block block;
        if (passage == Passage::none && swap.hasWaiting())
            passage = Passage::fadingOut;
        if (passage == Passage::fadingOut && silenceGain <= 0.0f)
        {
            const auto live = swap.read();
            block.changed = live.version != playingVersion;
            playingObject = live.object;
            playingVersion = live.version;
            passage = Passage::fadingIn;
            swap.acknowledge (playingVersion);
        }
        block.playing = playingObject;
        block.fades = passage != Passage::none;
        return block;
    }
    /** The gain of the next sample in a fade through silence (1 while none runs); moves the fade on. */
    float nextSilenceGain() noexcept
    {
        if (passage == Passage::fadingOut)
        {
            silenceGain -= silenceOutStep;
            if (silenceGain <= 0.0f)
                silenceGain = 0.0f;
        }
        else if (passage == Passage::fadingIn)
        {
            silenceGain += silenceInStep;
            if (silenceGain >= 1.0f)
            {
                passage = Passage::none;
                silenceGain = 1.0f;
            }
        }
        return silenceGain;
    }
    /** The gain of the last sample of a fade through silence, and where that fade stands. */
    float getSilenceGain() const noexcept { return silenceGain; }
    Passage getPassage() const noexcept { return passage; }

private:
    bool takeNewest() noexcept
    {
        const auto live = swap.read();
        if (live.version == playingVersion)
            return false;
        fadingObject = playingObject;
        fadingVersion = playingVersion;
        fadeRemaining = fadingObject != nullptr || rules.fadeFromNone ? length : 0;
        if (rules.letGoAtOnce)
        {
            fadingObject = nullptr;
            fadingVersion = 0;
        }
        if (rules.firstPlaysAtOnce && untouched)
            dropFade();
        playingObject = live.object;
        playingVersion = live.version;
        return true;
    }
    void acknowledge() noexcept { swap.acknowledge (fadingObject != nullptr ? fadingVersion : playingVersion); }
    void dropFade() noexcept
    {
        fadingObject = nullptr;
        fadingVersion = 0;
        fadeRemaining = 0;
        passage = Passage::none;
        silenceGain = 1.0f;
    }

    RetiringSwap<T> swap;

    // Audio thread only, but for install and takeAll.
    T* playingObject = nullptr;
    std::uint64_t playingVersion = 0;
    T* fadingObject = nullptr;
    std::uint64_t fadingVersion = 0;
    int fadeRemaining = 0;
    int length = 1;
    Rules rules;
    bool untouched = true; // no block played since install or setFade
    std::vector<float> fadeBuffer;
    // A fade through silence: the gain of the last sample and its steps out and in.
    Passage passage = Passage::none;
    float silenceGain = 1.0f;
    float silenceOutStep = 1.0f, silenceInStep = 1.0f;
};
} // namespace nq::core
